#pragma once
// The file commands that the documents without a file of their own (live
// input, recorders, instruments) always report disabled: Revert, Save,
// Save As and Save a Copy As.

#include <cstdint>
#include <string>

#include "MacTypes.h"

inline bool IsDocumentFileCommand(std::int32_t inCommand)
{
    return inCommand == static_cast<std::int32_t>(TypeCode("rvrt")) ||
           inCommand == static_cast<std::int32_t>(TypeCode("save")) ||
           inCommand == static_cast<std::int32_t>(TypeCode("svas")) || inCommand == 1110;
}

// The alert of a document that could not be built: the code's own text, or
// the general one of the "AppErrors" table.
void AlertGeneratorDocFailure(OSStatus inCode);

// Item inIndex of the window names' string list (1001), or the fallback.
std::string DocWindowName(std::int16_t inIndex, const char* inFallback);
