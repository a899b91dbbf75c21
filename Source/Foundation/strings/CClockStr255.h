#pragma once
// CClockStr255: a time of day from milliseconds as a length-byte string
// "hh:mm:ss:mmm", for the older interfaces that take a Str255.

#include "LString.h"

class CClockStr255 : public LStr255 {
public:
    CClockStr255();
    explicit CClockStr255(long inMilliseconds);

    // Hours (not wrapped at 24), minutes, seconds and milliseconds, kept to
    // the first 12 characters; a negative time gives 00:00:00:000.
    void Assign(long inMilliseconds);
    using LStr255::Assign;
};
