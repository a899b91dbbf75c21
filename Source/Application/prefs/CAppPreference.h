#pragma once
// CAppPreference: one preference group, stored as one chunk of the
// preferences file: the chunk header, the group's float version, then its
// fixed-size record. The record is kept in file order (big-endian) the whole
// time, so saving writes it byte for byte and the typed accessors below do
// the byte order; a group collects its values from the subsystems that own
// them and broadcasts them back.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CManager.h"
#include "MacTypes.h"

class CPreferencesFile;
class CXStream;

class CAppPreference : public CManager {
public:
    CAppPreference(OSType inChunkID, float inVersion, std::uint32_t inRecordSize);
    ~CAppPreference() override = default;

    OSType GetChunkID() const { return mChunkID; }
    float GetVersion() const { return mVersion; }
    std::uint32_t GetRecordSize() const { return static_cast<std::uint32_t>(mRecord.size()); }
    const std::uint8_t* GetData() const { return mRecord.data(); }

    // The base answers 2394 for the three exchanges with the subsystems.
    virtual OSStatus CollectData();
    virtual OSStatus BroadcastData();
    virtual OSStatus CollectDataToBroadcast();
    // Writes ID, length (4 + record), version and record at the stream's
    // marker.
    virtual OSStatus SaveDataToFile(CXStream* inFile);
    // Finds the chunk from the start and reads the record (see ReadRecord).
    virtual OSStatus LoadDataFromFile(CXStream* inFile);

    // Big-endian fields of the record. An access outside the record does
    // nothing (reads answer 0).
    std::uint8_t Get8(std::uint32_t inOffset) const;
    std::uint16_t Get16(std::uint32_t inOffset) const;
    std::uint32_t Get32(std::uint32_t inOffset) const;
    void Set8(std::uint32_t inOffset, std::uint8_t inValue);
    void Set16(std::uint32_t inOffset, std::uint16_t inValue);
    void Set32(std::uint32_t inOffset, std::uint32_t inValue);
    // A UTF-8 text in [inOffset, inOffset + inSize): zero-terminated inside
    // the field, cut at a character boundary when too long.
    std::string GetText(std::uint32_t inOffset, std::uint32_t inSize) const;
    void SetText(std::uint32_t inOffset, std::uint32_t inSize, const std::string& inText);
    // A length-prefixed text in a field of inSize bytes (so at most
    // inSize - 1 bytes of text), cut at a character boundary when too long;
    // the rest of the field is zero.
    std::string GetLengthText(std::uint32_t inOffset, std::uint32_t inSize) const;
    void SetLengthText(std::uint32_t inOffset, std::uint32_t inSize, std::string_view inText);
    // A folder field of the stored layout (16-bit volume, 32-bit folder ID,
    // 64-byte length-byte name): on this system only the name is kept there;
    // the folder's whole path lives in a text field of the reserved tail.
    void SetFolderName(std::uint32_t inOffset, const std::string& inPath);

    // A record field that a command sets: its 32-bit value stored truncated
    // to the field's 1, 2 or 4 bytes.
    struct CommandField {
        std::int32_t command;
        std::uint32_t offset;
        std::uint8_t size;
    };

protected:
    // Stores the value of a command of the table; false when the table does
    // not hold the command. A null value changes nothing and answers
    // inNullAnswer in outStatus, a stored one 0.
    bool StoreCommandValue(std::span<const CommandField> inFields, std::int32_t inMessage, const void* inParam,
                           OSStatus inNullAnswer, OSStatus& outStatus);

    // Reads the group's chunk: the version (above inMaxVersion: 'asrt'),
    // then the bytes of the record that the stored version's layout holds
    // (ioLayoutBytes: in the whole record; the group may shorten it for an
    // older version through LayoutBytesFor). A chunk whose length does not
    // hold those bytes is refused with 'asrt' and leaves the record as it
    // was.
    OSStatus ReadRecord(CXStream* inFile, float inMaxVersion, float& outStoredVersion);
    virtual std::uint32_t LayoutBytesFor(float inStoredVersion) const;

    std::vector<std::uint8_t> mRecord;

private:
    OSType mChunkID;
    float mVersion;
};
