#pragma once
// CDisplayerSetter: a display mode and the displayers that follow it (see
// CDisplayer). The base setter accepts every mode; the level and time setters
// accept only their own.

#include <cstdint>

#include "CDisplayer.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CDisplayerSetter {
public:
    explicit CDisplayerSetter(std::int16_t inMode = 0);
    CDisplayerSetter(const CDisplayerSetter&) = delete;
    CDisplayerSetter& operator=(const CDisplayerSetter&) = delete;
    // Displayers still attached are detached, so that none points at a
    // setter that no longer exists.
    virtual ~CDisplayerSetter();

    // Stores the mode and passes it to every displayer in registration order;
    // 7283 and no change for a mode the setter does not accept.
    virtual OSStatus SetDisplayMode(std::int16_t inMode);
    virtual std::int16_t GetDisplayMode() const;
    virtual bool IsValidDisplayMode(std::int16_t inMode) const;

    // Append to or remove from the list (removing an absent one does nothing).
    void AddDisplayer(CDisplayer* inDisplayer);
    void RemoveDisplayer(CDisplayer* inDisplayer);
    std::uint32_t GetDisplayerCount() const { return mDisplayers.GetCount(); }

protected:
    // Hook; the base setter does not call it.
    virtual OSStatus SetDisplayModeSelf();

private:
    TPPArray<CDisplayer*> mDisplayers;
    std::int16_t mDisplayMode;
};
