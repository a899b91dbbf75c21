/*
 * Gives the effect chain an optional owner and supplies the factory through which plain insert
 * chains are made. The owner passed to Initialize decides which generator answers as component 0
 * and how the work buffers are obtained. Processing, commands and project data go straight to
 * CAudioExtSendsMgr.
 */
#include "CAudioSendsMgr.h"

#include <new>

#include "StatusCodes.h"

CAudioSendsMgr::CAudioSendsMgr()
{
    mConnections = 1;
}

CAudioSendsMgr::~CAudioSendsMgr() = default;

OSStatus CAudioSendsMgr::Initialize(std::uint32_t inFrames, std::uint32_t inSlots, CAudioGenerator* inOwner,
                                    std::uint8_t inMayAddRemove)
{
    // A slot's chain runs only while the slot holds an effect, which brings
    // its buffers in; any other chain runs whenever its owner sounds.
    mBuffersInUseAtOnce = inOwner == nullptr;
    const OSStatus status = CAudioExtSendsMgr::Initialize(inFrames, inSlots, inMayAddRemove);
    // Stored last and whatever the status, so GetComponentZero does not see the new owner while
    // the base Initialize runs.
    mOwner = inOwner;
    return status;
}

CAudioGenerator* CAudioSendsMgr::GetComponentZero()
{
    return mOwner != nullptr ? mOwner : this;
}

const CAudioGenerator* CAudioSendsMgr::GetComponentZero() const
{
    // Must choose as the non-const overload does, or reading component 0 and changing it could
    // reach different generators.
    return mOwner != nullptr ? mOwner : this;
}

OSStatus CAudioSendsMgr::DoCommand(std::int32_t inCommand, void* inParam)
{
    return CAudioExtSendsMgr::DoCommand(inCommand, inParam);
}

OSStatus CAudioSendsMgr::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return CAudioExtSendsMgr::ReadProjectData(inStream, outLength);
}

OSStatus CAudioSendsMgr::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return CAudioExtSendsMgr::WriteProjectData(inStream, outLength);
}

bool CAudioSendsMgr::WillProcessAudioBuffers()
{
    return CAudioExtSendsMgr::WillProcessAudioBuffers();
}

OSStatus CAudioSendsMgr::ProcessAudioBuffersASync(std::uint32_t inPosition, float** inInput, float** outOutput,
                                                  std::uint16_t inChannels, std::uint32_t inFrames,
                                                  std::uint32_t inOutFrames, std::uint32_t* ioProduced,
                                                  std::uint8_t inAdd, float inSampleRate)
{
    return CAudioExtSendsMgr::ProcessAudioBuffersASync(inPosition, inInput, outOutput, inChannels, inFrames,
                                                       inOutFrames, ioProduced, inAdd, inSampleRate);
}

namespace {

// The caller gets a raw pointer, or null both when Initialize reports an error and when memory
// runs out.
CAudioInsertChain* MakeChain(std::uint32_t inFrames, std::uint32_t inSlots)
{
    try {
        auto* chain = new CAudioSendsMgr();
        // The null owner makes the chain its own component 0 and sets mBuffersInUseAtOnce; the 1
        // lets slots be added and removed.
        if (chain->Initialize(inFrames, inSlots, nullptr, 1) != kStatusNoErr) {
            delete chain;
            return nullptr;
        }
        return chain;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void InstallEffectChains()
{
    // MakeChain is local to this file, so code elsewhere reaches it through this pointer.
    CAudioInsertChain::SetFactory(&MakeChain);
}
