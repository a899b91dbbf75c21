/*
 * Keeps CD-Text items in one sorted vector, beside a table of language codes by block. Add keeps
 * both the order and the uniqueness by removing the old item before it looks for the new one's
 * place. The language table is independent of the items: removing a block's items leaves its code
 * as it was.
 */
#include "CCDTextContainer.h"

#include <algorithm>

#include "StatusCodes.h"

namespace {

bool SortsBefore(const CCDTextItem& inA, std::uint8_t inBlock, std::uint8_t inType)
{
    return inA.blockNr() < inBlock || (inA.blockNr() == inBlock && inA.packType() <= inType);
}

} // namespace

OSStatus CCDTextContainer::Add(const CCDTextItem& inItem)
{
    Remove(inItem.packType(), inItem.blockNr());
    // Finds the first item that belongs after the new one: with types 128 and 130 in block 0, a
    // new 129 goes in front of 130.
    const auto at = std::find_if(mItems.begin(), mItems.end(), [&](const CCDTextItem& item) {
        return !SortsBefore(item, inItem.blockNr(), inItem.packType());
    });
    mItems.insert(at, inItem);
    return kStatusNoErr;
}

void CCDTextContainer::Remove(std::uint8_t inType, std::uint8_t inBlock)
{
    std::erase_if(mItems, [&](const CCDTextItem& item) { return item.packType() == inType && item.blockNr() == inBlock; });
}

bool CCDTextContainer::ExistBlock(std::uint8_t inBlock) const
{
    return std::any_of(mItems.begin(), mItems.end(), [&](const CCDTextItem& item) { return item.blockNr() == inBlock; });
}

const CCDTextItem* CCDTextContainer::GetPack(std::uint8_t inBlock, std::uint8_t inType) const
{
    // The pointer returned leads into mItems, so it is good only until the next Add or removal.
    for (const CCDTextItem& item : mItems)
        if (item.blockNr() == inBlock && item.packType() == inType)
            return &item;
    return nullptr;
}

void CCDTextContainer::SetDefaultLanguageMapping()
{
    mLanguages.fill(kUnusedLanguage);
    mLanguages[0] = kEnglish;
}

OSStatus CCDTextContainer::SetLanguage(std::uint8_t inBlock, int inCode)
{
    if (inBlock >= CCDTextItem::kBlockCount || inCode < kUnusedLanguage || inCode > 255)
        return kStatusAssertion;
    mLanguages[inBlock] = static_cast<std::int16_t>(inCode);
    return kStatusNoErr;
}

int CCDTextContainer::GetLanguage(std::uint8_t inBlock) const
{
    return inBlock < CCDTextItem::kBlockCount ? mLanguages[inBlock] : kUnusedLanguage;
}
