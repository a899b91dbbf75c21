#pragma once
// CCoreAudioDriverManager: the driver manager of the Core Audio kind. It makes
// the CCoreAudioDriver singleton and lists it under the name
// "Apple CoreAudio". Main thread.

#include "CAudioDriverManager.h"

class CCoreAudioDriverManager : public CAudioDriverManager {
public:
    static constexpr const char* kDriverName = "Apple CoreAudio";

    CCoreAudioDriverManager() = default;
    // Disposes the driver singleton when the manager holds it.
    ~CCoreAudioDriverManager() override;

    OSStatus Initialize() override;
    OSStatus BuildDriversList(const FSSpec* inSpec) override;
};
