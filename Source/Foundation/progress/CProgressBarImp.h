#pragma once
// CProgressBarImp: a progress display, the interface through which long
// operations (processing, export, saving, overview rebuilding, clipboard
// filling, sample transfers) show their progress and learn that the user
// wants to stop. Operations reach it through CProgressBarUser; the
// application installs its display as the global one at start-up
// (CProgressBarUser::AssignProgressBarImp). Implementations: the progress
// dialog of the application, CScriptedProgressDisplay in tests and headless
// runs.
//
// A non-zero answer of ProgressUpdate (kStatusUserCanceled when the user
// pressed stop on a display that allows cancelling) tells the operation to
// stop. Main thread only.

#include <cstdint>

#include "CReferenceable.h"
#include "CXString.h"
#include "MacTypes.h"

class CProgressBarImp : public CReferenceable {
public:
    // The strings table that holds the titles and labels of the displays.
    static constexpr const char* kStringsTable = "ProgressBar";
    // The interval every caller passes: ticks of 1/60 s between redraws.
    static constexpr std::int32_t kDefaultInterval = 20;

    CProgressBarImp() = default;

    // Looks the title and label keys up in the "ProgressBar" strings table (a
    // key without translation stands for itself) and initialises with the
    // texts. A negative total hides the count.
    virtual OSStatus ProgressInitializeByID(std::int32_t inTotal, std::int32_t inInterval, const CXString& inTitleKey,
                                            const CXString& inTextKey, std::uint8_t inCancelAllowed,
                                            std::uint8_t inSecondFlag);
    virtual OSStatus ProgressInitializeByText(std::int32_t inTotal, std::int32_t inInterval, const CXString& inTitle,
                                              const CXString& inText, std::uint8_t inCancelAllowed,
                                              std::uint8_t inSecondFlag) = 0;
    virtual OSStatus ProgressSetNTotData(std::int32_t inTotal) = 0;
    virtual OSStatus ProgressSetText(const CXString& inTitle, const CXString& inText) = 0;
    virtual OSStatus ProgressReset() = 0;
    // inShow 1 shows the display at once; 0 lets the first due update show it.
    virtual OSStatus ProgressStart(std::uint8_t inShow) = 0;
    virtual OSStatus ProgressEnd() = 0;
    // The unsigned count is passed on as the signed one (a count above
    // 2147483647 arrives negative).
    virtual OSStatus ProgressUpdate(std::uint32_t inCount);
    virtual OSStatus ProgressUpdate(std::int32_t inCount) = 0;
    virtual OSStatus ProgressUpdate(float inFraction) = 0;
    // As ProgressUpdate, but due at once: a display that redraws and looks
    // for a stop only once per interval does both now. An operation calls it
    // between the pieces of its work (the files of a batch run), where
    // stopping leaves nothing half done.
    virtual OSStatus ProgressUpdateNow(std::int32_t inCount);

    std::uint8_t GetCancelAllowed() const { return mCancelAllowed; }

protected:
    ~CProgressBarImp() override = default;
    void SetCancelAllowed(std::uint8_t inCancelAllowed) { mCancelAllowed = inCancelAllowed; }

private:
    std::uint8_t mCancelAllowed = 0;
};
