/*
 * Builds a fresh envelope of five stages on top of the base effect and later swaps single stages
 * in it. Initialize appends the stages in playing order, so it has to succeed before
 * DoSetHAHDStage has anything to replace. Both work by sending stage messages through DoCommand.
 */
#include "CEfxHAHDHEnv.h"

#include "CAppError.h"

OSStatus CEfxHAHDHEnv::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 0, "[HAHD] Enveloper", outName);
    return 0;
}

OSStatus CEfxHAHDHEnv::Initialize(std::uint32_t inSampleRate)
{
    // The base comes first, since its status decides whether any stage is appended.
    OSStatus status = CEfxEnvelope::Initialize(inSampleRate);
    CEnvelopeStage stage(1.0, 1.0, 0, 0);
    // Length and curve (exponent; -1 none) of hold, attack, hold, decay, hold.
    const std::int64_t lengths[] = {0, 0, -1, 0, 0};
    const double exponents[] = {-1.0, 0.5, -1.0, 0.5, -1.0};
    for (std::size_t k = 0; k < 5 && status == 0; ++k) {
        stage.SetEnvLength(lengths[k]);
        // A negative exponent marks a hold; 0.5 for the second and fourth stage takes the other
        // branch and sets a curve.
        if (exponents[k] < 0.0) {
            status = stage.SetTableByExponent(-1.0);
        } else {
            EnvelopeFadePrms prms;
            prms.kind = CEnvelopeStage::kKindExponent;
            prms.exponent = exponents[k];
            status = stage.SetEnvelopeFadePrms(&prms);
        }
        // Stage numbers start at 1, so k = 0 becomes the first hold.
        EnvelopeStageMsg message{kSelectBoth, static_cast<std::uint32_t>(k + 1), &stage};
        if (status == 0)
            status = DoCommand(kEfxEnvCmdAppendStage, &message);
    }
    if (status != 0)
        DoErrorDebug("Error: [CEfxHAHDHEnv::Initialize] FAILED", status);
    return status;
}

OSStatus CEfxHAHDHEnv::DoSetHAHDStage(std::uint32_t inIndex, CEnvelopeStage* inStage, std::int16_t inSelector)
{
    // Channels in sync override the caller's selector, so a request for the left alone still
    // reaches both.
    const std::int16_t selector = AreChannelsInSync() ? static_cast<std::int16_t>(kSelectBoth) : inSelector;
    if (selector == kSelectLeft || selector == kSelectBoth) {
        EnvelopeStageMsg message{kSelectLeft, inIndex, inStage};
        DoCommand(kEfxEnvCmdSetStage, &message);
    }
    if (selector == kSelectRight || selector == kSelectBoth) {
        EnvelopeStageMsg message{kSelectRight, inIndex, inStage};
        DoCommand(kEfxEnvCmdSetStage, &message);
    }
    return 0;
}
