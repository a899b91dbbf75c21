#pragma once
// CProgressBarUser: the mix-in of every long operation that reports its
// progress. The operation calls ProgressInitialize, ProgressStart, then
// ProgressUpdate after each step of its loop (a non-zero answer ends the loop
// and becomes its status: kStatusUserCanceled when the user stopped it) and
// ProgressEnd. Each call goes to the user's own display when it has one,
// otherwise to the application-wide display; with no display at all it does
// nothing and answers 0, and the operation runs without a way to cancel.
//
// The application-wide display keeps no stack: an operation that initialises
// it while another uses it replaces the texts and the counters. Main thread.

#include <cstdint>
#include <functional>

#include "CProgressBarImp.h"
#include "CXString.h"
#include "MacTypes.h"

// The application-wide display; null until the application installs one.
// It holds the reference the display was made with.
extern CProgressBarImp* gProgressBarImp;

class CProgressBarUser {
public:
    CProgressBarUser() = default;
    CProgressBarUser(const CProgressBarUser&) = delete;
    CProgressBarUser& operator=(const CProgressBarUser&) = delete;
    // Releases the own display.
    virtual ~CProgressBarUser();

    // The title and label are keys of the "ProgressBar" strings table.
    OSStatus ProgressInitialize(std::int32_t inTotal, std::int32_t inInterval, const CXString& inTitleKey,
                                const CXString& inTextKey, std::uint8_t inCancelAllowed, std::uint8_t inSecondFlag);
    // Texts used as they are.
    virtual OSStatus ProgressSetText(const CXString& inTitle, const CXString& inText);
    OSStatus ProgressStart(std::uint8_t inShow);
    // 0 to go on; non-zero (kStatusUserCanceled) to stop. The display's
    // status arrives narrowed to 16 bits and widened again with its sign.
    OSStatus ProgressUpdate(std::int32_t inCount);
    OSStatus ProgressUpdate(std::uint32_t inCount);
    OSStatus ProgressUpdate(float inFraction);
    // Due at once, whatever the display's interval (see CProgressBarImp).
    OSStatus ProgressUpdateNow(std::int32_t inCount);
    OSStatus ProgressEnd();

    // Gives this user a display of its own (one reference is taken; null
    // returns to the application-wide display). The previous one is released.
    void SetOwnProgressBarImp(CProgressBarImp* inDisplay);
    CProgressBarImp* GetOwnProgressBarImp() const { return mOwnDisplay; }

    // Installs the application-wide display, taking over the reference the
    // caller made it with; a display installed before is released first.
    static void AssignProgressBarImp(CProgressBarImp* inDisplay);
    // Installs what makes the application-wide display when an operation
    // first reaches for it while none is installed (the display's window is
    // then made only once something shows progress). A display assigned or
    // released meanwhile drops the maker.
    static void AssignProgressBarImpMaker(std::function<CProgressBarImp*()> inMake);
    // Releases the application-wide display and clears the global.
    static void ReleaseProgressBarImp();

private:
    CProgressBarImp* GetDisplay() const;

    CProgressBarImp* mOwnDisplay = nullptr;
};
