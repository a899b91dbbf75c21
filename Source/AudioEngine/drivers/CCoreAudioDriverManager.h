#pragma once
// CCoreAudioDriverManager: the driver manager of the Core Audio kind. It makes
// the CCoreAudioDriver singleton and lists, as the kind's drivers, the
// drivers of the devices present ("PortAudio/ALSA", "PortAudio/JACK",
// "Null"; "Apple CoreAudio" when there is no device at all). Opening one of
// them opens the singleton on that driver's devices. Main thread.

#include "CAudioDriverManager.h"

class CCoreAudioDriverManager : public CAudioDriverManager {
public:
    static constexpr const char* kDriverName = "Apple CoreAudio";

    CCoreAudioDriverManager() = default;
    // Disposes the driver singleton when the manager holds it.
    ~CCoreAudioDriverManager() override;

    OSStatus Initialize() override;
    OSStatus BuildDriversList(const FSSpec* inSpec) override;
    // The driver of the devices the open driver uses; 0 when it is closed or
    // its driver is not listed.
    std::int32_t GetCurrentDriverIndex() const override;
};
