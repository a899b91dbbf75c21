#pragma once
// CMD5Encoder: the MD5 message digest (RFC 1321) over whole streams, written
// as checksum text: 32 lowercase hexadecimal digits, then " - " and the file's
// name when the stream is a file. The DDP file manager writes the checksum
// file of a DDP image with it, one line per file, the lines joined by single
// line feeds and the last one not terminated.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "MacTypes.h"

class CXStream;

class CMD5Encoder {
public:
    static constexpr std::size_t kDigestSize = 16;
    static constexpr std::size_t kBlockSize = 64;
    // Bytes read from a stream per transfer.
    static constexpr std::int64_t kReadChunk = 1 << 20;

    using Digest = std::array<std::uint8_t, kDigestSize>;

    CMD5Encoder();
    virtual ~CMD5Encoder() = default;

    // Resets the state, the count, the finalised flag and the digest.
    void MD5Init();
    // Both answer 'asrt' once the digest is final (until the next MD5Init).
    OSStatus MD5Update(const void* inBytes, std::size_t inLength);
    OSStatus MD5Finalize();
    const Digest& GetDigest() const { return mDigest; }
    bool IsFinalized() const { return mFinalized; }

    // The digest of the whole input (read from its start), written to the
    // output as hexadecimal, then " - " and the name when the input is a file.
    // 'nilP' for a missing stream, else 0 or the failing transfer's status.
    virtual OSStatus Encode(CXStream* inInput, CXStream* inOutput);
    // A line feed, then Encode.
    virtual OSStatus AppendEncode(CXStream* inInput, CXStream* inOutput);
    // The first stream with Encode, every further present one with
    // AppendEncode; the first failure ends it.
    virtual OSStatus Encode(CXStream* const* inInputs, std::size_t inCount, CXStream* inOutput);

    // Reads the whole input from its start into the digest (MD5Init first).
    OSStatus DigestStream(CXStream* inInput);

    static std::string ToHex(const Digest& inDigest);
    // The digest of a byte range in one call.
    static Digest Of(const void* inBytes, std::size_t inLength);

private:
    void Transform(const std::uint8_t* inBlock);

    std::uint32_t mState[4] = {};
    std::uint64_t mByteCount = 0;
    std::uint8_t mBuffer[kBlockSize] = {};
    bool mFinalized = false;
    Digest mDigest{};
};
