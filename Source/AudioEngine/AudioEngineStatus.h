#pragma once
// Status codes shared by several classes of the audio engine (besides those
// of the DSP library, kStatusZeroLengthAllocation 2395 and
// kStatusFewerFramesCopied 2405). Codes owned by one class are declared next
// to that class.

#include "CDSP.h"
#include "MacTypes.h"

// Project data of another kind (its ID code differs from the reader's).
constexpr OSStatus kStatusProjectDataForeign = 5923;
// A command that changed nothing (the views are not told).
constexpr OSStatus kStatusNothingChanged = 2399;
// Fewer channels copied than offered.
constexpr OSStatus kStatusFewerChannelsCopied = 2406;
// A render request for 0 frames.
constexpr OSStatus kStatusZeroFramesRequested = -9380;
