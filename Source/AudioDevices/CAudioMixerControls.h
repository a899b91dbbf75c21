#pragma once
// CAudioMixerControls: the enumerated controls of a sound card's mixer, as a
// device reads and sets its data sources and clocks from them. The ALSA
// mixer (CAlsaMixerControls) is the one the program opens; tests install a
// factory of their own. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MacTypes.h"

class CAudioMixerControls {
public:
    struct Enumerated {
        std::string name;               // the control's name, e.g. "Capture Source"
        bool capture = false;           // a control of the capture side
        std::vector<std::string> items; // its choices, in the card's order
        std::uint32_t current = 0;      // 0-based index of the chosen item
    };

    virtual ~CAudioMixerControls() = default;

    // Every enumerated control, read from the card at the time of the call.
    virtual std::vector<Enumerated> ListEnumerated() const = 0;
    // Chooses item inItem (0-based) of the control named inName: 0, or a
    // failure (no such control or item, or the card refused).
    virtual OSStatus SetEnumerated(const std::string& inName, std::uint32_t inItem) = 0;

    // The mixer of a card by its ALSA card id (e.g. "PCH"); null when it
    // cannot be opened.
    using Factory = std::unique_ptr<CAudioMixerControls> (*)(const std::string& inCardID);
    static std::unique_ptr<CAudioMixerControls> Open(const std::string& inCardID);
    // Installs a factory (null: the ALSA mixer); answers the previous one.
    static Factory SetFactory(Factory inFactory);

    // Which control serves a device as its data source (capture side only)
    // or its clock: the first enumerated control whose name says so, or -1.
    static int FindSourceControl(const std::vector<Enumerated>& inControls, bool inClock);
};
