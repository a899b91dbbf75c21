#include "CMpegMovie.h"

#include <cstdint>
#include <optional>

#include <unistd.h>

#include "StatusCodes.h"

namespace {

// The fields of an MPEG audio frame header that every frame of a stream
// shares, and the length of the frame it starts; none for four bytes that
// start no frame.
struct MpegFrameHeader {
    std::uint32_t sharedFields = 0;
    std::uint32_t length = 0;
};

std::optional<MpegFrameHeader> ParseMpegFrameHeader(const unsigned char* inBytes)
{
    // Kilobits per second by bitrate index, for MPEG-1 layers I, II, III and
    // for MPEG-2 and 2.5 layer I, then layers II and III; 0 is free format.
    static constexpr std::uint16_t kBitrates[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    };
    static constexpr std::uint32_t kMpeg1Rates[3] = {44100, 48000, 32000};
    const std::uint32_t header = (std::uint32_t{inBytes[0]} << 24) | (std::uint32_t{inBytes[1]} << 16) |
                                 (std::uint32_t{inBytes[2]} << 8) | inBytes[3];
    const std::uint32_t version = (header >> 19) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const std::uint32_t layer = 4 - ((header >> 17) & 3);
    const std::uint32_t bitrateIndex = (header >> 12) & 15;
    const std::uint32_t rateIndex = (header >> 10) & 3;
    if ((header & 0xFFE00000u) != 0xFFE00000u || version == 1 || layer == 4 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    const bool mpeg1 = version == 3;
    const std::uint32_t rate = kMpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const std::uint32_t table = mpeg1 ? layer - 1 : layer == 1 ? 3 : 4;
    const std::uint32_t bitrate = kBitrates[table][bitrateIndex] * 1000u;
    const std::uint32_t padding = (header >> 9) & 1;
    MpegFrameHeader parsed;
    // Version, layer, rate, and mono against the stereo modes.
    parsed.sharedFields = (header & 0xFFFE0C00u) | (((header >> 6) & 3) == 3 ? 1u : 0u);
    if (bitrate == 0)
        parsed.length = 0; // free format: the length is not in the header
    else if (layer == 1)
        parsed.length = (12 * bitrate / rate + padding) * 4;
    else
        parsed.length = (layer == 3 && !mpeg1 ? 72 : 144) * bitrate / rate + padding;
    return parsed;
}

} // namespace

bool CMpegMovie::IsMpegAudio(int inDescriptor)
{
    unsigned char bytes[10] = {};
    if (::pread(inDescriptor, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return false;
    off_t offset = 0;
    if (bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
        if (((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80) != 0)
            return false;
        offset = 10 + ((off_t{bytes[6]} << 21) | (off_t{bytes[7]} << 14) | (off_t{bytes[8]} << 7) | bytes[9]);
        if ((bytes[5] & 0x10) != 0)
            offset += 10; // a footer
        if (::pread(inDescriptor, bytes, 4, offset) != 4)
            return false;
    }
    const std::optional<MpegFrameHeader> first = ParseMpegFrameHeader(bytes);
    if (!first)
        return false;
    // A free-format frame gives no length to find the next one by.
    if (first->length == 0)
        return true;
    const ssize_t got = ::pread(inDescriptor, bytes, 4, offset + first->length);
    if (got == 0)
        return true;
    const std::optional<MpegFrameHeader> second = got == 4 ? ParseMpegFrameHeader(bytes) : std::nullopt;
    return second && second->sharedFields == first->sharedFields;
}


std::unique_ptr<CMpegMovie> CMpegMovie::Open(int inDescriptor)
{
    std::unique_ptr<CMpegMovie> movie(new CMpegMovie(inDescriptor));
    if (!movie->mDecoder->Open(inDescriptor))
        return nullptr;
    return movie;
}

CMpegMovie::CMpegMovie(int inDescriptor) : mDescriptor(inDescriptor), mDecoder(std::make_unique<Mpg123Decoder>()) {}

CMpegMovie::~CMpegMovie()
{
    // The decoder lets go of the stream before its descriptor is closed.
    mDecoder.reset();
    ::close(mDescriptor);
}

std::uint32_t CMpegMovie::GetNumOfChannels() const { return static_cast<std::uint32_t>(mDecoder->GetChannels()); }

double CMpegMovie::GetSampleRate() const { return static_cast<double>(mDecoder->GetRate()); }

std::int64_t CMpegMovie::GetNumOfFrames() const { return mDecoder->GetFrames(); }

OSStatus CMpegMovie::Rewind() { return mDecoder->Rewind() ? kStatusNoErr : -1; }

std::int64_t CMpegMovie::ReadFrames(float* outInterleaved, std::int64_t inFrames)
{
    return mDecoder->ReadFrames(outInterleaved, inFrames);
}
