#pragma once
// How each marker type looks: the colour of its line over the waveform, the
// colour and image of its head in the time ruler. Types outside 1 to 10 have
// none (Known answers false).

#include <cstdint>
#include <string>

#include <QColor>

class CMarkerLook {
public:
    static bool Known(std::uint32_t inType) { return inType >= 1 && inType <= 10; }
    // Black for an unknown type.
    static QColor LineColor(std::uint32_t inType);
    // The head is brown for a CD sub-index, whose line is blue.
    static QColor HeadColor(std::uint32_t inType);
    // The head's image in Resources/Images; empty for an unknown type.
    static std::string HeadImageName(std::uint32_t inType);
};
