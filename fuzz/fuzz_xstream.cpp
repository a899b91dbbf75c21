// Reads arbitrary bytes through CXStream's chunk and string readers: chunk
// search and walking, length-byte and C strings, long C strings and numbers.
// Every malformed length must end in a status or an LException, never in a
// crash or an over-read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CXStream.h"
#include "LException.h"

namespace {

class FuzzStream : public CXStream {
public:
    FuzzStream(const std::uint8_t* inData, std::size_t inSize) : mBytes(inData, inData + inSize)
    {
        mLength = static_cast<std::int64_t>(mBytes.size());
    }

    OSStatus PutBytes(const void*, std::int64_t& ioCount) override
    {
        ioCount = 0;
        return -44;
    }

    OSStatus GetBytes(void* outBuffer, std::int64_t& ioCount) override
    {
        const std::int64_t available = std::clamp<std::int64_t>(mLength - mMarker, 0, ioCount < 0 ? 0 : ioCount);
        if (available > 0)
            std::memcpy(outBuffer, mBytes.data() + mMarker, static_cast<std::size_t>(available));
        mMarker += available;
        const bool complete = available == ioCount;
        ioCount = available;
        return complete ? 0 : -39;
    }

private:
    std::vector<std::uint8_t> mBytes;
};

void ReadValues(CXStream& ioStream)
{
    try {
        unsigned char byte = 0;
        short shortValue = 0;
        int longValue = 0;
        long long wideValue = 0;
        bool flag = false;
        float single = 0;
        double number = 0;
        Rect rect;
        Str255 pstring;
        char cstring[256];
        char plain[255];
        ioStream >> byte >> shortValue >> longValue >> flag >> single >> number >> rect >> wideValue;
        ioStream >> pstring >> cstring;
        ioStream.ReadCStringFromFile(plain);
        ioStream.ReadLongCString(4096);
    } catch (const LException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    FuzzStream stream(inData, inSize);

    // Walk every chunk from the start.
    std::int64_t position = 0;
    for (int steps = 0; steps < 4096 && stream.GoToNextChunk(&position) == 0; ++steps) {
    }

    // Search for a few IDs, and load one into a small buffer.
    for (const std::uint32_t id : {TypeCode("main"), TypeCode("afOh"), TypeCode("APPL"), TypeCode("none")}) {
        if (stream.FindChunk(id, 0, &position) == 0) {
            CXStream::ChunkHeader header;
            stream.SetMarker(position, CXStream::kFromStart);
            stream.GetCurrentChunkHeader(&header);
            ReadValues(stream);
        }
    }
    unsigned char body[64];
    stream.LoadChunk(TypeCode("main"), body, sizeof body);

    // Typed reads from the start and from the middle.
    stream.SetMarker(0, CXStream::kFromStart);
    ReadValues(stream);
    stream.SetMarker(static_cast<std::int64_t>(inSize / 2), CXStream::kFromStart);
    ReadValues(stream);
    return 0;
}
