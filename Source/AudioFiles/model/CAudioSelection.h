#pragma once
// The selected frame range and channel of an audio file. Shared by the views of
// a document, the editor, players, the processing engine and the clipboard;
// stored in undo data and project files through its 10-byte stream layout.

#include <cstdint>

#include "CReferenceable.h"
#include "CStreamUser.h"

class CAudioRegion;
class CXStream;

// Refusals of the selection setters (the selection stays as it was).
constexpr OSStatus kSelectionStartAfterEnd = 1;   // SetAudioSelection, SetAudioFrame
constexpr OSStatus kSelectionStartRefused = 2;    // SetStart after the end
constexpr OSStatus kSelectionEndRefused = 3;      // SetEnd before the start
constexpr OSStatus kSelectionChannelRefused = 4;  // channel code above 2

// Channel codes of a selection, a marker and a region.
constexpr std::uint16_t kChannelLeft = 0;
constexpr std::uint16_t kChannelRight = 1;
constexpr std::uint16_t kChannelBoth = 2;

class CAudioSelection : public CStreamUser, public CReferenceable {
public:
    static constexpr std::uint32_t kStoredSize = 10;

    CAudioSelection();
    // A channel code above 2 becomes 2 and an end before the start becomes the
    // start; never fails.
    CAudioSelection(std::uint16_t inChannel, std::uint32_t inStart, std::uint32_t inEnd);
    explicit CAudioSelection(const CAudioRegion& inRegion);
    CAudioSelection(const CAudioSelection& inOther);
    CAudioSelection& operator=(const CAudioSelection& inOther);
    ~CAudioSelection() override = default;

    bool operator==(const CAudioSelection& inOther) const;

    // 0 set, kSelectionStartAfterEnd, kSelectionChannelRefused. With the swap
    // flag a start after the end is exchanged with it instead of refused.
    OSStatus SetAudioSelection(std::uint32_t inStart, std::uint32_t inEnd, std::uint16_t inChannel,
                               std::uint8_t inSwap = 0);
    OSStatus SetAudioSelection(const CAudioSelection& inOther, std::uint8_t inSwap = 0);
    OSStatus SetAudioFrame(std::uint32_t inStart, std::uint32_t inEnd, std::uint8_t inSwap = 0);
    OSStatus SetChannel(std::uint16_t inChannel);
    OSStatus SetStart(std::uint32_t inStart);
    OSStatus SetEnd(std::uint32_t inEnd);
    // Moves both bounds by a signed offset; a bound that would fall to 0 or
    // below becomes 0.
    OSStatus MoveByOffset(std::int32_t inOffset);

    std::uint16_t GetChannel() const { return mChannel; }
    std::uint32_t GetStart() const { return mStart; }
    std::uint32_t GetEnd() const { return mEnd; }
    std::uint32_t GetSelectionLength() const { return mEnd - mStart; }
    bool IsEmpty() const { return mStart == mEnd; }

    OSStatus ReadFromStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;
    OSStatus WriteToStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;

private:
    std::uint16_t mChannel = kChannelBoth;
    std::uint32_t mStart = 0;
    std::uint32_t mEnd = 0;
};
