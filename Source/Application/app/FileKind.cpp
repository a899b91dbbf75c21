#include "FileKind.h"

#include <bit>
#include <cmath>
#include <fstream>

FileKind SniffFileKind(const std::uint8_t* inBytes, std::size_t inSize)
{
    if (inBytes == nullptr)
        return FileKind::kMissing;
    if (inSize >= 4 && inBytes[0] == 'V' && inBytes[1] == 'M' && inBytes[2] == 'p' && inBytes[3] == 'j')
        return FileKind::kProject;
    if (inSize >= 8 && inBytes[0] == 0 && inBytes[1] == 0 && inBytes[2] == 0 && inBytes[3] == 7) {
        const std::uint32_t bits = (std::uint32_t{inBytes[4]} << 24) | (std::uint32_t{inBytes[5]} << 16) |
                                   (std::uint32_t{inBytes[6]} << 8) | inBytes[7];
        const float version = std::bit_cast<float>(bits);
        if (std::isfinite(version) && version > 0.0f && version <= 4.1f)
            return FileKind::kPlayList;
    }
    return FileKind::kAudio;
}

FileKind SniffFileKind(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    if (!in)
        return FileKind::kMissing;
    std::uint8_t head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    return SniffFileKind(head, static_cast<std::size_t>(in.gcount()));
}

bool HasAudioFileHeader(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    char head[12] = {};
    if (!in.read(head, sizeof head))
        return false;
    const std::string chunk(head, 4);
    const std::string form(head + 8, 4);
    return ((chunk == "RIFF" || chunk == "RF64") && form == "WAVE") ||
           (chunk == "FORM" && (form == "AIFF" || form == "AIFC"));
}
