/*
 * Puts a relay in place of the global progress display during a batch run, so that steps reporting
 * through the global cannot restart, retitle or end the run's bar. Begin and End must be paired
 * around the run. Calls on the relay do nothing and report success, except the updates, which pass
 * its own mDone to the real display.
 */
#include "BatchRunProgress.h"

#include "CProgressBarUser.h"
#include "StatusCodes.h"

BatchRunProgress* BatchRunProgress::Begin(CProgressBarUser& ioRun, std::int32_t inTotal)
{
    // The application's maker makes the display on first use.
    ioRun.ProgressInitialize(inTotal, kDefaultInterval, CXString("Batch Processor"), CXString(), 1, 1);
    CProgressBarImp* display = gProgressBarImp;
    if (display == nullptr)
        return nullptr;
    // Set before the global is replaced, so the run holds the real display and not the relay.
    ioRun.SetOwnProgressBarImp(display);
    // Kept for the global, whose reference goes when the stand-in is
    // installed.
    display->AddRef(nullptr);
    auto* steps = new BatchRunProgress(display);
    CProgressBarUser::AssignProgressBarImp(steps);
    return steps;
}

void BatchRunProgress::End(CProgressBarUser& ioRun, BatchRunProgress* inSteps)
{
    if (inSteps == nullptr)
        return;
    ioRun.ProgressEnd();
    // Releases the stand-in; the display takes the reference kept for it.
    CProgressBarUser::AssignProgressBarImp(inSteps->mDisplay);
    // inSteps may be gone by now, so nothing of it is used here.
    ioRun.SetOwnProgressBarImp(nullptr);
}

OSStatus BatchRunProgress::ProgressInitializeByText(std::int32_t, std::int32_t, const CXString&, const CXString&,
                                                    std::uint8_t, std::uint8_t)
{
    return kStatusNoErr;
}

OSStatus BatchRunProgress::ProgressSetNTotData(std::int32_t) { return kStatusNoErr; }

OSStatus BatchRunProgress::ProgressSetText(const CXString&, const CXString&) { return kStatusNoErr; }

OSStatus BatchRunProgress::ProgressReset() { return kStatusNoErr; }

OSStatus BatchRunProgress::ProgressStart(std::uint8_t) { return kStatusNoErr; }

OSStatus BatchRunProgress::ProgressEnd() { return kStatusNoErr; }

// The caller's own value is dropped: with mDone at 3, a step reporting 50 still sends 3.
OSStatus BatchRunProgress::ProgressUpdate(std::int32_t) { return mDisplay->ProgressUpdate(mDone); }

OSStatus BatchRunProgress::ProgressUpdate(float) { return mDisplay->ProgressUpdate(mDone); }
