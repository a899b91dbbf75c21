#pragma once
// CAlsaMixerControls: the enumerated controls of an ALSA card's mixer
// through alsa-lib's simple mixer interface ("hw:<card id>"). Main thread
// only.

#include <string>

#include "CAudioMixerControls.h"

struct _snd_mixer;

class CAlsaMixerControls : public CAudioMixerControls {
public:
    // The mixer of the card, or null when it cannot be opened.
    static std::unique_ptr<CAudioMixerControls> OpenCard(const std::string& inCardID);
    ~CAlsaMixerControls() override;

    std::vector<Enumerated> ListEnumerated() const override;
    OSStatus SetEnumerated(const std::string& inName, std::uint32_t inItem) override;

private:
    explicit CAlsaMixerControls(_snd_mixer* inMixer) : mMixer(inMixer) {}

    _snd_mixer* mMixer = nullptr;
};
