/*
 * Supplies small colour and identity helpers and manages the memory of planar sample buffers.
 * AllocateBufferArray builds on AlignedMalloc and DisposeBufferArray on AlignedFree, and the
 * allocation calls the disposal to undo a half-built array. The channel count isn't stored, so the
 * caller must pass the same one to both.
 */
#include "CUtilities.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "CAppError.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
constexpr std::size_t kSampleBufferAlignment = 64;
constexpr const char* kApplicationName = "Velmora";
} // namespace

void CUtilities::SetRGBColor(RGBColor& outColor, std::uint16_t inRed, std::uint16_t inGreen, std::uint16_t inBlue)
{
    outColor.red = inRed;
    outColor.green = inGreen;
    outColor.blue = inBlue;
}

OSStatus CUtilities::GetApplicationName(StringPtr outName)
{
    if (outName == nullptr)
        return ToShortStatus(kErrNilPointer);
    const std::size_t length = std::strlen(kApplicationName);
    // A length byte and then the letters, with no zero at the end: 7 and "Velmora", so outName
    // needs room for 8 bytes.
    outName[0] = static_cast<unsigned char>(length);
    std::memcpy(outName + 1, kApplicationName, length);
    return 0;
}

OSType CUtilities::GetProcessSignature()
{
    return kAppSignature;
}

void* CUtilities::AlignedMalloc(std::size_t inBytes)
{
    void* block = nullptr;
    // A request of 0 bytes becomes 1, as posix_memalign may answer null for size 0, which would
    // read as a failure.
    if (::posix_memalign(&block, kSampleBufferAlignment, inBytes == 0 ? 1 : inBytes) != 0)
        return nullptr;
    return block;
}

void CUtilities::AlignedFree(void* inBlock)
{
    std::free(inBlock);
}

OSStatus CUtilities::AllocateBufferArray(float**& ioArray, std::uint16_t inChannels, std::uint32_t inFrames)
{
    if (ioArray != nullptr)
        DoErrorDebug("Warning: CUtilities::AllocateBufferArray called with an array already made", kStatusBadArgument);
    ioArray = nullptr;
    float** array = nullptr;
    try {
        LException::ThrowIfNot(inChannels > 0 && inFrames > 0);
        // The empty parentheses set every entry to null, so that after a failure part way the
        // disposal frees null for the channels not reached.
        array = new (std::nothrow) float*[inChannels]();
        LException::ThrowIfNil(array);
        const std::size_t bytes = static_cast<std::size_t>(inFrames) * sizeof(float);
        for (std::uint16_t channel = 0; channel < inChannels; ++channel) {
            array[channel] = static_cast<float*>(LException::ThrowIfNil(AlignedMalloc(bytes)));
            std::memset(array[channel], 0, bytes);
        }
        ioArray = array;
        return 0;
    } catch (const LException& error) {
        DisposeBufferArray(array, inChannels);
        DoErrorDebug("CUtilities::AllocateBufferArray FAILED", error.GetErrorCode());
        return ToShortStatus(error.GetErrorCode());
    }
}

void CUtilities::DisposeBufferArray(float**& ioArray, std::uint16_t inChannels)
{
    if (ioArray == nullptr)
        return;
    for (std::uint16_t channel = 0; channel < inChannels; ++channel)
        AlignedFree(ioArray[channel]);
    delete[] ioArray;
    ioArray = nullptr;
}
