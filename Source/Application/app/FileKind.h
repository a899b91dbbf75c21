#pragma once
// What kind of document a file holds, read from its first bytes (never from
// its name): a project starts with 'VMpj'; a PlayList with its record's ID
// code 7 (00 00 00 07) followed by a big-endian float version from 0 to 4.1;
// anything else is offered as audio (a raw import when no header is known).

#include <cstddef>
#include <cstdint>
#include <string>

enum class FileKind { kMissing, kProject, kPlayList, kAudio };

FileKind SniffFileKind(const std::uint8_t* inBytes, std::size_t inSize);
// The kind of the file at a path; kMissing when it cannot be read.
FileKind SniffFileKind(const std::string& inPath);

// True when the file starts with a header the audio files read (RIFF/WAVE,
// RF64/WAVE, FORM/AIFF, FORM/AIFC), whatever its name.
bool HasAudioFileHeader(const std::string& inPath);
