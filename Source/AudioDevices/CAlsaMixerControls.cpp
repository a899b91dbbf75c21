/*
 * Reads and sets the enumerated controls of one sound card through ALSA's simple mixer interface.
 * OpenCard prepares a mixer handle and gives it to the new object, which closes it when destroyed.
 * ListEnumerated reports each active enumerated control with its item names and current choice,
 * and SetEnumerated picks an item by control name and item number. That number is the position in
 * the listed items, so both must count alike.
 */
#include "CAlsaMixerControls.h"

#include <alsa/asoundlib.h>

#include "AudioHardwareTypes.h"

std::unique_ptr<CAudioMixerControls> CAlsaMixerControls::OpenCard(const std::string& inCardID)
{
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0 || mixer == nullptr)
        return nullptr;
    // For example, the card ID PCH gives the device name hw:PCH.
    const std::string device = "hw:" + inCardID;
    // ALSA wants these steps in this order: attach the card, register the simple element class,
    // then load the elements. The first failure skips the rest, and the handle is closed because
    // no object owns it yet.
    if (snd_mixer_attach(mixer, device.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
        snd_mixer_close(mixer);
        return nullptr;
    }
    return std::unique_ptr<CAudioMixerControls>(new CAlsaMixerControls(mixer));
}

CAlsaMixerControls::~CAlsaMixerControls()
{
    if (mMixer != nullptr)
        snd_mixer_close(mMixer);
}

std::vector<CAudioMixerControls::Enumerated> CAlsaMixerControls::ListEnumerated() const
{
    std::vector<Enumerated> controls;
    // What another program changed since the last reading.
    snd_mixer_handle_events(mMixer);
    for (snd_mixer_elem_t* elem = snd_mixer_first_elem(mMixer); elem != nullptr; elem = snd_mixer_elem_next(elem)) {
        if (!snd_mixer_selem_is_active(elem) || !snd_mixer_selem_is_enumerated(elem))
            continue;
        Enumerated control;
        control.name = snd_mixer_selem_get_name(elem);
        control.capture = snd_mixer_selem_is_enum_capture(elem) != 0;
        const int count = snd_mixer_selem_get_enum_items(elem);
        for (int item = 0; item < count; ++item) {
            // ALSA is told 127 of the 128 bytes, so the last stays zero and even a cut-off name is
            // terminated.
            char name[128] = {};
            // An unreadable name becomes an empty entry instead of being skipped, which keeps
            // later items at their own numbers.
            if (snd_mixer_selem_get_enum_item_name(elem, static_cast<unsigned int>(item), sizeof name - 1, name) < 0)
                name[0] = 0;
            control.items.emplace_back(name);
        }
        unsigned int current = 0;
        // The front left channel stands for the whole control; if it cannot be read, current keeps
        // its initial value.
        if (snd_mixer_selem_get_enum_item(elem, SND_MIXER_SCHN_FRONT_LEFT, &current) >= 0)
            control.current = current;
        controls.push_back(std::move(control));
    }
    return controls;
}

OSStatus CAlsaMixerControls::SetEnumerated(const std::string& inName, std::uint32_t inItem)
{
    for (snd_mixer_elem_t* elem = snd_mixer_first_elem(mMixer); elem != nullptr; elem = snd_mixer_elem_next(elem)) {
        if (!snd_mixer_selem_is_enumerated(elem) || inName != snd_mixer_selem_get_name(elem))
            continue;
        const int count = snd_mixer_selem_get_enum_items(elem);
        // The sign is tested before the cast, since -1 would become 4294967295 and let nearly
        // every item through. With 4 items, 0 to 3 pass.
        if (count < 0 || inItem >= static_cast<std::uint32_t>(count))
            return kAudioHardwareIllegalOperationError;
        // Every channel the control has takes the choice.
        bool set = false;
        for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
            unsigned int unused = 0;
            const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
            // A channel whose item cannot be read is taken as absent from the control.
            if (snd_mixer_selem_get_enum_item(elem, id, &unused) < 0)
                continue;
            if (snd_mixer_selem_set_enum_item(elem, id, inItem) < 0)
                return kAudioHardwareUnsupportedOperationError;
            set = true;
        }
        // Success needs at least one channel that took the item.
        return set ? 0 : kAudioHardwareUnsupportedOperationError;
    }
    // No enumerated control has this name.
    return kAudioHardwareIllegalOperationError;
}
