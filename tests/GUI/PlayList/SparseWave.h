#pragma once
// Mono 16-bit 44.1 kHz WAV files written sparsely: the header, then only the
// samples that are not silent, placed by seeking, so that an hour of audio
// takes almost no room on disk. The tests and the benchmarks share it.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace sparsewave {

inline void Put16(std::FILE* inFile, std::uint16_t inValue)
{
    const unsigned char b[2] = {static_cast<unsigned char>(inValue), static_cast<unsigned char>(inValue >> 8)};
    std::fwrite(b, 1, 2, inFile);
}

inline void Put32(std::FILE* inFile, std::uint32_t inValue)
{
    const unsigned char b[4] = {static_cast<unsigned char>(inValue), static_cast<unsigned char>(inValue >> 8),
                                static_cast<unsigned char>(inValue >> 16), static_cast<unsigned char>(inValue >> 24)};
    std::fwrite(b, 1, 4, inFile);
}

// Creates inPath with the header of inFrames frames and answers the open
// file (nullptr when it cannot be made or the data would not fit a WAV);
// Seek and Put16 place samples in it, Close gives it its full length.
inline std::FILE* Create(const std::string& inPath, std::uint64_t inFrames)
{
    const std::uint64_t data = inFrames * 2;
    if (36 + data > 0xFFFFFFFFu)
        return nullptr;
    std::FILE* file = std::fopen(inPath.c_str(), "wb");
    if (file == nullptr)
        return nullptr;
    std::fwrite("RIFF", 1, 4, file);
    Put32(file, static_cast<std::uint32_t>(36 + data));
    std::fwrite("WAVEfmt ", 1, 8, file);
    Put32(file, 16);
    Put16(file, 1);
    Put16(file, 1);
    Put32(file, 44100);
    Put32(file, 88200);
    Put16(file, 2);
    Put16(file, 16);
    std::fwrite("data", 1, 4, file);
    Put32(file, static_cast<std::uint32_t>(data));
    return file;
}

// Moves to frame inFrame: the next Put16 writes that frame, the calls after
// it the frames that follow.
inline bool Seek(std::FILE* inFile, std::uint64_t inFrame)
{
    return ::fseeko(inFile, static_cast<off_t>(44 + inFrame * 2), SEEK_SET) == 0;
}

// Closes the file and extends it over a trailing hole; true on success.
inline bool Close(std::FILE* inFile, const std::string& inPath, std::uint64_t inFrames)
{
    if (std::fclose(inFile) != 0)
        return false;
    std::error_code error;
    std::filesystem::resize_file(inPath, 44 + inFrames * 2, error);
    return !error;
}

} // namespace sparsewave
