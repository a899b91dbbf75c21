/*
 * Builds and reads single CD-Text values. The two constructors set the form: text is cut at its
 * first zero and closed with one, while binary data is copied as it comes. The static helpers sort
 * and name pack types, and the encoder relies on them to choose between text and raw payload.
 */
#include "CCDTextItem.h"

#include <algorithm>
#include <cstdio>

#include "TextEncoding.h"

namespace {

// Reports a block above 7 on stderr and returns it unchanged, so construction goes on.
std::uint8_t CheckedBlock(std::uint8_t inBlock)
{
    if (inBlock >= CCDTextItem::kBlockCount)
        std::fprintf(stderr, "%s:%u: failed assertion `%s'\n", __FILE__, static_cast<unsigned>(__LINE__),
                     "blockNr >= 0 && blockNr <= 7");
    return inBlock;
}

} // namespace

CCDTextItem::CCDTextItem(std::uint8_t inType, std::uint8_t inBlock, std::string_view inLatin1)
    : mType(inType), mBlock(CheckedBlock(inBlock)), mMode(kTextMode)
{
    // Without a zero, find gives npos and min falls back to the full size. The bytes A, B, zero, C
    // are stored as A, B, zero: length 3.
    const std::string_view text = inLatin1.substr(0, std::min(inLatin1.find('\0'), inLatin1.size()));
    mData.assign(text.begin(), text.end());
    mData.push_back(0);
}

CCDTextItem::CCDTextItem(std::uint8_t inType, std::uint8_t inBlock, const std::uint8_t* inBytes, std::size_t inLength)
    : mType(inType), mBlock(CheckedBlock(inBlock)), mMode(kBinaryMode)
{
    // Null or no bytes leave the item empty, without even a zero, and the encoder makes no pack
    // for it.
    if (inBytes != nullptr && inLength > 0)
        mData.assign(inBytes, inBytes + inLength);
}

CCDTextItem CCDTextItem::FromUTF8(std::uint8_t inType, std::uint8_t inBlock, std::string_view inUTF8)
{
    return CCDTextItem(inType, inBlock, UTF8ToLatin1(inUTF8));
}

std::string CCDTextItem::Latin1Text() const
{
    // Binary data may have no zero; then all of it is returned.
    const auto end = std::find(mData.begin(), mData.end(), 0);
    return std::string(mData.begin(), end);
}

std::string CCDTextItem::UTF8Text() const
{
    return Latin1ToUTF8(Latin1Text());
}

const char* CCDTextItem::PackType2String(bool inDisc, std::uint8_t inType)
{
    switch (inType) {
    case kTitle: return "TITLE";
    case kPerformer: return "PERFORMER";
    case kSongwriter: return "SONGWRITER";
    case kComposer: return "COMPOSER";
    case kArranger: return "ARRANGER";
    case kMessage: return "MESSAGE";
    case kDiscID: return "DISC_ID";
    case kGenre: return "GENRE";
    case kTOCInfo1: return "TOC_INFO1";
    case kTOCInfo2: return "TOC_INFO2";
    case 0x8A: return "RESERVED1";
    case 0x8B: return "RESERVED2";
    case 0x8C: return "RESERVED3";
    case 0x8D: return "RESERVED4";
    case kCode: return inDisc ? "UPC_EAN" : "ISRC";
    case kSizeInfo: return "SIZE_INFO";
    default: return "UNKNOWN";
    }
}

std::uint8_t CCDTextItem::Int2PackType(int inValue)
{
    // 0x80 needs no case of its own, as the fallback is the same value.
    return inValue >= 0x81 && inValue <= kLastPackType ? static_cast<std::uint8_t>(inValue) : kTitle;
}

bool CCDTextItem::IsBinaryPack(std::uint8_t inType)
{
    return inType == kGenre || inType == kTOCInfo1 || inType == kTOCInfo2 || inType == kSizeInfo;
}
