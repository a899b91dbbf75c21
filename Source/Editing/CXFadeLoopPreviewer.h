#pragma once
// CXFadeLoopPreviewer: the previewer of the cross-fade loop. Its effect gets
// beside the current audio the audio one loop length earlier, read from the
// player's file opened a second time.

#include "CMixPreviewer.h"

class CXFadeLoopPreviewer : public CMixPreviewer {
public:
    CXFadeLoopPreviewer();
    ~CXFadeLoopPreviewer() override;

protected:
    std::int64_t SecondFilePosition(std::uint32_t inPosition) const override;
    // The range lies before the play range: never cut at the file's end.
    bool CutsAtSecondFileEnd() const override { return false; }
};
