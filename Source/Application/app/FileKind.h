#pragma once
// What kind of document a file holds, read from its first bytes: a project
// starts with 'VMpj'; a PlayList with its record's ID code 7 (00 00 00 07)
// followed by a big-endian float version from 0 to 4.1; anything else is
// offered as audio (a raw import when no header is known), except, for a
// path, a file with no audio header whose Finder type or name (".pls",
// ".prj") says PlayList or project: that is the document, damaged, and its
// own reader refuses it with an alert.
// A path is read only when it names a regular file: a named pipe, a device
// or a folder is never opened for reading (it could block the program).

#include <cstddef>
#include <cstdint>
#include <string>

#include "MacTypes.h"

enum class FileKind { kMissing, kUnreadable, kProject, kPlayList, kAudio };

FileKind SniffFileKind(const std::uint8_t* inBytes, std::size_t inSize);
// The kind of the file at a path: kMissing when there is none, kUnreadable
// when it may not be read or is no regular file (outStatus says why: -54,
// -1302 and the like).
FileKind SniffFileKind(const std::string& inPath, OSStatus* outStatus = nullptr);

// True when the file starts with a header the audio files read (RIFF/WAVE,
// RF64/WAVE, FORM/AIFF, FORM/AIFC), whatever its name; false for anything
// that is no readable regular file.
bool HasAudioFileHeader(const std::string& inPath);
