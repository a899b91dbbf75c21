#pragma once
// The editor window of the effect in a slot, as the slot sees it. The
// windows themselves belong to the application, which installs the factory
// that makes them; without a factory an effect has no window, and the slot
// stores it as hidden with zero bounds. Main thread only.

#include <cstdint>

#include "MacTypes.h"

class CAudioEffect;
class CAudioEffectControl;

class CEffectSlotWindow {
public:
    // Kinds of window the slot asks for.
    enum class Kind { kBuiltIn, kVSTEditor, kUnitEditor, kUnitGeneric };

    // A new window for the effect of the slot, or null (the slot then has no
    // window). The slot owns it and deletes it.
    using Factory = CEffectSlotWindow* (*)(CAudioEffectControl* inSlot, CAudioEffect* inEffect, Kind inKind);

    virtual ~CEffectSlotWindow() = default;

    virtual bool IsVisible() const = 0;
    // Shows the window and brings it to the front.
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual void SetTitle(const char* inTitle) = 0;
    virtual Rect GetBounds() const = 0;
    // Moves the window's content so that its top-left is at (inLeft, inTop).
    virtual void MoveTo(std::int16_t inLeft, std::int16_t inTop) = 0;

    static Factory GetFactory();
    static Factory SetFactory(Factory inFactory);
};
