#pragma once
// CAudioDriverManager: the manager of one driver kind. It knows the kind's
// available drivers (a list of driver descriptions, whose names are the
// drivers' names), makes the kind's driver (in its concrete subclass) and
// opens and closes it. CAudioDriverRouter holds one per kind that exists;
// CCoreAudioDriverManager is the only one. Main thread.

#include <cstdint>
#include <string>

#include "CReferenceable.h"
#include "FSRef.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CAudioDriver;

using AudioDriverDescription = FSSpec;

constexpr OSStatus kStatusIndexPastEnd = 2407;

class CAudioDriverManager : public CReferenceable {
public:
    CAudioDriverManager() = default;
    ~CAudioDriverManager() override = default;

    // Builds the driver list; on success the manager becomes selectable.
    virtual OSStatus Initialize();
    virtual OSStatus BuildDriversList(const FSSpec* inSpec);
    virtual std::uint32_t GetNumOfDrivers() const { return mDriverList.GetCount(); }
    // Puts the localised "None" first; 2407 above the count.
    virtual OSStatus GetDriverName(std::uint32_t inIndex, std::string& outName) const;
    virtual OSStatus GetDriverFSSpec(std::uint32_t inIndex, FSSpec& outSpec) const;
    // 1-based index of the first match, 0 when none.
    virtual std::uint32_t GetDriverIndexByName(const std::string& inName) const;
    virtual std::uint32_t GetDriverIndexByFSpec(const FSSpec& inSpec) const;
    virtual std::int32_t GetCurrentDriverIndex() const;
    virtual bool IsAudioDriverSelectable() const { return mSelectable != 0; }
    // -10245 without a driver; else the driver's command 2801 or 2802.
    virtual OSStatus DoOpenDriver(const FSSpec* inSpec);
    virtual OSStatus DoCloseDriver();
    virtual CAudioDriver* GetAudioDriver() const { return mDriver; }

protected:
    // The manager's own driver may neither take nor drop a reference on it.
    bool ValidateAddRefCaller(void* inCaller) override;
    bool ValidateReleaseCaller(void* inCaller) override;

    TPPArray<AudioDriverDescription> mDriverList;
    CAudioDriver* mDriver = nullptr;
    std::uint8_t mSelectable = 0;
};
