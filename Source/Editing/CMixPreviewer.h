#pragma once
// CMixPreviewer: the previewer of the effects that mix or exchange the
// selection with a second file (mix, cross-replace). The second file is read
// beside the player's audio, aligned to the start of the play range, and
// after its end the effect gets silence.

#include "CAEPreviewer.h"

class CMixPreviewer : public CAEPreviewer {
public:
    using CAEPreviewer::Initialize;
    CMixPreviewer();
    ~CMixPreviewer() override;

    // References the player, the second file and the effect; buffers for
    // both inputs. A failed allocation is answered.
    virtual OSStatus Initialize(CAudioFilePlayer* inPlayer, CAudioFile* inSecondFile, CAudioEffect* inEffect);
    CAudioFile* GetSecondFile() const { return mSecondFile; }

protected:
    bool HasSecondInput() const override { return true; }
    void ReadSecondInput(std::uint32_t inPosition, std::uint16_t inChannels, std::uint32_t inOffset,
                         std::uint32_t inFrames) override;
    // The second file's frame that lies beside the player's inPosition.
    virtual std::int64_t SecondFilePosition(std::uint32_t inPosition) const;
    virtual bool CutsAtSecondFileEnd() const { return true; }

    CAudioFile* mSecondFile = nullptr;
};
