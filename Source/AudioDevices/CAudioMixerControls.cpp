/*
 * Opens a card's mixer through a replaceable factory and picks, from a list of enumerated
 * controls, the one that serves as data source or clock. With no factory installed, opening goes
 * to the ALSA mixer. The search touches no card: it matches words in the names of the list it is
 * given.
 */
#include "CAudioMixerControls.h"

#include <algorithm>

#include "CAlsaMixerControls.h"
#include "TextEncoding.h"

namespace {

CAudioMixerControls::Factory sFactory = nullptr;

// Only the name is lowercased, so the words passed in must be lowercase already.
bool Mentions(const std::string& inName, std::initializer_list<const char*> inWords)
{
    const std::string name = ASCIILower(inName);
    return std::any_of(inWords.begin(), inWords.end(),
                       [&](const char* inWord) { return name.find(inWord) != std::string::npos; });
}

} // namespace

std::unique_ptr<CAudioMixerControls> CAudioMixerControls::Open(const std::string& inCardID)
{
    if (inCardID.empty())
        return nullptr;
    return sFactory != nullptr ? sFactory(inCardID) : CAlsaMixerControls::OpenCard(inCardID);
}

CAudioMixerControls::Factory CAudioMixerControls::SetFactory(Factory inFactory)
{
    const Factory previous = sFactory;
    sFactory = inFactory;
    return previous;
}

int CAudioMixerControls::FindSourceControl(const std::vector<Enumerated>& inControls, bool inClock)
{
    for (std::size_t i = 0; i < inControls.size(); ++i) {
        const Enumerated& control = inControls[i];
        if (control.items.empty())
            continue;
        // Cards name their clock "Clock Source", "Sample Clock Source",
        // "Sync Source" or "Internal Clock"; their capture source "Capture
        // Source", "Input Source" or "Capture Input".
        const bool clock = Mentions(control.name, {"clock", "sync source"});
        // "Sample Clock Source" also contains "source", so clock names are excluded from the data
        // source search. The capture flag does not matter for a clock.
        if (inClock ? clock
                    : !clock && control.capture && Mentions(control.name, {"source", "capture input", "input select"}))
            return static_cast<int>(i);
    }
    return -1;
}
