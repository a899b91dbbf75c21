#pragma once
// Shared pieces of the DDP tests: a bitwise CRC-16 written apart from the
// encoder's table, a fresh folder under the test's VELMORA_HOME, whole-file
// reads and writes, and the output of a command run through the shell.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <iterator>
#include <string>
#include <vector>

namespace DDPTest {

// CRC-16, polynomial 0x1021, initial value 0, bit by bit, complemented.
inline std::uint16_t BitwiseCRC(const std::uint8_t* inBytes, std::size_t inCount)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < inCount; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = ((inBytes[i] >> bit) & 1) != 0;
            const bool top = (crc & 0x8000) != 0;
            crc = static_cast<std::uint16_t>(crc << 1);
            if (in != top)
                crc ^= 0x1021;
        }
    }
    return static_cast<std::uint16_t>(~crc);
}

inline std::filesystem::path FreshFolder(const std::string& inName)
{
    static int counter = 0;
    const char* home = std::getenv("VELMORA_HOME");
    const std::filesystem::path folder =
        std::filesystem::path(home != nullptr ? home : "/tmp") / ("ddp-" + inName + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadText(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& inPath, const std::string& inBytes)
{
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    out.write(inBytes.data(), static_cast<std::streamsize>(inBytes.size()));
}

// The standard output of a shell command (paths quoted by the caller).
inline std::string CommandOutput(const std::string& inCommand)
{
    std::string output;
    if (FILE* pipe = ::popen(inCommand.c_str(), "r")) {
        std::array<char, 4096> buffer;
        std::size_t count;
        while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), count);
        ::pclose(pipe);
    }
    return output;
}

// A time in sectors as the PQ records write it: mm ss ff.
inline std::string MSF(std::uint64_t inSectors)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u%02u%02u", static_cast<unsigned>(inSectors / 4500),
                  static_cast<unsigned>(inSectors / 75 % 60), static_cast<unsigned>(inSectors % 75));
    return text;
}

// A record of blanks with fields put at their offsets.
inline std::string Record(std::size_t inSize, std::initializer_list<std::pair<std::size_t, std::string>> inFields)
{
    std::string record(inSize, ' ');
    for (const auto& [at, text] : inFields)
        record.replace(at, text.size(), text);
    return record;
}

// The PQ descriptors of the three-track test disc, written by hand: the disc
// record with the EAN, track 1 (index 00 at 0, copy permitted), track 2
// (a pause, protected), track 3 (pre-emphasis), the lead-out twice; times in
// sectors.
inline std::string ThreeTrackPQ(std::uint64_t inLead, std::uint64_t inTrack2Pause, std::uint64_t inTrack2,
                                std::uint64_t inTrack3, std::uint64_t inEnd, const std::string& inEAN)
{
    return std::string("VVVS000000") + MSF(0) + "01  " + std::string(12, ' ') + inEAN + std::string(19, ' ') +
           "VVVS010000" + MSF(0) + "21  FRZ039800212" + std::string(32, ' ') + "VVVS010100" + MSF(inLead) +
           "21  FRZ039800212" + std::string(32, ' ') + "VVVS020000" + MSF(inTrack2Pause) + "01  FRZ039800213" +
           std::string(32, ' ') + "VVVS020100" + MSF(inTrack2) + "01  FRZ039800213" + std::string(32, ' ') +
           "VVVS030100" + MSF(inTrack3) + "31  FRZ039800214" + std::string(32, ' ') + "VVVSAA0100" + MSF(inEnd) +
           "01" + std::string(46, ' ') + "VVVSAA0100" + MSF(inEnd) + "01" + std::string(46, ' ');
}

// The map of that disc: the PQ and CD-Text streams in bytes, the image in
// sectors with a pre-gap of 150.
inline std::string ThreeTrackMap(std::uint64_t inCDTextBytes, std::uint64_t inImageSectors)
{
    char cdTextLength[24], imageLength[24];
    std::snprintf(cdTextLength, sizeof cdTextLength, "%08u", static_cast<unsigned>(inCDTextBytes));
    std::snprintf(imageLength, sizeof imageLength, "%08u", static_cast<unsigned>(inImageSectors));
    return Record(128, {{0, "VVVMS0"}, {14, "00000512"}, {30, "PQ DESCR"}, {71, "017PQDESCR"}, {104, "000000000"}}) +
           Record(128, {{0, "VVVMS0"}, {14, cdTextLength}, {30, "CDTEXT"}, {55, "00"}, {71, "017CDTEXT.BIN"},
                        {104, "000000000"}}) +
           Record(128, {{0, "VVVMD0"}, {14, imageLength}, {38, "DA71"}, {46, "0150"}, {71, "017IMAGE.DAT"},
                        {104, "000000000"}});
}

inline bool HaveCommand(const std::string& inName)
{
    return std::system(("command -v " + inName + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace DDPTest
