/*
 * Feeds the input and output managers from the device channels and routes driver commands to hooks
 * that a concrete driver overrides; without an override, most hooks answer kStatusUnsupported. On
 * the main thread, manager lists change by publishing a new copy, while buffers and the recorder
 * change under Lock. A render pass reads the published list and hands the same channel tables to
 * each manager in turn. The subclass sets the channel counts, sizes and rates first, since
 * AllocateAudioBuffers reads them.
 */
#include "CAudioDriver.h"

#include <new>

#include "CAppError.h"
#include "CAudioInputManager.h"
#include "CAudioOutputManager.h"
#include "CAudioMasterOutTap.h"
#include "CAudioRenderEpoch.h"
#include "LException.h"
#include "StatusCodes.h"

// One flag shared by all driver objects, on until SetPlayUsingIRQFlag clears it.
std::atomic<std::uint8_t> CAudioDriver::sUsingIRQ{1};

// Both lists take the guard of CAudioRenderEpoch, which ties the retirement of old lists to the
// same render cycles that Lock waits for.
CAudioDriver::CAudioDriver()
    : mInputManagers(CAudioRenderEpoch::GetGuard()), mOutputManagers(CAudioRenderEpoch::GetGuard())
{
}

// The subclass part is already destroyed here, so these virtual calls run this class's own
// versions. A subclass must release its own device resources in its own destructor.
CAudioDriver::~CAudioDriver()
{
    RemoveAllAudioIOManagers();
    // Pairs with the RetainTap(this) made in AssignAudioMasterOutRecorder.
    if (mMasterOutRecorder != nullptr)
        mMasterOutRecorder->ReleaseTap(this);
    mMasterOutRecorder = nullptr;
    DeallocateAudioBuffers();
}

void CAudioDriver::Lock()
{
    // The count goes up before the wait. The other way round, a new cycle could start between the
    // two steps and still be reading buffers when Lock returns.
    CController::Lock();
    CAudioRenderEpoch::WaitForCyclesToLeave();
}

bool CAudioDriver::IsUsingIRQ()
{
    return sUsingIRQ.load() != 0;
}

void CAudioDriver::SetPlayUsingIRQFlag(bool inOn)
{
    sUsingIRQ.store(inOn ? 1 : 0);
}

OSStatus CAudioDriver::AddAudioInputManager(CAudioInputManager* inManager)
{
    return AddAudioIOManager(inManager, 1);
}

OSStatus CAudioDriver::AddAudioOutputManager(CAudioOutputManager* inManager)
{
    return AddAudioIOManager(inManager, 0);
}

OSStatus CAudioDriver::RemoveAudioInputManager(CAudioInputManager* inManager)
{
    return RemoveAudioIOManager(inManager, 1);
}

OSStatus CAudioDriver::RemoveAudioOutputManager(CAudioOutputManager* inManager)
{
    return RemoveAudioIOManager(inManager, 0);
}

namespace {

// Publishes the list with inManager added (true) or removed (false).
template <typename Manager>
void PublishManagerList(TPublishedSnapshot<TPPArray<Manager*>>& ioList, Manager* inManager, bool inAdd)
{
    // Adding a manager already listed, or removing one that is not, publishes nothing.
    if (ioList.Get().ContainsItem(inManager) == inAdd)
        return;
    // The change is made on a private copy, so a cycle that is walking the current list never sees
    // it half changed.
    std::unique_ptr<TPPArray<Manager*>> next = ioList.Copy();
    if (inAdd)
        next->AddItem(inManager);
    else
        next->Remove(inManager);
    ioList.Publish(std::move(next));
}

} // namespace

// inInput must match the manager's real class, because it selects the static_cast as well as the
// list. If the copy runs out of memory, the published list stays as it was and kStatusMemFull
// comes back.
OSStatus CAudioDriver::ChangeIOManagers(CAudioIOManager* inManager, std::uint8_t inInput, bool inAdd)
{
    try {
        if (inInput != 0)
            PublishManagerList(mInputManagers, static_cast<CAudioInputManager*>(inManager), inAdd);
        else
            PublishManagerList(mOutputManagers, static_cast<CAudioOutputManager*>(inManager), inAdd);
        return 0;
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

OSStatus CAudioDriver::AddAudioIOManager(CAudioIOManager* inManager, std::uint8_t inInput)
{
    if (inManager == nullptr)
        return 0;
    // The list comes first, so a manager that could not be listed is not registered for broadcasts
    // either.
    if (const OSStatus status = ChangeIOManagers(inManager, inInput, true); status != 0)
        return status;
    CController::AddReceiver(inManager);
    return 0;
}

// Returns once no cycle holds a list with the manager: it may be freed then.
OSStatus CAudioDriver::RemoveAudioIOManager(CAudioIOManager* inManager, std::uint8_t inInput)
{
    if (inManager == nullptr)
        return 0;
    if (const OSStatus status = ChangeIOManagers(inManager, inInput, false); status != 0)
        return status;
    mInputManagers.Collect();
    mOutputManagers.Collect();
    CController::RemoveReceiver(inManager);
    return 0;
}

OSStatus CAudioDriver::RemoveAllAudioIOManagers()
{
    // The list counts from 1. Each removal publishes a shorter list, so the current one is fetched
    // anew for every test and every access.
    while (mInputManagers.Get().GetCount() > 0)
        RemoveAudioIOManager(mInputManagers.Get()[1], 1);
    while (mOutputManagers.Get().GetCount() > 0)
        RemoveAudioIOManager(mOutputManagers.Get()[1], 0);
    return 0;
}

OSStatus CAudioDriver::GetNumOfAudioChannels(std::uint32_t* outInputs, std::uint32_t* outOutputs) const
{
    if (outInputs != nullptr)
        *outInputs = mInputChannels.load();
    if (outOutputs != nullptr)
        *outOutputs = mOutputChannels.load();
    return 0;
}

OSStatus CAudioDriver::GetAudioLatencies(std::uint32_t* outInput, std::uint32_t* outOutput) const
{
    // Each latency is loaded once, so the test and the result use the same value. The initial -1
    // has to be caught before the cast, which would turn it into 4294967295.
    const std::int32_t input = mInputLatency.load();
    const std::int32_t output = mOutputLatency.load();
    if (outInput != nullptr)
        *outInput = input < 1 ? 0 : static_cast<std::uint32_t>(input);
    if (outOutput != nullptr)
        *outOutput = output < 1 ? 0 : static_cast<std::uint32_t>(output);
    return 0;
}

namespace {

// Converts frames to whole milliseconds, rounding down: 512 frames at 44100 Hz give 11.6, answered
// as 11. A latency below 1 gives 0, and a rate of 0 is refused before the division.
OSStatus LatencyInMsec(std::int32_t inLatency, float inRate, std::uint32_t* outMsec)
{
    if (outMsec == nullptr || inRate == 0.0f)
        return kStatusNilPointer;
    *outMsec = inLatency < 1 ? 0
                             : static_cast<std::uint32_t>(static_cast<double>(inLatency) * 1000.0 /
                                                          static_cast<double>(inRate));
    return 0;
}

} // namespace

OSStatus CAudioDriver::GetOutputLatencyInMsec(std::uint32_t* outMsec) const
{
    return LatencyInMsec(mOutputLatency.load(), GetOutputSampleRate(), outMsec);
}

OSStatus CAudioDriver::GetInputLatencyInMsec(std::uint32_t* outMsec) const
{
    // GetInputSampleRate answers the output rate unless a subclass overrides it, so by default
    // both latencies are converted with the same rate.
    return LatencyInMsec(mInputLatency.load(), GetInputSampleRate(), outMsec);
}

namespace {

// Every out pointer is optional; a caller passes null for the values it does not want.
void CopySizes(std::uint32_t inMin, std::uint32_t inMax, std::uint32_t inReported, std::int32_t inFifth,
               std::uint32_t* outMin, std::uint32_t* outMax, std::uint32_t* outReported, std::int32_t* outFifth)
{
    if (outMin != nullptr)
        *outMin = inMin;
    if (outMax != nullptr)
        *outMax = inMax;
    if (outReported != nullptr)
        *outReported = inReported;
    if (outFifth != nullptr)
        *outFifth = inFifth;
}

} // namespace

OSStatus CAudioDriver::GetAudioBufferInSize(std::uint32_t* outMin, std::uint32_t* outMax, std::uint32_t* outReported,
                                            std::int32_t* outFifth) const
{
    CopySizes(mInSizes.minimum.load(), mInSizes.maximum.load(), mInSizes.reported.load(), mInSizes.fifth.load(),
              outMin, outMax, outReported, outFifth);
    return 0;
}

OSStatus CAudioDriver::GetAudioBufferOutSize(std::uint32_t* outMin, std::uint32_t* outMax,
                                             std::uint32_t* outReported, std::int32_t* outFifth) const
{
    CopySizes(mOutSizes.minimum.load(), mOutSizes.maximum.load(), mOutSizes.reported.load(), mOutSizes.fifth.load(),
              outMin, outMax, outReported, outFifth);
    return 0;
}

// No rate is accepted until a subclass overrides this.
bool CAudioDriver::CanSamplingFrequency(float) const
{
    return false;
}

OSStatus CAudioDriver::GetInputChannelsList(AudioNameList&)
{
    return kStatusUnsupported;
}

OSStatus CAudioDriver::GetOutputChannelsList(AudioNameList&)
{
    return kStatusUnsupported;
}

void CAudioDriver::FillOutputManagers(float** inBuffers, std::uint32_t inFrames, std::uint32_t* ioStatus)
{
    // Channel count and rate are read once before the loop, so all managers of one pass work with
    // the same values even if the main thread changes them meanwhile.
    const std::uint32_t channels = mOutputChannels.load();
    const float rate = mOutputSampleRate.load();
    for (CAudioOutputManager* manager : mOutputManagers.Read())
        if (manager != nullptr)
            manager->FillOutAudioBuffers(inBuffers, channels, inFrames, ioStatus, rate);
}

void CAudioDriver::FillInputManagers(float** inBuffers, std::uint32_t inFrames)
{
    const std::uint32_t channels = mInputChannels.load();
    for (CAudioInputManager* manager : mInputManagers.Read())
        if (manager != nullptr)
            manager->FillInAudioBuffers(inBuffers, channels, inFrames);
}

// IsUsingIRQ is not tested here, so the caller decides whether an idle-time pass is due. A skipped
// pass also answers 0.
OSStatus CAudioDriver::FillAudioBuffersNoIRQ()
{
    // The cycle is entered before the lock is tested: either this pass sees the raised count and
    // leaves, or Lock sees the pass and waits for it.
    StAudioRenderCycle cycle;
    if (IsLocked() || mState.load() < kAudioDriverStateRunning || mOutputBuffers == nullptr)
        return 0;
    std::uint32_t produced = 0;
    FillOutputManagers(mOutputBuffers, mOutSizes.current.load(), &produced);
    return 0;
}

OSStatus CAudioDriver::AssignAudioMasterOutRecorder(CAudioMasterOutTap* inRecorder)
{
    Lock();
    CAudioMasterOutTap* old = mMasterOutRecorder;
    mMasterOutRecorder = inRecorder;
    // The new recorder is retained before the old one is released, so assigning the same recorder
    // again never drops the driver's reference in between.
    if (inRecorder != nullptr)
        inRecorder->RetainTap(this);
    Unlock();
    // Lock has waited out the cycles that could hold the old pointer, and later ones read the new
    // one, so the release can wait until rendering is allowed again.
    if (old != nullptr)
        old->ReleaseTap(this);
    return 0;
}

OSStatus CAudioDriver::WriteToAudioMasterOutRecorder(float** inBuffers, std::uint16_t inChannels,
                                                     std::uint32_t inFrames, std::uint32_t* outWritten,
                                                     float inSampleRate)
{
    std::uint32_t written = 0;
    OSStatus status = 0;
    // The null test and the calls use this one copy of the pointer. With no recorder, or one that
    // is off, the result is 0 with 0 frames written.
    CAudioMasterOutTap* recorder = mMasterOutRecorder;
    if (recorder != nullptr && recorder->IsMasterOutTapOn())
        status = recorder->FillAudioBuffToWrite(inBuffers, inChannels, inFrames, &written, inSampleRate);
    if (outWritten != nullptr)
        *outWritten = written;
    return status;
}

// Close, start and stop answer 0 and do not pass on the hook's result; unknown commands also
// answer 0. Open may come with a null parameter, while the commands that read a value through it
// refuse null.
OSStatus CAudioDriver::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    auto needParam = [&]() {
        if (inParam != nullptr)
            return true;
        DoErrorDebug("Error: invalid parameter in CAudioDriver::DoCommandSelf()!", kStatusBadArgument);
        return false;
    };
    switch (inMessage) {
    case kAudioDriverCmdOpen:
        return DoOpenDriver(static_cast<const FSSpec*>(inParam));
    case kAudioDriverCmdClose:
        DoCloseDriver();
        return 0;
    case kAudioDriverCmdStart:
        DoStart();
        return 0;
    case kAudioDriverCmdStop:
        DoStop();
        // Sent after DoStop, so receivers hear of the stop once the driver has handled it.
        BroadcastMessageToReceivers(kAudioDriverMsgStopped, nullptr);
        return 0;
    case kAudioDriverCmdSetOutSampleRate:
        return needParam() ? DoSetOutputSampleRate(*static_cast<const float*>(inParam)) : kStatusBadArgument;
    case kAudioDriverCmdSetInSampleRate:
        return needParam() ? DoSetInputSampleRate(*static_cast<const float*>(inParam)) : kStatusBadArgument;
    case kAudioDriverCmdSetBufferSize:
        return needParam() ? DoChangeAudioBufferSize(*static_cast<const std::uint32_t*>(inParam))
                           : kStatusBadArgument;
    case kAudioDriverCmdSetDirectMonitor:
        // Only the low byte of the flag counts: 1 arrives as 1, 256 as 0.
        return needParam() ? DoSetDirectAudioMonitor(
                                 static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(inParam) & 0xFF))
                           : kStatusBadArgument;
    case kAudioDriverCmdUpdateDriverList:
        return DoUpdateAudioDriverList();
    default:
        return 0;
    }
}

OSStatus CAudioDriver::DoOpenDriver(const FSSpec*)
{
    return kStatusUnsupported;
}

OSStatus CAudioDriver::DoCloseDriver()
{
    return kStatusUnsupported;
}

OSStatus CAudioDriver::DoSetOutputSampleRate(float)
{
    return kStatusUnsupported;
}

OSStatus CAudioDriver::DoSetInputSampleRate(float)
{
    return kStatusUnsupported;
}

OSStatus CAudioDriver::DoChangeAudioBufferSize(std::uint32_t)
{
    return kStatusUnsupported;
}

OSStatus CAudioDriver::DoSetDirectAudioMonitor(std::uint8_t)
{
    return kStatusUnsupported;
}

OSStatus CAudioDriver::DoUpdateAudioDriverList()
{
    return kStatusUnsupported;
}

// Takes no lock itself; while audio may run, the caller must hold it. Calling it again does
// nothing, since the tables are null by then.
void CAudioDriver::DeallocateAudioBuffers()
{
    auto freeTable = [](float**& ioTable, std::uint32_t& ioChannels) {
        if (ioTable != nullptr) {
            // Runs to the count stored at allocation, not to the current channel count, which may
            // have changed since. Null entries are harmless to delete[].
            for (std::uint32_t c = 0; c < ioChannels; ++c)
                delete[] ioTable[c];
            delete[] ioTable;
        }
        ioTable = nullptr;
        ioChannels = 0;
    };
    freeTable(mInputBuffers, mAllocatedInputChannels);
    freeTable(mOutputBuffers, mAllocatedOutputChannels);
}

OSStatus CAudioDriver::AllocateAudioBuffers()
{
    DeallocateAudioBuffers();
    auto makeTable = [](float**& outTable, std::uint32_t& outAllocated, std::uint32_t inChannels,
                        std::uint32_t inFrames) {
        if (inChannels == 0)
            return;
        // The table starts zeroed and its count is stored before the channels are filled. If the
        // third of 4 channels fails, two entries are set and two are null, and
        // DeallocateAudioBuffers can free them all.
        outTable = new float*[inChannels]();
        outAllocated = inChannels;
        for (std::uint32_t c = 0; c < inChannels; ++c)
            outTable[c] = inFrames > 0 ? new float[inFrames]() : nullptr;
    };
    try {
        // Sized by the maximum, so the current size may move up to it without a reallocation. A
        // side with 0 channels keeps a null table, which makes FillAudioBuffersNoIRQ skip its
        // pass.
        makeTable(mInputBuffers, mAllocatedInputChannels, mInputChannels.load(), mInSizes.maximum.load());
        makeTable(mOutputBuffers, mAllocatedOutputChannels, mOutputChannels.load(), mOutSizes.maximum.load());
        const OSStatus status = CreateDriverBuffers();
        // Thrown so that a failing subclass hook takes the same cleanup path as other errors: both
        // tables are freed before the status is returned.
        if (status != 0)
            LException::Throw(status);
    } catch (const LException& error) {
        DoErrorDebug("CAudioDriver::AllocateAudioBuffers FAILED!!", error.GetErrorCode());
        DeallocateAudioBuffers();
        return ToShortStatus(error.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CAudioDriver::AllocateAudioBuffers FAILED!!", kStatusMemFull);
        DeallocateAudioBuffers();
        return kStatusMemFull;
    }
    return 0;
}
