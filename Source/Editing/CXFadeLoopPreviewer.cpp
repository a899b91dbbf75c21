/*
 * Places the second file's read position one cycle length before inPosition; the result is
 * negative near the start.
 */
#include "CXFadeLoopPreviewer.h"

#include "CAudioFilePlayer.h"

CXFadeLoopPreviewer::CXFadeLoopPreviewer() = default;

CXFadeLoopPreviewer::~CXFadeLoopPreviewer() = default;

std::int64_t CXFadeLoopPreviewer::SecondFilePosition(std::uint32_t inPosition) const
{
    return static_cast<std::int64_t>(inPosition) - mPlayer->GetCycleLength();
}
