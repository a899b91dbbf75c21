/*
 * Formats a time through SplitMilliseconds and snprintf and stores it as a length-byte string; the
 * default constructor gives time zero.
 */
#include "CClockStr255.h"

#include <algorithm>
#include <cstdio>

#include "CXString.h"

namespace {
constexpr std::size_t kClockLength = 12;
}

CClockStr255::CClockStr255()
{
    Assign(0L);
}

CClockStr255::CClockStr255(long inMilliseconds)
{
    Assign(inMilliseconds);
}

void CClockStr255::Assign(long inMilliseconds)
{
    const ClockParts parts = SplitMilliseconds(inMilliseconds);
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", static_cast<int>(parts.hours),
                                     static_cast<int>(parts.minutes), static_cast<int>(parts.seconds),
                                     static_cast<int>(parts.milliseconds));
    // A formatting error keeps nothing, and longer text is cut: 100 hours formats as 13
    // characters, "100:00:00:000", and loses its last digit.
    const std::size_t kept = length < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), kClockLength);
    AssignBytes(text, kept);
}
