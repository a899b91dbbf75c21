#pragma once
// Makes a new audio file for the commands that create one (New, from the
// clipboard, left and right to stereo). A file that takes the place of an
// existing one is made beside it and renamed over it only once it is
// complete, so a failure leaves the user's old file as it was.

#include <functional>
#include <string>

#include "MacTypes.h"

class CAudioFilePrms;

namespace NewAudioFile {

// Fills the new file at the path it is given (the target itself or the
// temporary beside it); a non-zero answer abandons the file.
using Filler = std::function<OSStatus(const std::string& inPath)>;

// Creates an empty audio file of the parameters' format, lets inFill write
// it, then puts it in place at inURL. A new target that fails is removed; a
// replaced target is left untouched on failure. Answers 0 or the first
// failure.
OSStatus Make(const std::string& inURL, bool inReplacing, const CAudioFilePrms& inPrms, const Filler& inFill = {});

} // namespace NewAudioFile
