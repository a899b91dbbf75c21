/*
 * Holds the working parts of the edit records: the marker list, the effect defaults and the list
 * of extra source files. The effect defaults are shared by the whole program: SaveDefaultValues
 * stores one record's settings and the constructor of the next record reads them. The multi-file
 * record takes a reference for each file it lists and gives it back in DisposeAudioFileArray,
 * which its destructor also calls.
 */
#include "CEditParameters.h"

#include <new>

#include "CAudioFile.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
// The stored defaults of new effect records.
std::uint32_t gDefaultBufferLength = 512;
std::uint32_t gDefaultTailSize = 0;
std::uint8_t gDefaultAddTail = 0;
std::uint8_t gDefaultFadeOutTail = 1;
} // namespace

OSStatus CEditParameters::AddNewMarkerData(std::uint16_t inChannel, std::uint32_t inPosition,
                                           const unsigned char* inName)
{
    MarkerPositionParams marker;
    marker.channelCode = inChannel;
    marker.position = inPosition;
    marker.name = inName;
    mNewMarkers.push_back(marker);
    return kStatusNoErr;
}

CEPrmsProcessEffx::CEPrmsProcessEffx()
    : mBufferLength(gDefaultBufferLength), mTailSize(gDefaultTailSize), mAddTail(gDefaultAddTail),
      mFadeOutTail(gDefaultFadeOutTail)
{
}

void CEPrmsProcessEffx::SaveDefaultValues()
{
    gDefaultBufferLength = mBufferLength;
    gDefaultTailSize = mTailSize;
    gDefaultAddTail = mAddTail;
    gDefaultFadeOutTail = mFadeOutTail;
}

void CEPrmsProcessEffx::SetDefaultBufferLength(std::uint32_t inFrames)
{
    gDefaultBufferLength = inFrames;
}

std::uint32_t CEPrmsProcessEffx::GetDefaultBufferLength()
{
    return gDefaultBufferLength;
}

CEPrmsMultiAudioFileEffx::~CEPrmsMultiAudioFileEffx()
{
    DisposeAudioFileArray();
}

OSStatus CEPrmsMultiAudioFileEffx::InitializeAudioFileArray(CAudioFile* const* inFiles, std::uint32_t inCount)
{
    DisposeAudioFileArray();
    try {
        // Room for the whole list is made before a file is referenced, so the appends below need
        // no more memory.
        mAudioFiles.reserve(inCount);
    } catch (const std::bad_alloc&) {
        return ToShortStatus(kErrNilPointer);
    }
    for (std::uint32_t i = 0; i < inCount; ++i)
        AddAudioFile(inFiles != nullptr ? inFiles[i] : nullptr);
    return kStatusNoErr;
}

void CEPrmsMultiAudioFileEffx::DisposeAudioFileArray()
{
    for (CAudioFile* file : mAudioFiles)
        if (file != nullptr)
            file->Release(this);
    mAudioFiles.clear();
}

void CEPrmsMultiAudioFileEffx::AddAudioFile(CAudioFile* inFile)
{
    // A null file is kept as an entry, so that the later files keep their index.
    if (inFile != nullptr)
        inFile->AddRef(this);
    mAudioFiles.push_back(inFile);
}
