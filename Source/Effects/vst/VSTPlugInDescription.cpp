/*
 * Turns a plug-in description into its fixed 900-byte big-endian record and back. In a scan, the
 * forked child packs its answer with ToBytes and the parent unpacks the last 900 bytes of it with
 * FromBytes. Both directions use the same offsets and paired Put and Get helpers, so a change to
 * one side must be mirrored in the other.
 */
#include "VSTPlugInDescription.h"

#include <algorithm>
#include <cstring>

#include "BigEndian.h"

namespace {

// Seven 4-byte words fill bytes 80 to 107, so the flags begin at 108. The three 256-byte texts end
// the record: 644 + 256 = 900.
constexpr std::size_t kCountsOffset = 80;
constexpr std::size_t kFlagsOffset = 108;
constexpr std::size_t kDescribedOffset = 112;
constexpr std::size_t kCreateOffset = 116;
constexpr std::size_t kModOffset = 124;
constexpr std::size_t kNameOffset = 132;
constexpr std::size_t kVendorOffset = 388;
constexpr std::size_t kProductOffset = 644;

void PutDate(std::uint8_t* outBytes, const UTCDateTime& inDate)
{
    BigEndian::Put(outBytes, inDate.highSeconds, 2);
    BigEndian::Put(outBytes + 2, inDate.lowSeconds, 4);
    BigEndian::Put(outBytes + 6, inDate.fraction, 2);
}

UTCDateTime GetDate(const std::uint8_t* inBytes)
{
    UTCDateTime date;
    date.highSeconds = BigEndian::Get16(inBytes);
    date.lowSeconds = BigEndian::Get32(inBytes + 2);
    date.fraction = BigEndian::Get16(inBytes + 6);
    return date;
}

// Writes no terminator: it relies on the zeroed buffer and copies at most 255 bytes, so the
// field's last byte stays 0. A 300-byte name therefore comes back as its first 255 bytes.
void PutText(std::uint8_t* outBytes, const std::string& inText)
{
    const std::size_t length = std::min(inText.size(), VSTPlugInDescription::kTextSize - 1);
    std::memcpy(outBytes, inText.data(), length);
}

// The bound keeps a field without a 0 byte from running into the next one; such a field gives all
// 256 bytes.
std::string GetText(const std::uint8_t* inBytes)
{
    const auto* text = reinterpret_cast<const char*>(inBytes);
    return std::string(text, strnlen(text, VSTPlugInDescription::kTextSize));
}

} // namespace

std::array<std::uint8_t, VSTPlugInDescription::kSize> VSTPlugInDescription::ToBytes() const
{
    // Zeroing matters: bytes 0 to 79, 110 and 111 are never written below, and the texts need
    // their terminators.
    std::array<std::uint8_t, kSize> bytes{};
    // The order here is the stored order and must match word(0) to word(6) in FromBytes; uniqueID,
    // at index 4, lands at 80 + 16 = 96.
    const std::uint32_t words[] = {static_cast<std::uint32_t>(numPrograms), static_cast<std::uint32_t>(numParameters),
                                   static_cast<std::uint32_t>(numInputs),   static_cast<std::uint32_t>(numOutputs),
                                   uniqueID,                                static_cast<std::uint32_t>(version),
                                   static_cast<std::uint32_t>(vstVersion)};
    for (std::size_t i = 0; i < std::size(words); ++i)
        BigEndian::Put(bytes.data() + kCountsOffset + 4 * i, words[i], 4);
    bytes[kFlagsOffset] = hasEditor;
    bytes[kFlagsOffset + 1] = isInstrument;
    BigEndian::Put(bytes.data() + kDescribedOffset, described, 4);
    PutDate(bytes.data() + kCreateOffset, createDate);
    PutDate(bytes.data() + kModOffset, modDate);
    PutText(bytes.data() + kNameOffset, effectName);
    PutText(bytes.data() + kVendorOffset, vendor);
    PutText(bytes.data() + kProductOffset, product);
    return bytes;
}

// The caller must supply at least kSize readable bytes, as no length is passed or checked.
VSTPlugInDescription VSTPlugInDescription::FromBytes(const std::uint8_t* inBytes)
{
    VSTPlugInDescription description;
    auto word = [inBytes](std::size_t inIndex) {
        return BigEndian::Get32(inBytes + kCountsOffset + 4 * inIndex);
    };
    description.numPrograms = static_cast<std::int32_t>(word(0));
    description.numParameters = static_cast<std::int32_t>(word(1));
    description.numInputs = static_cast<std::int32_t>(word(2));
    description.numOutputs = static_cast<std::int32_t>(word(3));
    description.uniqueID = word(4);
    description.version = static_cast<std::int32_t>(word(5));
    description.vstVersion = static_cast<std::int32_t>(word(6));
    description.hasEditor = inBytes[kFlagsOffset];
    description.isInstrument = inBytes[kFlagsOffset + 1];
    description.described = BigEndian::Get32(inBytes + kDescribedOffset);
    description.createDate = GetDate(inBytes + kCreateOffset);
    description.modDate = GetDate(inBytes + kModOffset);
    description.effectName = GetText(inBytes + kNameOffset);
    description.vendor = GetText(inBytes + kVendorOffset);
    description.product = GetText(inBytes + kProductOffset);
    return description;
}
