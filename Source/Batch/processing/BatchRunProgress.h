#pragma once
// BatchRunProgress: the progress of a batch run over several files. The run
// takes the application's progress display for its own (the files done, the
// file in hand, Stop) and puts this in the display's place for the steps of
// each file: their updates become updates of the run at the file in hand, so
// that a long step still redraws and can be stopped, and their own texts,
// counts, starts and ends are dropped, so that the dialog stays up with the
// run's texts from the first file to the last. Main thread.

#include <cstdint>

#include "CProgressBarImp.h"

class CProgressBarUser;

class BatchRunProgress : public CProgressBarImp {
public:
    // Initialises the display for inTotal files with Stop allowed, makes it
    // ioRun's own and installs the stand-in for the steps, which it answers;
    // null (nothing changed) when the application has no display.
    static BatchRunProgress* Begin(CProgressBarUser& ioRun, std::int32_t inTotal);
    // Ends ioRun's progress and puts the display back in its place; the
    // stand-in is released. Nothing for null.
    static void End(CProgressBarUser& ioRun, BatchRunProgress* inSteps);

    // The files done: what the steps' updates report.
    void SetDone(std::int32_t inDone) { mDone = inDone; }

    OSStatus ProgressInitializeByText(std::int32_t inTotal, std::int32_t inInterval, const CXString& inTitle,
                                      const CXString& inText, std::uint8_t inCancelAllowed,
                                      std::uint8_t inSecondFlag) override;
    OSStatus ProgressSetNTotData(std::int32_t inTotal) override;
    OSStatus ProgressSetText(const CXString& inTitle, const CXString& inText) override;
    OSStatus ProgressReset() override;
    OSStatus ProgressStart(std::uint8_t inShow) override;
    OSStatus ProgressEnd() override;
    using CProgressBarImp::ProgressUpdate;
    OSStatus ProgressUpdate(std::int32_t inCount) override;
    OSStatus ProgressUpdate(float inFraction) override;

protected:
    ~BatchRunProgress() override = default;

private:
    explicit BatchRunProgress(CProgressBarImp* inDisplay) : mDisplay(inDisplay) {}

    CProgressBarImp* mDisplay;
    std::int32_t mDone = 0;
};
