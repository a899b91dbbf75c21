/*
 * Computes MD5 digests of memory or whole streams and writes them out as lower-case hex text.
 * Bytes given to MD5Update are gathered into 64-byte blocks, Transform mixes each block into
 * mState, and MD5Finalize adds the padding and bit length before it stores mDigest. A finalized
 * encoder refuses more input until MD5Init resets it, which DigestStream does itself, so one
 * object can digest several streams in turn. The Encode functions build on DigestStream and add
 * the file name and line breaks, and an LException from a stream comes back as its status code.
 */
#include "CMD5Encoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "CFile.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Goes through memcpy because Transform may be handed the caller's own memory, which need not be
// aligned for 32-bit reads. The bytes 01 23 45 67 load as 0x67452301 on hosts of either byte
// order.
inline std::uint32_t LoadLE32(const std::uint8_t* inBytes)
{
    std::uint32_t value;
    std::memcpy(&value, inBytes, sizeof value);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap32(value);
#endif
    return value;
}

inline void StoreLE32(std::uint8_t* outBytes, std::uint32_t inValue)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    inValue = __builtin_bswap32(inValue);
#endif
    std::memcpy(outBytes, &inValue, sizeof inValue);
}

// inBits must lie between 1 and 31, since a shift by 32 is undefined for a 32-bit value. The steps
// below use 4 to 23.
inline std::uint32_t Rotl(std::uint32_t inValue, int inBits)
{
    return (inValue << inBits) | (inValue >> (32 - inBits));
}

// The four round functions, F and G in the forms with one operation fewer.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
// The same selection as F with the arguments rotated: G(x, y, z) equals F(z, x, y), so z picks
// between x and y.
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (z & (x ^ y)); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// Expands to two bare statements and names its first argument several times, so it may only stand
// as a full statement with plain variables in a to d.
#define VELMORA_MD5_STEP(f, a, b, c, d, x, t, s) \
    a += f(b, c, d) + (x) + (t);                  \
    a = Rotl(a, s) + b;

} // namespace

CMD5Encoder::CMD5Encoder()
{
    MD5Init();
}

// Besides the constructor, this is what makes a finalized encoder usable again. The four words are
// MD5's fixed starting state, and any other value would give digests that no other MD5 tool
// reproduces.
void CMD5Encoder::MD5Init()
{
    mState[0] = 0x67452301u;
    mState[1] = 0xefcdab89u;
    mState[2] = 0x98badcfeu;
    mState[3] = 0x10325476u;
    mByteCount = 0;
    mFinalized = false;
    std::memset(mBuffer, 0, sizeof mBuffer);
    mDigest.fill(0);
}

// Reads exactly 64 bytes from inBlock and leaves mByteCount alone, as the callers do the counting.
void CMD5Encoder::Transform(const std::uint8_t* inBlock)
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE32(inBlock + 4 * i);
    std::uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3];

    // Each step changes one variable, and the roles rotate so that four steps bring them back into
    // place; the steps therefore depend on their order. The rounds take the words differently: in
    // sequence, then from 1 in strides of 5, from 5 in strides of 3 and from 0 in strides of 7,
    // modulo 16. The second round thus starts 1, 6, 11, 0.
    VELMORA_MD5_STEP(F, a, b, c, d, x[0], 0xd76aa478u, 7)
    VELMORA_MD5_STEP(F, d, a, b, c, x[1], 0xe8c7b756u, 12)
    VELMORA_MD5_STEP(F, c, d, a, b, x[2], 0x242070dbu, 17)
    VELMORA_MD5_STEP(F, b, c, d, a, x[3], 0xc1bdceeeu, 22)
    VELMORA_MD5_STEP(F, a, b, c, d, x[4], 0xf57c0fafu, 7)
    VELMORA_MD5_STEP(F, d, a, b, c, x[5], 0x4787c62au, 12)
    VELMORA_MD5_STEP(F, c, d, a, b, x[6], 0xa8304613u, 17)
    VELMORA_MD5_STEP(F, b, c, d, a, x[7], 0xfd469501u, 22)
    VELMORA_MD5_STEP(F, a, b, c, d, x[8], 0x698098d8u, 7)
    VELMORA_MD5_STEP(F, d, a, b, c, x[9], 0x8b44f7afu, 12)
    VELMORA_MD5_STEP(F, c, d, a, b, x[10], 0xffff5bb1u, 17)
    VELMORA_MD5_STEP(F, b, c, d, a, x[11], 0x895cd7beu, 22)
    VELMORA_MD5_STEP(F, a, b, c, d, x[12], 0x6b901122u, 7)
    VELMORA_MD5_STEP(F, d, a, b, c, x[13], 0xfd987193u, 12)
    VELMORA_MD5_STEP(F, c, d, a, b, x[14], 0xa679438eu, 17)
    VELMORA_MD5_STEP(F, b, c, d, a, x[15], 0x49b40821u, 22)

    VELMORA_MD5_STEP(G, a, b, c, d, x[1], 0xf61e2562u, 5)
    VELMORA_MD5_STEP(G, d, a, b, c, x[6], 0xc040b340u, 9)
    VELMORA_MD5_STEP(G, c, d, a, b, x[11], 0x265e5a51u, 14)
    VELMORA_MD5_STEP(G, b, c, d, a, x[0], 0xe9b6c7aau, 20)
    VELMORA_MD5_STEP(G, a, b, c, d, x[5], 0xd62f105du, 5)
    VELMORA_MD5_STEP(G, d, a, b, c, x[10], 0x02441453u, 9)
    VELMORA_MD5_STEP(G, c, d, a, b, x[15], 0xd8a1e681u, 14)
    VELMORA_MD5_STEP(G, b, c, d, a, x[4], 0xe7d3fbc8u, 20)
    VELMORA_MD5_STEP(G, a, b, c, d, x[9], 0x21e1cde6u, 5)
    VELMORA_MD5_STEP(G, d, a, b, c, x[14], 0xc33707d6u, 9)
    VELMORA_MD5_STEP(G, c, d, a, b, x[3], 0xf4d50d87u, 14)
    VELMORA_MD5_STEP(G, b, c, d, a, x[8], 0x455a14edu, 20)
    VELMORA_MD5_STEP(G, a, b, c, d, x[13], 0xa9e3e905u, 5)
    VELMORA_MD5_STEP(G, d, a, b, c, x[2], 0xfcefa3f8u, 9)
    VELMORA_MD5_STEP(G, c, d, a, b, x[7], 0x676f02d9u, 14)
    VELMORA_MD5_STEP(G, b, c, d, a, x[12], 0x8d2a4c8au, 20)

    VELMORA_MD5_STEP(H, a, b, c, d, x[5], 0xfffa3942u, 4)
    VELMORA_MD5_STEP(H, d, a, b, c, x[8], 0x8771f681u, 11)
    VELMORA_MD5_STEP(H, c, d, a, b, x[11], 0x6d9d6122u, 16)
    VELMORA_MD5_STEP(H, b, c, d, a, x[14], 0xfde5380cu, 23)
    VELMORA_MD5_STEP(H, a, b, c, d, x[1], 0xa4beea44u, 4)
    VELMORA_MD5_STEP(H, d, a, b, c, x[4], 0x4bdecfa9u, 11)
    VELMORA_MD5_STEP(H, c, d, a, b, x[7], 0xf6bb4b60u, 16)
    VELMORA_MD5_STEP(H, b, c, d, a, x[10], 0xbebfbc70u, 23)
    VELMORA_MD5_STEP(H, a, b, c, d, x[13], 0x289b7ec6u, 4)
    VELMORA_MD5_STEP(H, d, a, b, c, x[0], 0xeaa127fau, 11)
    VELMORA_MD5_STEP(H, c, d, a, b, x[3], 0xd4ef3085u, 16)
    VELMORA_MD5_STEP(H, b, c, d, a, x[6], 0x04881d05u, 23)
    VELMORA_MD5_STEP(H, a, b, c, d, x[9], 0xd9d4d039u, 4)
    VELMORA_MD5_STEP(H, d, a, b, c, x[12], 0xe6db99e5u, 11)
    VELMORA_MD5_STEP(H, c, d, a, b, x[15], 0x1fa27cf8u, 16)
    VELMORA_MD5_STEP(H, b, c, d, a, x[2], 0xc4ac5665u, 23)

    VELMORA_MD5_STEP(I, a, b, c, d, x[0], 0xf4292244u, 6)
    VELMORA_MD5_STEP(I, d, a, b, c, x[7], 0x432aff97u, 10)
    VELMORA_MD5_STEP(I, c, d, a, b, x[14], 0xab9423a7u, 15)
    VELMORA_MD5_STEP(I, b, c, d, a, x[5], 0xfc93a039u, 21)
    VELMORA_MD5_STEP(I, a, b, c, d, x[12], 0x655b59c3u, 6)
    VELMORA_MD5_STEP(I, d, a, b, c, x[3], 0x8f0ccc92u, 10)
    VELMORA_MD5_STEP(I, c, d, a, b, x[10], 0xffeff47du, 15)
    VELMORA_MD5_STEP(I, b, c, d, a, x[1], 0x85845dd1u, 21)
    VELMORA_MD5_STEP(I, a, b, c, d, x[8], 0x6fa87e4fu, 6)
    VELMORA_MD5_STEP(I, d, a, b, c, x[15], 0xfe2ce6e0u, 10)
    VELMORA_MD5_STEP(I, c, d, a, b, x[6], 0xa3014314u, 15)
    VELMORA_MD5_STEP(I, b, c, d, a, x[13], 0x4e0811a1u, 21)
    VELMORA_MD5_STEP(I, a, b, c, d, x[4], 0xf7537e82u, 6)
    VELMORA_MD5_STEP(I, d, a, b, c, x[11], 0xbd3af235u, 10)
    VELMORA_MD5_STEP(I, c, d, a, b, x[2], 0x2ad7d2bbu, 15)
    VELMORA_MD5_STEP(I, b, c, d, a, x[9], 0xeb86d391u, 21)

    mState[0] += a;
    mState[1] += b;
    mState[2] += c;
    mState[3] += d;
}

#undef VELMORA_MD5_STEP

// Input may arrive in pieces of any size with the same digest as in one piece. An empty piece is
// accepted even with a null pointer, because the length is tested first.
OSStatus CMD5Encoder::MD5Update(const void* inBytes, std::size_t inLength)
{
    if (mFinalized)
        return kStatusAssertion;
    if (inLength == 0)
        return kStatusNoErr;
    if (inBytes == nullptr)
        return kStatusNilPointer;
    auto bytes = static_cast<const std::uint8_t*>(inBytes);
    // The fill level of mBuffer is not stored but derived from the byte count: after 100 bytes it
    // is 36, so the next call first takes up to 28 bytes to complete the block.
    std::size_t filled = static_cast<std::size_t>(mByteCount % kBlockSize);
    mByteCount += inLength;
    if (filled != 0) {
        const std::size_t take = std::min(kBlockSize - filled, inLength);
        std::memcpy(mBuffer + filled, bytes, take);
        bytes += take;
        inLength -= take;
        // The block is still incomplete, so the bytes stay in mBuffer for the next call;
        // mByteCount already includes them.
        if (filled + take < kBlockSize)
            return kStatusNoErr;
        Transform(mBuffer);
    }
    // Whole blocks are digested straight from the caller's memory without a copy through mBuffer.
    for (; inLength >= kBlockSize; inLength -= kBlockSize, bytes += kBlockSize)
        Transform(bytes);
    // mBuffer is empty here, either from the start or because its block was just digested, so the
    // remainder goes to its beginning.
    if (inLength != 0)
        std::memcpy(mBuffer, bytes, inLength);
    return kStatusNoErr;
}

OSStatus CMD5Encoder::MD5Finalize()
{
    if (mFinalized)
        return kStatusAssertion;
    // Taken before the padding, because MD5Update counts the padding bytes too and the length must
    // cover the message alone.
    const std::uint64_t bitCount = mByteCount * 8;
    std::uint8_t padding[kBlockSize * 2] = {0x80};
    const std::size_t filled = static_cast<std::size_t>(mByteCount % kBlockSize);
    // Pads to 56 bytes modulo 64, leaving 8 for the length, and always by at least the 0x80 byte.
    // With 55 bytes filled it adds 1; with 56 the length no longer fits, so it adds 64 and runs
    // into another block.
    const std::size_t padLength = filled < 56 ? 56 - filled : 120 - filled;
    MD5Update(padding, padLength);
    std::uint8_t length[8];
    // The low word goes first, as MD5 stores the 64-bit length in little-endian order.
    StoreLE32(length, static_cast<std::uint32_t>(bitCount));
    StoreLE32(length + 4, static_cast<std::uint32_t>(bitCount >> 32));
    MD5Update(length, sizeof length);
    for (int i = 0; i < 4; ++i)
        StoreLE32(mDigest.data() + 4 * i, mState[i]);
    std::memset(mBuffer, 0, sizeof mBuffer);
    // Set only now, since the two MD5Update calls above would otherwise be refused.
    mFinalized = true;
    return kStatusNoErr;
}

std::string CMD5Encoder::ToHex(const Digest& inDigest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(kDigestSize * 2);
    for (std::uint8_t byte : inDigest) {
        // The high half of the byte comes first, so 0x3a becomes "3a".
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

CMD5Encoder::Digest CMD5Encoder::Of(const void* inBytes, std::size_t inLength)
{
    CMD5Encoder encoder;
    encoder.MD5Update(inBytes, inLength);
    encoder.MD5Finalize();
    return encoder.GetDigest();
}

// Rewinds the stream and digests it from its start, whatever its position was. On failure the
// encoder is left unfinalized and mDigest holds zeros if the reset was reached.
OSStatus CMD5Encoder::DigestStream(CXStream* inInput)
{
    if (inInput == nullptr)
        return kStatusNilPointer;
    try {
        MD5Init();
        OSStatus status = inInput->SetMarker(0, CXStream::kFromStart);
        if (status != kStatusNoErr)
            return status;
        const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kReadChunk]);
        for (;;) {
            // Set anew on each pass, because GetBytes replaces the requested count with the number
            // of bytes it read.
            std::int64_t count = kReadChunk;
            status = inInput->GetBytes(buffer.get(), count);
            // Digested before the status is looked at, so that the last, partial chunk delivered
            // with an end-of-file status is counted.
            if (count > 0)
                MD5Update(buffer.get(), static_cast<std::size_t>(count));
            if (count < kReadChunk) {
                // A short read is the end of the stream; any other failure is returned.
                if (status != kStatusNoErr && status != kStatusEndOfFile)
                    return status;
                break;
            }
        }
        return MD5Finalize();
    } catch (const LException& error) {
        return error.GetErrorCode();
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

OSStatus CMD5Encoder::Encode(CXStream* inInput, CXStream* inOutput)
{
    if (inInput == nullptr || inOutput == nullptr)
        return kStatusNilPointer;
    OSStatus status = DigestStream(inInput);
    if (status != kStatusNoErr)
        return status;
    try {
        std::string text = ToHex(mDigest);
        // Only a CFile has a name to add, giving "<digest> - <name>"; other streams get the bare
        // digest. No line break follows, which is why AppendEncode writes one in front.
        if (const auto* file = dynamic_cast<const CFile*>(inInput)) {
            text += " - ";
            text += file->GetFileName().GetUTF8();
        }
        inOutput->WriteBlock(text.data(), static_cast<std::int64_t>(text.size()));
        return kStatusNoErr;
    } catch (const LException& error) {
        return error.GetErrorCode();
    }
}

OSStatus CMD5Encoder::AppendEncode(CXStream* inInput, CXStream* inOutput)
{
    if (inInput == nullptr || inOutput == nullptr)
        return kStatusNilPointer;
    try {
        inOutput->WriteBlock("\n", 1);
    } catch (const LException& error) {
        return error.GetErrorCode();
    }
    return Encode(inInput, inOutput);
}

// Writes one line per stream, with breaks only between them. The first stream must exist because
// it begins the text without a break; later null entries are skipped and leave no blank line. A
// count of 0 writes nothing and succeeds, and the first failure stops the loop with the earlier
// lines already written.
OSStatus CMD5Encoder::Encode(CXStream* const* inInputs, std::size_t inCount, CXStream* inOutput)
{
    if (inInputs == nullptr || inOutput == nullptr)
        return kStatusNilPointer;
    for (std::size_t i = 0; i < inCount; ++i) {
        if (inInputs[i] == nullptr) {
            if (i == 0)
                return kStatusNilPointer;
            continue;
        }
        const OSStatus status = i == 0 ? Encode(inInputs[i], inOutput) : AppendEncode(inInputs[i], inOutput);
        if (status != kStatusNoErr)
            return status;
    }
    return kStatusNoErr;
}
