/*
 * Turns a measured peak and a target level into one gain for all channels, which the base class
 * then applies to the audio. The statistics must arrive before the level, through Initialize or
 * command 143, because the gain is worked out only when a level is set.
 */
#include "CEfxNormalizeTo.h"

#include <cmath>

#include "CAppError.h"
#include "CNumericalUtilities.h"
#include "StatusCodes.h"

CEfxNormalizeTo::CEfxNormalizeTo() = default;

CEfxNormalizeTo::~CEfxNormalizeTo() = default;

OSStatus CEfxNormalizeTo::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 2, "NormalizeTo", outName);
    return 0;
}

OSStatus CEfxNormalizeTo::Initialize(std::uint32_t inChannels, const NormalizeToPrms* inPrms)
{
    if (inPrms == nullptr)
        return kStatusNilPointer;
    mPrms = *inPrms;
    return CEfxGain::Initialize(inChannels);
}

OSStatus CEfxNormalizeTo::GetNormalizeToPrms(NormalizeToPrms* outPrms) const
{
    if (outPrms == nullptr)
        return kStatusNilPointer;
    *outPrms = mPrms;
    return 0;
}

OSStatus CEfxNormalizeTo::DoSetNormalizeToPrms(const NormalizeToPrms* inPrms)
{
    if (inPrms == nullptr)
        return kStatusNilPointer;
    // Leaves the gains alone: a new peak counts from the next DoSetNormalizeToGain.
    mPrms = *inPrms;
    return 0;
}

OSStatus CEfxNormalizeTo::DoSetNormalizeToGain(float inTargetDB)
{
    if (mPrms.peakValue == 0.0 || GetGainCount() == 0) {
        DoErrorDebug("Error: [CEfxNormalizeTo::DoSetNormalizeToGain] nothing to normalise", kStatusBadArgument);
        return kStatusBadArgument;
    }
    // A peak of -0.5 with a target of 0 dB gives 1 / 0.5 * 1 = 2; a target of -20 dB gives 2 * 0.1
    // = 0.2. The sign of the peak is dropped so that the gain does not invert the signal.
    const double gain =
        (1.0 / CNumericalUtilities::Abs(mPrms.peakValue)) * std::pow(10.0, static_cast<double>(inTargetDB) / 20.0);
    SetAllGains(static_cast<float>(gain));
    return 0;
}

OSStatus CEfxNormalizeTo::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kEfxNormalizeCmdSetLevel:
        if (inParam != nullptr)
            DoSetNormalizeToGain(*static_cast<const float*>(inParam));
        return 0;
    case kEfxNormalizeCmdSetPrms:
        if (inParam != nullptr)
            DoSetNormalizeToPrms(static_cast<const NormalizeToPrms*>(inParam));
        return 0;
    case kEfxNormalizeCmdSetOption:
        if (inParam == nullptr)
            return 0;
        // Only the low byte is kept, so 0x101 is stored as 1. Unlike the two commands above, this
        // one also goes on to the base class.
        mPrms.optionFlag = static_cast<std::uint8_t>(*static_cast<const std::int32_t*>(inParam) & 0xFF);
        break;
    default:
        break;
    }
    return CEfxGain::DoCommandSelf(inMessage, inParam);
}
