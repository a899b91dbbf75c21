// Reads arbitrary bytes as an MP3 file: the check that takes a file for MPEG
// audio answers, and the decoder opens the bytes or refuses them, then reads
// the whole sound, goes back to its start and reads again; nothing may
// crash, hang or read out of bounds.

#include <cstdint>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "CMpegMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const int descriptor = ::memfd_create("fuzz_mpeg", MFD_CLOEXEC);
    if (descriptor < 0)
        return 0;
    if (inSize > 0 && ::write(descriptor, inData, inSize) != static_cast<ssize_t>(inSize)) {
        ::close(descriptor);
        return 0;
    }
    CMpegMovie::IsMpegAudio(descriptor);
    // The movie takes the descriptor.
    const std::unique_ptr<CMpegMovie> movie = CMpegMovie::Open(descriptor);
    if (movie == nullptr)
        return 0;
    const std::uint32_t channels = movie->GetNumOfChannels();
    if (channels == 0 || channels > 2)
        __builtin_trap();
    std::vector<float> buffer(1024 * channels);
    for (int pass = 0; pass < 2; ++pass) {
        std::int64_t read = 0;
        while ((read = movie->ReadFrames(buffer.data(), 1024)) > 0) {
        }
        if (movie->Rewind() != 0)
            break;
    }
    return 0;
}
