/*
 * Fills, copies and clears an edit-list section together with its file reference. The constructors
 * and the assignment hand their values to SetAudioSectionItem, where the reference is taken, and
 * the destructor gives the last one back. AddRef and Release both get the section's own address,
 * so a copy must hold a reference of its own.
 */
#include "CAudioSectionItem.h"

#include "CFile.h"

CAudioSectionItem::CAudioSectionItem(CFile* inFile, std::uint64_t inFrom, std::uint64_t inHowManyBytes,
                                     std::uint64_t inOffset)
{
    SetAudioSectionItem(inFile, inFrom, inHowManyBytes, inOffset);
}

CAudioSectionItem::CAudioSectionItem(const CAudioSectionItem* inOther)
{
    // A null source leaves the section empty, with the defaults of the fields.
    if (inOther != nullptr)
        SetAudioSectionItem(inOther->mFile, inOther->mFrom, inOther->mHowManyBytes, inOther->mOffset);
}

CAudioSectionItem::CAudioSectionItem(const CAudioSectionItem& inOther)
{
    SetAudioSectionItem(inOther.mFile, inOther.mFrom, inOther.mHowManyBytes, inOther.mOffset);
}

CAudioSectionItem& CAudioSectionItem::operator=(const CAudioSectionItem& inOther)
{
    if (this != &inOther)
        SetAudioSectionItem(inOther.mFile, inOther.mFrom, inOther.mHowManyBytes, inOther.mOffset);
    return *this;
}

CAudioSectionItem::~CAudioSectionItem()
{
    if (mFile != nullptr)
        mFile->Release(this);
}

void CAudioSectionItem::SetAudioSectionItem(CFile* inFile, std::uint64_t inFrom, std::uint64_t inHowManyBytes,
                                            std::uint64_t inOffset)
{
    // Take the new reference first: the new file may be the one held.
    if (inFile != nullptr)
        inFile->AddRef(this);
    // Still null when a constructor calls this, so nothing is released then.
    if (mFile != nullptr)
        mFile->Release(this);
    mFile = inFile;
    mFrom = inFrom;
    mHowManyBytes = inHowManyBytes;
    mOffset = inOffset;
}
