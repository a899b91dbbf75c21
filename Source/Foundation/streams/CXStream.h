#pragma once
// CXStream: the reference-counted byte stream through which every stored
// format of the program passes (preferences, projects, undo data, overview
// caches, the application chunk, the records of the audio files). It fixes
// how values are laid out (always big-endian) and how chunks are written,
// measured, padded, skipped and found. A concrete stream (CFile) supplies the
// two primitive transfers PutBytes and GetBytes; the plain stream keeps only
// a marker and a length.
//
// Value widths: the stored "long" is 32 bits, so write std::int32_t or
// std::uint32_t for it; 64-bit values go through (unsigned) long long. The
// operators for long and unsigned long (64 bits on this platform) are
// deleted so that a stored 32-bit field is never written as 8 bytes by
// accident.
//
// Failures of the typed reads and writes are thrown as LException with the
// transfer's status; the chunk operations catch their own failures and
// answer them as 16-bit statuses.

#include <cstdint>
#include <string>

#include "CReferenceable.h"
#include "CXString.h"
#include "MacTypes.h"

class CXStream : public CReferenceable {
public:
    // Positioning modes.
    static constexpr std::uint16_t kMarkerStay = 0;
    static constexpr std::uint16_t kFromStart = 1;
    static constexpr std::uint16_t kFromEnd = 2;    // back from the end: length minus offset
    static constexpr std::uint16_t kFromMarker = 3;

    // The plain stream's answers for the primitives a concrete stream lacks.
    static constexpr OSStatus kStatusPutBytesMissing = -20;
    static constexpr OSStatus kStatusGetBytesMissing = -19;

    static constexpr std::size_t kChunkHeaderSize = 8;
    static constexpr std::int32_t kMaxCStringLength = 255;

    // A chunk header in host order once read: four-character ID and body length.
    struct ChunkHeader {
        std::uint32_t chunkID = 0;
        std::uint32_t chunkLength = 0;
    };

    CXStream() = default;
    ~CXStream() override = default;
    CXStream(const CXStream&) = delete;
    CXStream& operator=(const CXStream&) = delete;

    // ---- Positioning --------------------------------------------------------
    // Moves the marker; the plain stream clamps it to [0, length] and answers 0.
    virtual OSStatus SetMarker(std::int64_t inOffset, std::uint16_t inMode);
    virtual std::int64_t GetMarker() const;
    // Sets the length; a marker beyond the new end moves to it.
    virtual OSStatus SetLength(std::int64_t inLength);
    virtual std::int64_t GetLength() const;
    // The stream's name; "Untitled" for a plain stream.
    virtual CXString GetDescriptor() const;

    // ---- Transfers ----------------------------------------------------------
    // The primitive write: ioCount becomes the number of bytes written.
    virtual OSStatus PutBytes(const void* inBuffer, std::int64_t& ioCount);
    // The primitive read: ioCount becomes the number of bytes read.
    virtual OSStatus GetBytes(void* outBuffer, std::int64_t& ioCount);
    // PutBytes and GetBytes answering the count; the status is not looked at.
    virtual std::int64_t WriteSome(const void* inBuffer, std::int64_t inCount);
    virtual std::int64_t ReadSome(void* outBuffer, std::int64_t inCount);
    // Throw 'nilP' for a null buffer and the status of a failed or short transfer.
    virtual void WriteBlock(const void* inBuffer, std::int64_t inCount);
    void ReadBlock(void* outBuffer, std::int64_t inCount);

    // ---- Strings ------------------------------------------------------------
    // A length byte and the characters; answers n + 1.
    std::int32_t WritePString(ConstStringPtr inString);
    // Into a 256-byte buffer; answers n + 1.
    std::int32_t ReadPString(StringPtr outString);
    // A 32-bit length (at most 255) and the characters; a null string is
    // written as the empty string. Answers n + 4.
    virtual std::int32_t WriteCString(const char* inString);
    // Into a 256-byte buffer, ended with a zero byte: a stored length above 255
    // is read as 255 and one below 0 as 0. Answers n + 4.
    virtual std::int32_t ReadCString(char* outString);
    // Plain text: the characters up to the first zero byte (at most the
    // maximum), then a zero byte when the terminator flag is set. Answers the
    // bytes written.
    virtual std::int32_t WriteCStringToFile(const char* inString, std::uint8_t inWithTerminator, std::int32_t inMaxLength);
    virtual std::int32_t WritePStringToFile(ConstStringPtr inString, std::uint8_t inWithTerminator);
    // Plain text into a 255-byte buffer: single bytes up to a zero byte
    // (consumed), at most 254 stored, or a failed read. Answers stored + 1.
    virtual std::int32_t ReadCStringFromFile(char* outString);
    // A C string of any stored length up to inMaxLength (the file references'
    // full paths): a longer stored length, or one beyond what remains in the
    // stream, throws the end-of-file status without reading the characters.
    std::string ReadLongCString(std::uint32_t inMaxLength);
    // The same form without the 255 limit (the string must fit 32 bits).
    std::int64_t WriteLongCString(const std::string& inString);

    // ---- Chunks -------------------------------------------------------------
    // Writes the 8-byte header (ID, size) and, when given, the body at the
    // position (below 0: at the marker). No pad byte is written. Answers 0 or
    // the failure of the writes.
    virtual OSStatus SaveChunk(std::uint32_t inChunkID, const void* inBody, std::uint32_t inSize, std::int32_t inPosition);
    // Finds the chunk from the start and reads inSize bytes of its body into
    // the buffer when one is given; answers the search's failure.
    virtual OSStatus LoadChunk(std::uint32_t inChunkID, void* outBuffer, std::uint32_t inSize);
    // Stores the body length for a length field at inPosition, the body
    // ending at the marker; with the pad flag an odd body gets a zero byte,
    // counted in the length. The marker ends after the body (and pad).
    virtual OSStatus UpdateChunkLength(std::int64_t inPosition, std::uint8_t inPad);
    // From a chunk header, skips the chunk (odd lengths plus 1); outPosition
    // (may be null) receives the new marker. A body that runs past the end of
    // the stream answers the end-of-file status.
    virtual OSStatus GoToNextChunk(std::int64_t* outPosition);
    // Reads the header at the marker into host order.
    virtual OSStatus GetCurrentChunkHeader(ChunkHeader* outHeader);
    // Searches from a position for the chunk; outPosition receives the
    // header's position and the marker stands after the header. Not found:
    // the end-of-file status; null outPosition: 2397.
    virtual OSStatus FindChunk(std::uint32_t inChunkID, std::int64_t inFrom, std::int64_t* outPosition);

    // ---- Values (big-endian) -------------------------------------------------
    CXStream& operator<<(unsigned char inValue);
    CXStream& operator<<(short inValue);
    CXStream& operator<<(unsigned short inValue);
    CXStream& operator<<(int inValue);
    CXStream& operator<<(unsigned int inValue);
    CXStream& operator<<(long long inValue);
    CXStream& operator<<(unsigned long long inValue);
    CXStream& operator<<(bool inValue);
    CXStream& operator<<(float inValue);
    CXStream& operator<<(double inValue);
    CXStream& operator<<(const Rect& inValue);
    CXStream& operator<<(ConstStringPtr inString);
    CXStream& operator<<(const char* inString);
    CXStream& operator<<(long) = delete;
    CXStream& operator<<(unsigned long) = delete;

    CXStream& operator>>(unsigned char& outValue);
    CXStream& operator>>(short& outValue);
    CXStream& operator>>(unsigned short& outValue);
    CXStream& operator>>(int& outValue);
    CXStream& operator>>(unsigned int& outValue);
    CXStream& operator>>(long long& outValue);
    CXStream& operator>>(unsigned long long& outValue);
    CXStream& operator>>(bool& outValue);
    CXStream& operator>>(float& outValue);
    CXStream& operator>>(double& outValue);
    CXStream& operator>>(Rect& outValue);
    CXStream& operator>>(StringPtr outString);
    CXStream& operator>>(char* outString);
    CXStream& operator>>(long&) = delete;
    CXStream& operator>>(unsigned long&) = delete;

protected:
    // The plain stream's marker and length, for subclasses that keep them.
    std::int64_t mMarker = 0;
    std::int64_t mLength = 0;

private:
    void WriteBigEndian(std::uint64_t inValue, int inBytes);
    std::uint64_t ReadBigEndian(int inBytes);
    // Skips a chunk body of the stored length (plus the pad of an odd one);
    // a body past the end answers the end-of-file status.
    OSStatus SkipChunkBody(std::uint32_t inLength);
};
