#pragma once
// The PlayList's program-wide defaults for new CD track descriptions: the
// pre-emphasis flag (off at start) and the copy-permitted flag (on at start).
// The editor preference group sets them when it applies its values; new
// CAudioCDTrackInfo records and the PlayList's new CD tracks read them.
// The PlayList class answers its own GetPLCDTrack...DefaultValue calls from
// here, so that the audio files need not depend on the PlayList.

#include <atomic>
#include <cstdint>

class CPlayListDefaults {
public:
    static std::uint8_t GetPLCDTrackPEDefaultValue() { return sPEDefault.load(std::memory_order_relaxed); }
    static void SetPLCDTrackPEDefaultValue(std::uint8_t inValue)
    {
        sPEDefault.store(inValue != 0 ? 1 : 0, std::memory_order_relaxed);
    }
    static std::uint8_t GetPLCDTrackCPDefaultValue() { return sCPDefault.load(std::memory_order_relaxed); }
    static void SetPLCDTrackCPDefaultValue(std::uint8_t inValue)
    {
        sCPDefault.store(inValue != 0 ? 1 : 0, std::memory_order_relaxed);
    }

private:
    static inline std::atomic<std::uint8_t> sPEDefault{0};
    static inline std::atomic<std::uint8_t> sCPDefault{1};
};
