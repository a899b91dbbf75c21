#pragma once
// CCDTextEncoder: turns the CD-Text of a DDP CD-Text manager into the 18-byte
// packs of an audio CD's lead-in (and of the CD-Text file of a DDP image) and
// back. A pack: type, track number, sequence number, block and character
// position, 12 bytes of payload and a CRC-16 (polynomial 0x1021, initial value
// 0, stored complemented, high byte first). Each language block ends with
// three size-information packs. Texts are ISO-8859-1.
//
// The decoder checks every pack (CRC, type, block, the pack count of a block)
// before it adds anything, gives each text to the track its pack names, and
// bounds every item it collects.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MacTypes.h"

class CDDPCDTextManager;
class CCDTextItem;
class CXStream;

class CCDTextEncoder {
public:
    static constexpr std::size_t kPackSize = 18;
    static constexpr std::size_t kPayloadSize = 12;
    static constexpr std::size_t kSizeInfoSize = 36;
    // Packs of one block besides its three size-information packs (sequence
    // numbers run from 0 to 255).
    static constexpr std::size_t kMaxTextPacksPerBlock = 253;
    static constexpr std::size_t kSizeInfoPacks = 3;
    // The longest single item the decoder collects (a text with its zero, or
    // the payload of a binary run).
    static constexpr std::size_t kMaxItemBytes = 3072;

    using Pack = std::array<std::uint8_t, kPackSize>;

    CCDTextEncoder() = default;
    virtual ~CCDTextEncoder() = default;

    // Builds the packs of the manager with their CRCs; kStatusCDTextTooManyPacks
    // when a block needs more than 253 packs.
    virtual OSStatus Encode(const CDDPCDTextManager& inManager);
    // Encode, then writes every pack to the stream ('nilP' without one).
    virtual OSStatus Encode(const CDDPCDTextManager& inManager, CXStream* inStream);
    const std::vector<Pack>& Packs() const { return mPacks; }

    // Reads the stream from its start in whole packs (a short tail is
    // ignored; none at all is 'asrt') and decodes them into the manager.
    static OSStatus Decode(CDDPCDTextManager& ioManager, CXStream* inStream);
    // Checks every pack, then adds its items to the manager.
    static OSStatus Decode(const Pack* inPacks, std::size_t inCount, CDDPCDTextManager& ioManager);

    // The complemented CRC of bytes 0 to 15 of a pack.
    static std::uint16_t PackCRC(const std::uint8_t* inPack);

private:
    struct SizeInfo {
        std::array<std::uint8_t, 16> packCounts{};
        std::array<std::uint8_t, 8> lastSequence{};
        std::array<bool, 8> used{};
    };

    void Reset();
    OSStatus BuildPacks(const CDDPCDTextManager& inManager);
    OSStatus BuildPacks(const CDDPCDTextManager& inManager, std::uint8_t inBlock, std::uint8_t inType);
    OSStatus EncodeCdTextItem(std::uint32_t inTrack, std::uint8_t inBlock, const CCDTextItem& inItem);
    OSStatus NewPack(std::uint8_t inType, std::uint32_t inTrack, std::uint8_t inBlock, std::size_t inCharacterPos);
    void BuildSizeInfoPacks(const CDDPCDTextManager& inManager);
    void CalcCrcs();

    std::vector<Pack> mPacks;
    std::array<SizeInfo, 8> mSizeInfo{};
    std::size_t mLastFill = kPayloadSize; // bytes used of the last pack's payload
    std::size_t mLastIndex = 0;           // where the last pack made sits in mPacks
    std::uint32_t mSequence = 0;          // the next sequence number of the block being built
};
