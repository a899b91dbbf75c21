#pragma once
// CCDTextItem: one CD-Text value, a text or binary data of one pack type in
// one language block, as the DDP CD-Text manager keeps it per track and the
// pack encoder turns it into 18-byte packs. A text is kept in ISO-8859-1 (the
// character code of every block we write) with its terminating zero, which
// its length counts; an empty text is that zero byte alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCDTextItem {
public:
    // Pack types.
    static constexpr std::uint8_t kTitle = 0x80;
    static constexpr std::uint8_t kPerformer = 0x81;
    static constexpr std::uint8_t kSongwriter = 0x82;
    static constexpr std::uint8_t kComposer = 0x83;
    static constexpr std::uint8_t kArranger = 0x84;
    static constexpr std::uint8_t kMessage = 0x85;
    static constexpr std::uint8_t kDiscID = 0x86;
    static constexpr std::uint8_t kGenre = 0x87;
    static constexpr std::uint8_t kTOCInfo1 = 0x88;
    static constexpr std::uint8_t kTOCInfo2 = 0x89;
    static constexpr std::uint8_t kCode = 0x8E; // ISRC of a track, UPC/EAN of the disc
    static constexpr std::uint8_t kSizeInfo = 0x8F;
    static constexpr std::uint8_t kFirstPackType = 0x80;
    static constexpr std::uint8_t kLastPackType = 0x8F;

    static constexpr std::uint8_t kTextMode = 0;
    static constexpr std::uint8_t kBinaryMode = 2;
    static constexpr std::uint8_t kBlockCount = 8;

    // A text item from ISO-8859-1 bytes (cut at the first zero byte).
    CCDTextItem(std::uint8_t inType, std::uint8_t inBlock, std::string_view inLatin1);
    // A binary item.
    CCDTextItem(std::uint8_t inType, std::uint8_t inBlock, const std::uint8_t* inBytes, std::size_t inLength);
    // A text item from UTF-8 text: characters outside ISO-8859-1 become '?'.
    static CCDTextItem FromUTF8(std::uint8_t inType, std::uint8_t inBlock, std::string_view inUTF8);

    std::uint8_t packType() const { return mType; }
    std::uint8_t blockNr() const { return mBlock; }
    std::uint8_t dataMode() const { return mMode; }
    const std::uint8_t* data() const { return mData.data(); }
    std::size_t dataLen() const { return mData.size(); }
    const std::vector<std::uint8_t>& bytes() const { return mData; }

    // The text up to its first zero byte, in ISO-8859-1 and as UTF-8.
    std::string Latin1Text() const;
    std::string UTF8Text() const;

    // The name of a pack type; 0x8E is "UPC_EAN" for the disc, "ISRC" for a track.
    static const char* PackType2String(bool inDisc, std::uint8_t inType);
    // 0x81 to 0x8F map to themselves, anything else to 0x80.
    static std::uint8_t Int2PackType(int inValue);
    static bool IsBinaryPack(std::uint8_t inType);
    static bool IsTrackPack(std::uint8_t inType) { return inType >= kFirstPackType && inType <= kLastPackType; }

    friend bool operator==(const CCDTextItem&, const CCDTextItem&) = default;

private:
    std::uint8_t mType;
    std::uint8_t mBlock;
    std::uint8_t mMode;
    std::vector<std::uint8_t> mData;
};
