#pragma once
// CBatchProcessorItem: one entry of the batch list, a range of one audio file
// that is open in an editor document. It keeps a reference on that
// document's file owner (the editor's player), from which it learns the
// file's length after edits. An item made without a selection covers the
// whole file and follows its length; one made from a selection keeps its
// range, clamped into the file.

#include <cstdint>

#include "CAudioTrackItem.h"

class CAudioSelection;

class CBatchProcessorItem : public CAudioTrackItem {
public:
    static constexpr std::int32_t kChannelLeft = 0;
    static constexpr std::int32_t kChannelRight = 1;
    static constexpr std::int32_t kChannelBoth = 2;

    CBatchProcessorItem() = default;
    ~CBatchProcessorItem() override;

    using CAudioTrackItem::Initialize;
    // Opens the file, takes the owner and sets the range: the selection's, or
    // the whole file on both channels when inSelection is null. 'nilP' for a
    // missing file reference or a file that could not be opened.
    virtual OSStatus Initialize(const FSRef* inFile, const CAudioSelection* inSelection, CAudioFilePlayer* inOwner,
                                std::uint32_t inSlots, std::uint32_t inBufferFrames);

    bool IsUsingAllTheFile() const { return mUseAllTheFile != 0; }
    void SetUseAllTheFile(std::uint8_t inAll) { mUseAllTheFile = inAll; }
    CAudioFilePlayer* GetFileOwner() const { return mFileOwner; }
    // Releases the previous owner and takes a reference on the new one.
    void SetFileOwner(CAudioFilePlayer* inOwner);
    std::int32_t GetChannelCode() const { return mChannelCode; }
    // Brings the range back inside the owner's file ('nilP' without owner).
    virtual OSStatus ResyncWFileOwner();

private:
    std::uint8_t mUseAllTheFile = 1;
    CAudioFilePlayer* mFileOwner = nullptr;
    std::int32_t mChannelCode = kChannelBoth;
};
