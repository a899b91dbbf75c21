#pragma once
// CRepeatedDialogsDisplayer: a warning that an operation may show on every
// repetition, once per run of repetitions (a cycle), or never. A subclass
// shows its dialog in ShowRepeatedDialogSelf; batch operations open a cycle
// around their repetitions.

#include <cstdint>

#include "MacTypes.h"

class CRepeatedDialogsDisplayer {
public:
    // Modes.
    static constexpr std::int16_t kShowAlways = 1;
    static constexpr std::int16_t kShowOncePerCycle = 0;
    // Any other mode shows never.

    virtual ~CRepeatedDialogsDisplayer() = default;

    virtual std::int16_t GetRepeatedDialogFlag() const;
    // Stores the mode and answers the previous one.
    virtual std::int16_t SetRepeatedDialogFlag(std::int16_t inMode);

    // Shows the dialog as the mode says (a negative mode stands for the stored
    // one), opening a cycle first when none is open; answers the dialog's
    // result, or 0 when it is not shown.
    virtual OSStatus ShowRepeatedDialog(std::int16_t inMode = -1);

    // Stores the mode; a new outer cycle forgets that the dialog was shown.
    virtual OSStatus EnterRepeatedDialogCycle(std::int16_t inMode);
    virtual OSStatus ExitRepeatedDialogCycle();
    virtual void ForceExitRepeatedDialogCycle();
    virtual bool IsInRepeatedDialogCycle() const;
    virtual bool GetDialogHasBeenShown() const;

protected:
    virtual OSStatus ShowRepeatedDialogSelf();

private:
    std::int32_t mMode = kShowAlways;
    std::uint32_t mCycleDepth = 0;
    bool mShown = false;
};
