#include "BuiltInEffectCreators.h"

#include "CEfx7BandsEQ.h"
#include "CEfxChorus.h"
#include "CEfxDualDelayWFbk.h"
#include "CEfxMultiTapDelayWFbk.h"
#include "CEfxStereoizer.h"

namespace {

// The delay family: Initialize (rate, default maximum delay).
template <class T>
OSStatus CreateDelayEffect(std::int32_t, std::uint32_t inSampleRate, CAudioEffect** outEffect)
{
    return CreateBuiltInEffect<T>(outEffect, [inSampleRate](T& inEffect) {
        return inEffect.Initialize(inSampleRate, -1);
    });
}

// The equaliser: Initialize (), then the rate.
OSStatus Create7BandsEQ(std::int32_t, std::uint32_t inSampleRate, CAudioEffect** outEffect)
{
    return CreateBuiltInEffect<CEfx7BandsEQ>(outEffect, [inSampleRate](CEfx7BandsEQ& inEffect) {
        OSStatus status = inSampleRate != 0 ? inEffect.DoSetSampleRate(inSampleRate) : 0;
        if (status == 0)
            status = inEffect.Initialize();
        return status;
    });
}

} // namespace

void RegisterBuiltInEffectCreators(const BuiltInEffectRegistrar& inRegister)
{
    inRegister(CBuiltInEffectTable::kID7BandsEQ, Create7BandsEQ);
    inRegister(CBuiltInEffectTable::kIDChorus, CreateDelayEffect<CEfxChorus>);
    inRegister(CBuiltInEffectTable::kIDStereoizer, CreateDelayEffect<CEfxStereoizer>);
    inRegister(CBuiltInEffectTable::kIDDelayWFbk, CreateDelayEffect<CEfxDelayWFbk>);
    inRegister(CBuiltInEffectTable::kIDDualDelayWFbk, CreateDelayEffect<CEfxDualDelayWFbk>);
    inRegister(CBuiltInEffectTable::kIDMultiTapDelayWFbk, CreateDelayEffect<CEfxMultiTapDelayWFbk>);
}
