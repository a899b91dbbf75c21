#pragma once
// VSTPlugInDescription: what a scan learns of one plug-in, stored byte for
// byte as a 900-byte big-endian record by the plug-in database: 80 bytes
// of file reference (zeros here: the database keeps the full path itself),
// the counts, IDs and flags, the described flag, the file's creation and
// modification dates, and the effect name, vendor and product strings.

#include <array>
#include <cstdint>
#include <string>

#include "FSRef.h"
#include "MacTypes.h"

struct VSTPlugInDescription {
    static constexpr std::size_t kSize = 900;
    static constexpr std::size_t kTextSize = 256;

    std::int32_t numPrograms = 0;
    std::int32_t numParameters = 0;
    std::int32_t numInputs = 0;
    std::int32_t numOutputs = 0;
    OSType uniqueID = 0;
    std::int32_t version = 0;
    std::int32_t vstVersion = 0;
    std::uint8_t hasEditor = 0;
    std::uint8_t isInstrument = 0;
    std::uint32_t described = 0;
    UTCDateTime createDate;
    UTCDateTime modDate;
    std::string effectName;
    std::string vendor;
    std::string product;

    std::array<std::uint8_t, kSize> ToBytes() const;
    // Texts are read up to their terminator or the field's end.
    static VSTPlugInDescription FromBytes(const std::uint8_t* inBytes);
    friend bool operator==(const VSTPlugInDescription&, const VSTPlugInDescription&) = default;
};
