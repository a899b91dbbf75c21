#pragma once
// ReceivedSample: how a sample received from a sampler reaches an open
// audio file. Nothing is written while the transfer runs: the caller
// collects the whole sample first, then the sample is written into a
// temporary file and replaces the file's audio as one edit (the file's edit
// list; the disk file stays as it was until the user saves; the temporary
// file stays open for the session, as the edit reads from it), and the file
// takes the sample's rate and loop. A failed or cancelled transfer never
// calls this, so the file keeps its audio.

#include <string>
#include <vector>

#include "MacTypes.h"

class CAudioFile;
class CAudioFilePrms;
class CAudioLoop;

namespace ReceivedSample {

// inLoop is already fitted to the sample (start and end within its frames).
OSStatus ReplaceFileAudio(CAudioFile* inFile, const std::vector<float>& inSamples, float inRate,
                          const CAudioLoop& inLoop);

// The same with the rate, loop and base note that the sampler's header gave.
OSStatus ReplaceFileAudio(CAudioFile* inFile, const std::vector<float>& inSamples, const CAudioFilePrms& inPrms);

// Writes the sample as a new mono 16-bit AIFF file at inPath: written in a
// temporary file beside it and moved over the path only once complete, so
// a failure leaves a file already at the path as it was.
OSStatus WriteNewFile(const std::string& inPath, const std::vector<float>& inSamples, float inRate,
                      const CAudioLoop& inLoop);

} // namespace ReceivedSample
