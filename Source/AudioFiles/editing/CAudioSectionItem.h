#pragma once
// CAudioSectionItem: one section of an edit list: a run of sample bytes in
// some file (the edited file's disk file or a temporary edit file), placed at
// a logical byte position of the edited sample data. The section holds one
// reference on its file, so that an edit file lives as long as a section of
// a live edit list or of an undo action points into it. Used by
// CMultiAudioFileManager and the editable physical file.
//
// Positions and lengths are 64-bit byte counts.

#include <cstdint>

class CFile;

class CAudioSectionItem {
public:
    CAudioSectionItem() = default;
    CAudioSectionItem(CFile* inFile, std::uint64_t inFrom, std::uint64_t inHowManyBytes, std::uint64_t inOffset);
    explicit CAudioSectionItem(const CAudioSectionItem* inOther);
    CAudioSectionItem(const CAudioSectionItem& inOther);
    CAudioSectionItem& operator=(const CAudioSectionItem& inOther);
    virtual ~CAudioSectionItem();

    // Drops the reference on the file held, stores the values and takes a
    // reference on the new file.
    void SetAudioSectionItem(CFile* inFile, std::uint64_t inFrom, std::uint64_t inHowManyBytes,
                             std::uint64_t inOffset);

    CFile* GetFile() const { return mFile; }
    std::uint64_t GetFrom() const { return mFrom; }
    std::uint64_t GetHowManyBytes() const { return mHowManyBytes; }
    std::uint64_t GetOffset() const { return mOffset; }
    // The logical position after the section's last byte.
    std::uint64_t GetEnd() const { return mFrom + mHowManyBytes; }
    void SetFrom(std::uint64_t inFrom) { mFrom = inFrom; }
    void SetHowManyBytes(std::uint64_t inBytes) { mHowManyBytes = inBytes; }
    void SetOffset(std::uint64_t inOffset) { mOffset = inOffset; }

    bool operator==(const CAudioSectionItem& inOther) const
    {
        return mFile == inOther.mFile && mFrom == inOther.mFrom && mHowManyBytes == inOther.mHowManyBytes &&
               mOffset == inOther.mOffset;
    }

private:
    CFile* mFile = nullptr;
    std::uint64_t mFrom = 0;
    std::uint64_t mHowManyBytes = 0;
    std::uint64_t mOffset = 0;
};
