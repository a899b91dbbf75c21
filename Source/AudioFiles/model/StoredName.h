#pragma once
// Names of markers and regions on a stream: kept in memory as length-byte
// strings of UTF-8 bytes, stored as length-byte strings in Mac Roman.
// Characters that Mac Roman lacks are stored as '?'; a stored name read back
// is cut on a code-point boundary at 255 bytes.

#include <cstdint>
#include <string>

#include "LString.h"

class CXStream;

// Reads a stored length-byte name (Mac Roman) as UTF-8 bytes.
LStr255 ReadStoredName(CXStream& inStream);
// Writes a UTF-8 name as a length-byte string in Mac Roman.
void WriteStoredName(CXStream& inStream, const LString& inName);
// The UTF-8 name of a length-byte string of UTF-8 bytes as a std::string.
std::string NameText(ConstStringPtr inName);
// Entry inIndex of a string list as UTF-8, or inFallback when the entry is
// missing or empty.
std::string StringListEntry(std::int16_t inListID, std::int16_t inIndex, const char* inFallback);
