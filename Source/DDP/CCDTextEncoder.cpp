/*
 * Converts between the CD-Text items of a manager and a flat list of 18-byte packs, in both
 * directions. Encoding goes block by block and type by type: items are cut into payloads in
 * mPacks, size-information packs follow from the counts gathered on the way, and the CRCs come
 * last. These steps share the fill of the last pack, the next sequence number and the counts per
 * block, so an encoding starts with Reset. Decoding keeps no state in the object: it checks the
 * packs first, then rebuilds items from runs of equal type and block.
 */
#include "CCDTextEncoder.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "CCDTextItem.h"
#include "CDDPCDTextManager.h"
#include "CXStream.h"
#include "DDPStatus.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr std::size_t kTypeByte = 0;
constexpr std::size_t kTrackByte = 1;
constexpr std::size_t kSequenceByte = 2;
constexpr std::size_t kBlockByte = 3;
// The payload fills bytes 4 to 15, so the CRC at 16 covers the four header bytes and the payload:
// 4 + 12 = 16.
constexpr std::size_t kPayloadByte = 4;
constexpr std::size_t kCRCByte = 16;
// The position has four bits beside the block in one byte, so 15 stands for 15 or more.
constexpr std::size_t kMaxCharacterPos = 15;

// The order in which the types of one block are written: ascending, as
// libburn writes them and as plants' verifiers expect. Reading takes any order.
constexpr std::uint8_t kTypeOrder[] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8E};

// Entry n is byte n after eight shifts, which lets PackCRC take a whole byte per step. For n = 1,
// crc starts as 0x0100, seven shifts make it 0x8000, and the eighth gives 0x11021, stored as
// 0x1021.
constexpr std::array<std::uint16_t, 256> MakeCRCTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned crc = n << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
        // Bits shifted past bit 15 stay in the wider crc; the loop tests bit 15 alone, and this
        // cast drops the rest.
        table[n] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCRCTable = MakeCRCTable();

// Bits 4 to 6 hold the block, the low four the character position: 0x2F is block 2, position 15.
// Bit 7 is masked off here, so CheckPacks refuses it separately.
std::uint8_t BlockOf(const CCDTextEncoder::Pack& inPack)
{
    return static_cast<std::uint8_t>((inPack[kBlockByte] >> 4) & 7);
}

// Types 0x8A to 0x8D count as texts too, since IsBinaryPack names just 0x87, 0x88, 0x89 and 0x8F.
bool IsTextType(std::uint8_t inType)
{
    return !CCDTextItem::IsBinaryPack(inType);
}

} // namespace

// Needs 16 readable bytes. The stored CRC isn't read, so the same call serves writing and
// checking. Because of the complement a pack of nothing but zeros fails the check: its CRC is
// 0xFFFF, not 0.
std::uint16_t CCDTextEncoder::PackCRC(const std::uint8_t* inPack)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < kCRCByte; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCRCTable[((crc >> 8) ^ inPack[i]) & 0xFF]);
    return static_cast<std::uint16_t>(~crc);
}

void CCDTextEncoder::Reset()
{
    mPacks.clear();
    mSizeInfo = {};
    // A last pack that counts as full can't be run on from, so the first item opens a new one.
    mLastFill = kPayloadSize;
    mLastIndex = 0;
    mSequence = 0;
}

// A failed status and a lack of memory both go through Reset, so mPacks is left empty rather than
// half built.
OSStatus CCDTextEncoder::Encode(const CDDPCDTextManager& inManager)
{
    try {
        Reset();
        const OSStatus status = BuildPacks(inManager);
        if (status != kStatusNoErr) {
            Reset();
            return status;
        }
        // Has to wait until all packs are built, because later texts still fill the free end of a
        // pack already made.
        CalcCrcs();
        return kStatusNoErr;
    } catch (const std::bad_alloc&) {
        Reset();
        return kStatusMemFull;
    }
}

OSStatus CCDTextEncoder::Encode(const CDDPCDTextManager& inManager, CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    // Building is finished before the first write, so a failed encoding writes nothing. After a
    // write error the packs can still be read through Packs().
    const OSStatus status = Encode(inManager);
    if (status != kStatusNoErr)
        return status;
    try {
        for (const Pack& pack : mPacks)
            inStream->WriteBlock(pack.data(), static_cast<std::int64_t>(pack.size()));
        return kStatusNoErr;
    } catch (const LException& error) {
        return error.GetErrorCode();
    }
}

// The size information has to wait for the last block, since each block's record lists the last
// sequence numbers and languages of all eight.
OSStatus CCDTextEncoder::BuildPacks(const CDDPCDTextManager& inManager)
{
    for (std::uint8_t block = 0; block < CCDTextItem::kBlockCount; ++block) {
        // A negative language marks an unused block; items the manager may hold for it are not
        // written.
        if (inManager.GetCDTextLanguage(block) < 0)
            continue;
        // Numbering starts again at 0 in each block, and the first text must not run on in the
        // previous block's last pack.
        mSequence = 0;
        mLastFill = kPayloadSize;
        for (std::uint8_t type : kTypeOrder) {
            const OSStatus status = BuildPacks(inManager, block, type);
            if (status != kStatusNoErr)
                return status;
        }
    }
    BuildSizeInfoPacks(inManager);
    return kStatusNoErr;
}

// Counts before it writes, because filling gaps depends on the whole block. With 3 tracks and a
// title on track 2 alone, the disc and tracks 1 and 3 get empty texts; if the disc has a title,
// tracks 1 and 3 repeat that instead. Binary types get no empty filler.
OSStatus CCDTextEncoder::BuildPacks(const CDDPCDTextManager& inManager, std::uint8_t inBlock, std::uint8_t inType)
{
    const CCDTextItem* disc = inManager.GetCDTextItem(0, inBlock, inType);
    const std::uint32_t tracks = inManager.GetNumOfTracks();
    std::uint32_t withItem = 0;
    for (std::uint32_t track = 1; track <= tracks; ++track)
        withItem += inManager.GetCDTextItem(track, inBlock, inType) != nullptr ? 1 : 0;

    // Every text of a type is written for the disc and for every track once any
    // has one, so that each text lands on its own track when it is read back.
    const CCDTextItem emptyText(inType, inBlock, std::string_view());
    if (disc != nullptr) {
        if (const OSStatus status = EncodeCdTextItem(0, inBlock, *disc); status != kStatusNoErr)
            return status;
    } else if (withItem != 0 && IsTextType(inType)) {
        if (const OSStatus status = EncodeCdTextItem(0, inBlock, emptyText); status != kStatusNoErr)
            return status;
    }
    // An item found on the disc alone is written once and not repeated for the tracks.
    if (withItem == 0)
        return kStatusNoErr;

    const std::uint32_t first = inManager.GetFirstTrackNo();
    for (std::uint32_t track = 1; track <= tracks; ++track) {
        const CCDTextItem* item = inManager.GetCDTextItem(track, inBlock, inType);
        // A track without its own text repeats the disc's, except for the
        // code, where the disc's UPC/EAN is no ISRC of the track.
        if (item == nullptr && disc != nullptr && inType != CCDTextItem::kCode)
            item = disc;
        if (item == nullptr && IsTextType(inType))
            item = &emptyText;
        if (item == nullptr)
            continue;
        // The manager counts tracks from 1, while packs carry the disc's own numbers: with first =
        // 5, track 2 is written as 6. A first number of 0 means that none is set.
        const std::uint32_t number = first != 0 ? track + first - 1 : track;
        if (const OSStatus status = EncodeCdTextItem(number, inBlock, *item); status != kStatusNoErr)
            return status;
    }
    return kStatusNoErr;
}

// Opens a zeroed pack and leaves its place in mLastIndex; the caller then copies the payload and
// updates mLastFill. Texts may use the numbers 0 to 252, which keeps 253 to 255 free for the size
// information.
OSStatus CCDTextEncoder::NewPack(std::uint8_t inType, std::uint32_t inTrack, std::uint8_t inBlock,
                                 std::size_t inCharacterPos)
{
    if (mSequence >= kMaxTextPacksPerBlock)
        return kStatusCDTextTooManyPacks;
    Pack pack{};
    pack[kTypeByte] = inType;
    pack[kTrackByte] = static_cast<std::uint8_t>(inTrack);
    pack[kSequenceByte] = static_cast<std::uint8_t>(mSequence);
    // Block 1 with character position 24 gives 0x1F, as the position is capped at 15 and can't
    // spill into the block bits.
    pack[kBlockByte] =
        static_cast<std::uint8_t>(((inBlock & 7) << 4) | std::min<std::size_t>(inCharacterPos, kMaxCharacterPos));
    // Packs stay grouped by block, in the order they are made.
    const auto at = std::find_if(mPacks.begin(), mPacks.end(), [&](const Pack& other) { return BlockOf(other) > inBlock; });
    // Taken before the insertion, which invalidates the iterator; an index also survives the
    // vector moving its storage.
    mLastIndex = static_cast<std::size_t>(at - mPacks.begin());
    mPacks.insert(at, pack);
    SizeInfo& info = mSizeInfo[inBlock];
    ++info.packCounts[inType - CCDTextItem::kFirstPackType];
    info.used[inBlock] = true;
    // Each record lists the last sequence numbers of all blocks, so the number goes into all eight
    // copies.
    for (SizeInfo& record : mSizeInfo)
        record.lastSequence[inBlock] = std::max(record.lastSequence[inBlock], static_cast<std::uint8_t>(mSequence));
    ++mSequence;
    mLastFill = 0;
    return kStatusNoErr;
}

// Genre, TOC info 2 and size items start a pack of their own. Other items close up to the one
// before, so a pack can hold texts of several tracks; its track byte names the text at its first
// payload byte.
OSStatus CCDTextEncoder::EncodeCdTextItem(std::uint32_t inTrack, std::uint8_t inBlock, const CCDTextItem& inItem)
{
    const std::uint8_t type = inItem.packType();
    const std::uint8_t* bytes = inItem.data();
    const std::size_t length = inItem.dataLen();

    if (type == CCDTextItem::kGenre || type == CCDTextItem::kTOCInfo2 || type == CCDTextItem::kSizeInfo) {
        for (std::size_t chunk = 0, placed = 0; placed < length; ++chunk, placed += kPayloadSize) {
            std::size_t characterPos = 0;
            // Outside genre, the track byte of these types carries the number of the pack within
            // its item, from 0.
            std::uint32_t track = static_cast<std::uint32_t>(chunk);
            if (type == CCDTextItem::kGenre) {
                track = 0;
                // Two bytes stand before the genre's text, as Decode also assumes, so the second
                // pack starts after 12 - 2 = 10 characters. The third would start after 22, which
                // is over the limit.
                characterPos = chunk == 0 ? 0 : (chunk == 1 ? 10 : kMaxCharacterPos);
            }
            if (const OSStatus status = NewPack(type, track, inBlock, characterPos); status != kStatusNoErr)
                return status;
            // A short last chunk needs no padding step, as NewPack has already zeroed the payload.
            const std::size_t take = std::min(kPayloadSize, length - placed);
            std::copy_n(bytes + placed, take, mPacks[mLastIndex].begin() + kPayloadByte);
        }
        mLastFill = kPayloadSize;
        return kStatusNoErr;
    }

    // Texts (and the table of contents, whose character position stays 0)
    // run on from the last pack when it has the same type and block and room.
    const bool counted = type != CCDTextItem::kTOCInfo1;
    // A text of 15 bytes with its zero puts 12 in one pack at position 0 and 3 in a second at
    // position 12, leaving mLastFill at 3. A next text of 5 bytes fills payload bytes 3 to 7
    // there; placed then equals length and the loop makes no pack.
    std::size_t placed = 0;
    // The test for an empty list comes first because mLastIndex points at a pack only after
    // NewPack has made one.
    if (!mPacks.empty() && mLastFill < kPayloadSize && mPacks[mLastIndex][kTypeByte] == type &&
        BlockOf(mPacks[mLastIndex]) == inBlock) {
        const std::size_t take = std::min(kPayloadSize - mLastFill, length);
        std::copy_n(bytes, take, mPacks[mLastIndex].begin() + kPayloadByte + mLastFill);
        mLastFill += take;
        placed = take;
    }
    while (placed < length) {
        if (const OSStatus status = NewPack(type, inTrack, inBlock, counted ? placed : 0); status != kStatusNoErr)
            return status;
        const std::size_t take = std::min(kPayloadSize, length - placed);
        std::copy_n(bytes + placed, take, mPacks[mLastIndex].begin() + kPayloadByte);
        mLastFill = take;
        placed += take;
    }
    return kStatusNoErr;
}

// Must run once per encoding, after the last text, because it raises the counts in mSizeInfo by
// the size packs themselves.
void CCDTextEncoder::BuildSizeInfoPacks(const CDDPCDTextManager& inManager)
{
    if (mPacks.empty())
        return;
    const std::uint32_t first = inManager.GetFirstTrackNo() != 0 ? inManager.GetFirstTrackNo() : 1;
    // Ten tracks from 5 end at 14. Without tracks, last equals first instead of falling one below
    // it.
    const std::uint32_t last = first + inManager.GetNumOfTracks() - (inManager.GetNumOfTracks() != 0 ? 1 : 0);
    std::array<std::array<std::uint8_t, kSizeInfoSize>, 8> records{};
    std::array<bool, 8> used{};
    // NewPack marks only a block's entry in its own record, so the flags are collected from the
    // diagonal.
    for (std::uint8_t block = 0; block < CCDTextItem::kBlockCount; ++block)
        used[block] = mSizeInfo[block].used[block];
    for (std::uint8_t block = 0; block < CCDTextItem::kBlockCount; ++block) {
        SizeInfo& info = mSizeInfo[block];
        // A block whose texts end at sequence number 20 ends at 23 once its three size packs are
        // counted. Unused blocks stay at 0.
        for (std::uint8_t other = 0; other < CCDTextItem::kBlockCount; ++other)
            if (used[other])
                info.lastSequence[other] = static_cast<std::uint8_t>(info.lastSequence[other] + kSizeInfoPacks);
        info.packCounts[CCDTextItem::kSizeInfo - CCDTextItem::kFirstPackType] =
            static_cast<std::uint8_t>(info.packCounts[CCDTextItem::kSizeInfo - CCDTextItem::kFirstPackType] + kSizeInfoPacks);
        auto& record = records[block];
        record[0] = 0; // ISO-8859-1
        record[1] = static_cast<std::uint8_t>(first);
        record[2] = static_cast<std::uint8_t>(last);
        record[3] = 0;
        // The 16 counts start at byte 4, the last sequence numbers at 20 and the languages at 28,
        // which fills the record exactly: 4 + 16 + 8 + 8 = 36.
        std::copy(info.packCounts.begin(), info.packCounts.end(), record.begin() + 4);
        for (std::uint8_t other = 0; other < CCDTextItem::kBlockCount; ++other) {
            record[20 + other] = used[other] ? info.lastSequence[other] : 0;
            record[28 + other] = used[other] ? static_cast<std::uint8_t>(inManager.GetCDTextLanguage(other)) : 0;
        }
    }
    for (std::uint8_t block = 0; block < CCDTextItem::kBlockCount; ++block) {
        if (!used[block])
            continue;
        // Goes on from the block's texts: a last number of 23 already includes the size packs, so
        // the first of them gets 23 - 2 = 21.
        mSequence = static_cast<std::uint32_t>(records[block][20 + block] - 2);
        const CCDTextItem item(CCDTextItem::kSizeInfo, block, records[block].data(), records[block].size());
        // The size packs take sequence numbers 253 to 255 at most; they never
        // hit the limit of the text packs.
        for (std::size_t chunk = 0; chunk < kSizeInfoPacks; ++chunk) {
            Pack pack{};
            pack[kTypeByte] = CCDTextItem::kSizeInfo;
            pack[kTrackByte] = static_cast<std::uint8_t>(chunk);
            pack[kSequenceByte] = static_cast<std::uint8_t>(mSequence++);
            pack[kBlockByte] = static_cast<std::uint8_t>(block << 4);
            std::copy_n(item.data() + chunk * kPayloadSize, kPayloadSize, pack.begin() + kPayloadByte);
            // Inserting before the first pack of a higher block puts each size pack behind the
            // block's texts and behind the size packs already placed.
            const auto at =
                std::find_if(mPacks.begin(), mPacks.end(), [&](const Pack& other) { return BlockOf(other) > block; });
            mPacks.insert(at, pack);
        }
    }
}

void CCDTextEncoder::CalcCrcs()
{
    for (Pack& pack : mPacks) {
        const std::uint16_t crc = PackCRC(pack.data());
        pack[kCRCByte] = static_cast<std::uint8_t>(crc >> 8);
        pack[kCRCByte + 1] = static_cast<std::uint8_t>(crc);
    }
}

OSStatus CCDTextEncoder::Decode(CDDPCDTextManager& ioManager, CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    // Eight blocks of 256 packs at most; anything longer is refused unread.
    constexpr std::int64_t kMaxPacks = 8 * 256;
    try {
        // The limit is 2048 packs of 18 bytes, or 36864 bytes.
        if (inStream->GetLength() > kMaxPacks * static_cast<std::int64_t>(kPackSize))
            return kStatusCDTextTooManyPacks;
        OSStatus status = inStream->SetMarker(0, CXStream::kFromStart);
        if (status != kStatusNoErr)
            return status;
        std::vector<Pack> packs;
        for (;;) {
            Pack pack{};
            std::int64_t count = kPackSize;
            // The loop relies on count coming back as the number of bytes read; fewer than 18 ends
            // it.
            inStream->GetBytes(pack.data(), count);
            if (count < static_cast<std::int64_t>(kPackSize))
                break;
            packs.push_back(pack);
            // Counted again while reading, so the bound does not rest on the reported length
            // alone.
            if (static_cast<std::int64_t>(packs.size()) > kMaxPacks)
                return kStatusCDTextTooManyPacks;
        }
        if (packs.empty())
            return kStatusAssertion;
        return Decode(packs.data(), packs.size(), ioManager);
    } catch (const LException& error) {
        return error.GetErrorCode();
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

namespace {

// Checks every pack before anything is decoded; finds the first and last
// track numbers of the size information (when there is one).
OSStatus CheckPacks(const CCDTextEncoder::Pack* inPacks, std::size_t inCount, std::uint32_t& outFirst,
                    std::uint32_t& outLast)
{
    std::array<std::size_t, 8> textPacks{};
    std::uint32_t highestTrack = 0;
    bool sizeInfo = false;
    for (std::size_t i = 0; i < inCount; ++i) {
        const CCDTextEncoder::Pack& pack = inPacks[i];
        const std::uint16_t crc = CCDTextEncoder::PackCRC(pack.data());
        if (pack[kCRCByte] != (crc >> 8) || pack[kCRCByte + 1] != (crc & 0xFF))
            return kStatusCDTextBadCRC;
        const std::uint8_t type = pack[kTypeByte];
        if (!CCDTextItem::IsTrackPack(type) || (pack[kBlockByte] & 0x80) != 0)
            return kStatusCDTextBadPack;
        // Size packs don't count towards the 253. The first one with track byte 0 supplies the
        // range, from the payload bytes where BuildSizeInfoPacks puts first and last; later ones
        // are passed over.
        if (type == CCDTextItem::kSizeInfo) {
            if (pack[kTrackByte] == 0 && !sizeInfo) {
                sizeInfo = true;
                outFirst = pack[kPayloadByte + 1];
                outLast = pack[kPayloadByte + 2];
            }
            continue;
        }
        if (++textPacks[BlockOf(pack)] > CCDTextEncoder::kMaxTextPacksPerBlock)
            return kStatusCDTextTooManyPacks;
        if (IsTextType(type))
            highestTrack = std::max<std::uint32_t>(highestTrack, pack[kTrackByte]);
    }
    // Without a usable range the tracks run from 1 to the highest number on a text pack, and at
    // least to 1, so that the range is never empty.
    if (!sizeInfo || outFirst == 0 || outLast < outFirst) {
        outFirst = 1;
        outLast = std::max<std::uint32_t>(highestTrack, 1);
    }
    // outLast is not below outFirst here, so the unsigned difference can't wrap.
    if (outLast - outFirst + 1 > CDDPCDTextManager::kMaxTrack)
        return kStatusCDTextBadPack;
    return kStatusNoErr;
}

// Adds a decoded text to the manager, giving a track number of the packs its
// place in the manager (1 for the first track).
OSStatus AddText(CDDPCDTextManager& ioManager, std::uint32_t inTrack, std::uint32_t inFirst, std::uint32_t inLast,
                 const CCDTextEncoder::Pack& inPack, const std::string& inText)
{
    if (inTrack != 0 && (inTrack < inFirst || inTrack > inLast))
        return kStatusNoErr; // padding after the last text of a run
    // With inFirst = 5, pack track 7 becomes index 3. Tracks 1 and 2 are made first if they are
    // missing, because AddCDTextItem adds at most one track by itself.
    const std::uint32_t index = inTrack == 0 ? 0 : inTrack - inFirst + 1;
    for (std::uint32_t track = ioManager.GetNumOfTracks() + 1; track < index; ++track)
        if (const OSStatus status = ioManager.AddCDTrack(track); status != kStatusNoErr)
            return status;
    return ioManager.AddCDTextItem(index, CCDTextItem(inPack[kTypeByte], BlockOf(inPack), inText));
}

} // namespace

// Adds to what ioManager already holds, without clearing it. The pack checks come before any
// change, but an error met later, such as an item that is too long, leaves the items added so far.
OSStatus CCDTextEncoder::Decode(const Pack* inPacks, std::size_t inCount, CDDPCDTextManager& ioManager)
{
    if (inPacks == nullptr)
        return kStatusNilPointer;
    if (inCount == 0)
        return kStatusAssertion;
    try {
        std::uint32_t first = 1;
        std::uint32_t last = 1;
        if (const OSStatus status = CheckPacks(inPacks, inCount, first, last); status != kStatusNoErr)
            return status;

        const CCDTextItem* lastSizeInfo = nullptr;
        std::vector<CCDTextItem> sizeInfos;
        std::size_t i = 0;
        while (i < inCount) {
            const std::uint8_t type = inPacks[i][kTypeByte];
            const std::uint8_t block = BlockOf(inPacks[i]);
            // Texts may cross packs inside a run but not its end. Packs are taken in the order
            // given; their sequence numbers are not consulted.
            std::size_t end = i;
            while (end < inCount && inPacks[end][kTypeByte] == type && BlockOf(inPacks[end]) == block)
                ++end;

            if (IsTextType(type)) {
                std::string text;
                bool inText = false;
                std::uint32_t track = 0;
                for (std::size_t p = i; p < end; ++p) {
                    // The track byte names the text at the pack's first byte. For a text still
                    // open from the pack before, track already has the right number.
                    if (!inText)
                        track = inPacks[p][kTrackByte];
                    // Texts ended in this pack belong to tracks before the one
                    // the next pack names; zeros beyond are padding.
                    const std::uint32_t bound = p + 1 < end ? inPacks[p + 1][kTrackByte] : last + 1;
                    // Say a pack naming track 1 holds One, zero, Two, zero, Thre; the next names
                    // track 3 and holds e and zeros; last is 3. With bound 3, One goes to track 1
                    // and Two to track 2. Thre stays open and ends as Three on track 3, where
                    // bound is 4. The next zero finds track at 4 and is dropped as padding.
                    for (std::size_t b = kPayloadByte; b < kPayloadByte + kPayloadSize; ++b) {
                        const std::uint8_t byte = inPacks[p][b];
                        if (byte == 0) {
                            // The second condition lets a disc text through when the next pack
                            // names track 0 as well.
                            if (track < bound || (track == 0 && bound == 0))
                                if (const OSStatus status = AddText(ioManager, track, first, last, inPacks[p], text);
                                    status != kStatusNoErr)
                                    return status;
                            text.clear();
                            inText = false;
                            ++track;
                            continue;
                        }
                        // One byte is reserved for the closing zero, so a text can reach 3071
                        // bytes.
                        if (text.size() + 1 >= kMaxItemBytes)
                            return kStatusCDTextItemTooLong;
                        text.push_back(static_cast<char>(byte));
                        inText = true;
                    }
                }
                // A run may end without a zero; the text left open is added all the same.
                if (inText)
                    if (const OSStatus status = AddText(ioManager, track, first, last, inPacks[end - 1], text);
                        status != kStatusNoErr)
                        return status;
            } else {
                std::vector<std::uint8_t> bytes;
                for (std::size_t p = i; p < end; ++p) {
                    // The limit of 3072 bytes equals 256 packs of 12.
                    if (bytes.size() + kPayloadSize > kMaxItemBytes)
                        return kStatusCDTextItemTooLong;
                    bytes.insert(bytes.end(), inPacks[p].begin() + kPayloadByte,
                                 inPacks[p].begin() + kPayloadByte + kPayloadSize);
                }
                if (type == CCDTextItem::kGenre && bytes.size() > 2) {
                    // The search skips the first two bytes, which may be zero themselves. Padding
                    // goes but the closing zero stays: two bytes, Rock and its zero keep 7 of 12.
                    const auto zero = std::find(bytes.begin() + 2, bytes.end(), 0);
                    bytes.erase(zero == bytes.end() ? zero : zero + 1, bytes.end());
                }
                const CCDTextItem item(type, block, bytes.data(), bytes.size());
                if (type == CCDTextItem::kSizeInfo)
                    sizeInfos.push_back(item);
                // Binary items go to the disc, whatever track byte their packs carry.
                if (const OSStatus status = ioManager.AddCDTextItem(0, item); status != kStatusNoErr)
                    return status;
            }
            i = end;
        }

        // The pointer is taken only now that sizeInfos has stopped growing, as push_back could
        // move the items. The last one of at least 36 bytes wins.
        for (const CCDTextItem& item : sizeInfos)
            if (item.dataLen() >= kSizeInfoSize)
                lastSizeInfo = &item;
        // Without such an item the manager's languages stay as they were; with one, all eight are
        // set.
        if (lastSizeInfo != nullptr) {
            for (std::uint8_t block = 0; block < CCDTextItem::kBlockCount; ++block) {
                const int code = lastSizeInfo->data()[28 + block];
                ioManager.SetCDTextLanguage(block, code == 0 ? CCDTextContainer::kUnusedLanguage : code);
            }
        }
        // For a first track of 1 the manager's number is left alone; the encoder numbers from 1
        // when it is 0.
        if (first != 1)
            ioManager.SetFirstTrackNo(first);
        return kStatusNoErr;
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}
