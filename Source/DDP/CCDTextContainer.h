#pragma once
// CCDTextContainer: the CD-Text items of the disc or of one track, sorted by
// block, then by pack type (one item per type and block), and the language
// code of each of the eight blocks (block 0 English, 9; the others unused, -1).

#include <array>
#include <cstdint>
#include <vector>

#include "CCDTextItem.h"
#include "MacTypes.h"

class CCDTextContainer {
public:
    static constexpr std::int16_t kUnusedLanguage = -1;
    static constexpr std::int16_t kEnglish = 0x09;

    CCDTextContainer() { SetDefaultLanguageMapping(); }

    // Replaces an item of the same type and block.
    OSStatus Add(const CCDTextItem& inItem);
    void Remove(std::uint8_t inType, std::uint8_t inBlock);
    void RemoveAll() { mItems.clear(); }
    bool ExistBlock(std::uint8_t inBlock) const;
    const CCDTextItem* GetPack(std::uint8_t inBlock, std::uint8_t inType) const;
    std::size_t GetCount() const { return mItems.size(); }
    const std::vector<CCDTextItem>& Items() const { return mItems; }

    void SetDefaultLanguageMapping();
    // 'asrt' for a block above 7 or a code outside -1 to 255.
    OSStatus SetLanguage(std::uint8_t inBlock, int inCode);
    // -1 for a block above 7.
    int GetLanguage(std::uint8_t inBlock) const;

private:
    std::vector<CCDTextItem> mItems;
    std::array<std::int16_t, CCDTextItem::kBlockCount> mLanguages{};
};
