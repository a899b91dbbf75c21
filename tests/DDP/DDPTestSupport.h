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

inline bool HaveCommand(const std::string& inName)
{
    return std::system(("command -v " + inName + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace DDPTest
