#pragma once
// CEfx7BandsEQ ("7 Bands Graphic EQ", 'e7EQ'): one 7-band graphic equaliser
// per channel, band gains in dB, a link that applies a band change on one
// channel to the other as well, and 16 programs ("Flat EQ").
//
// Commands: 141 link flag (std::uint32_t*, low byte), 142 a band gain
// (EQChannelGainMsg*), 104 and 105 the channel gains (float*, recorded as
// parameters 15 and 16). A program change replays the left bands (142 ×
// 7), the right bands (142 × 7), the link (141), then 104 and 105; the link
// is off during the replay so the channels are restored apart.
// Parameters: 0-6 left bands, 7-13 right bands (dB), 14 link, 15 and 16 the
// channel gains; 17 maps to nothing.
//
// The equalisers follow the effect's sample rate (command 131) and the rate
// of the processing call.

#include <memory>

#include "C7BandGraphicEQ.h"
#include "CVelmoEffect.h"

constexpr std::int32_t kEfxEQCmdSetLink = 141;        // std::uint32_t* flag
constexpr std::int32_t kEfxEQCmdSetChannelGain = 142; // EQChannelGainMsg*

class CEfx7BandsEQ : public CVelmoEffect {
public:
    static constexpr std::uint32_t kNumOfParameters = 18;

    struct EQChannelGainMsg {
        std::uint32_t channel = 0; // 1 right, any other left
        std::uint32_t band = 0;    // 0 to 6
        float gain = 0.0f;         // dB
    };

    CEfx7BandsEQ();
    ~CEfx7BandsEQ() override;

    // Equalisers at the effect's rate, 16 flat programs, buffers of 8192
    // frames for 2 channels; program 0 stays current (already flat).
    virtual OSStatus Initialize();
    OSStatus InitializePrgBank() override;
    virtual bool AreChannelsInSync() const { return mLink != 0; }
    // Index 0-6 the left equaliser's band centres, 7-13 the right's; else 0.0.
    virtual float GetBandCenterFrequency(std::uint32_t inIndex) const;
    virtual OSStatus DoSetSyncLRChannels(std::uint8_t inFlag);
    virtual OSStatus DoSetEQChannelGain(const EQChannelGainMsg* inMessage);
    virtual OSStatus DoUpdateBankChannelGain(std::uint32_t inChannel, std::uint32_t inBand, float inGain);

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("e7EQ"); }
    std::uint32_t GetNumOfParameters() const override { return kNumOfParameters; }
    float GetParameterValue(std::uint32_t inIndex) const override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    OSStatus DoSetCurrentProgram(std::uint32_t inProgram) override;
    bool HasCustomEditor() const override { return true; }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoResetToDefaults() override;
    OSStatus DoClearProcessorHistorySelf() override;
    OSStatus DoSetSampleRate(std::uint32_t inRate) override;
    using CVelmoEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

    C7BandGraphicEQ* GetEqualiser(std::uint32_t inChannel) const
    {
        return inChannel == 1 ? mRight.get() : mLeft.get();
    }

protected:
    bool HasDSPObjects() const override { return mLeft != nullptr && mRight != nullptr; }
    OSStatus GetMissingDSPStatus() const override { return kStatusMissingObject; }
    bool ChecksDSPObjectsFirst() const override { return true; }
    void ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                       std::uint32_t inFrames) override;

private:
    struct ProgramRow {
        float left[C7BandGraphicEQ::kNumOfBands] = {};
        float right[C7BandGraphicEQ::kNumOfBands] = {};
        std::uint32_t link = 1;
        float leftGain = 1.0f;
        float rightGain = 1.0f;
    };

    ProgramRow* CurrentRow() const;

    std::unique_ptr<C7BandGraphicEQ> mLeft;
    std::unique_ptr<C7BandGraphicEQ> mRight;
    std::uint8_t mLink = 1;
    std::unique_ptr<ProgramRow[]> mBank;
    std::uint32_t mBankCount = 0;
};
