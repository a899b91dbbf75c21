/*
 * Pairs built-in effect IDs with the functions that make the effects. Each creator adapts the
 * table's common signature to the Initialize call its effect class wants, by passing a small
 * lambda to CreateBuiltInEffect, which allocates, initialises and releases on failure. The table
 * stores plain function pointers, so a creator cannot capture anything; the class is fixed by a
 * template argument, and what varies by ID is worked out from inID at each call.
 */
#include "BuiltInEffectCreators.h"

#include "CEfx7BandsEQ.h"
#include "CEfxChorus.h"
#include "CEfxDualDelayWFbk.h"
#include "CEfxMultiTapDelayWFbk.h"
#include "CEfxParametricFilter.h"
#include "CEfxReverbFDN.h"
#include "CEfxSend.h"
#include "CEfxReverbPAllPass.h"
#include "CEfxSVFilter.h"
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
        // The rate goes in first, and Initialize runs only if it was accepted. A rate of 0 skips
        // the setting and goes straight to Initialize.
        OSStatus status = inSampleRate != 0 ? inEffect.DoSetSampleRate(inSampleRate) : 0;
        if (status == 0)
            status = inEffect.Initialize();
        return status;
    });
}

// The resonant filter: the type from the ID (11 to 15 make types 0, 1, 2, 4, 3).
OSStatus CreateSVFilter(std::int32_t inID, std::uint32_t inSampleRate, CAudioEffect** outEffect)
{
    constexpr std::uint32_t kTypes[] = {0, 1, 2, 4, 3};
    // Keeps the table index within 0 to 4. ID 14, for instance, gives index 3 and so type 4.
    if (inID < CBuiltInEffectTable::kIDResLowPass || inID > CBuiltInEffectTable::kIDBandReject)
        return kStatusUnknownBuiltInEffect;
    const std::uint32_t type = kTypes[inID - CBuiltInEffectTable::kIDResLowPass];
    return CreateBuiltInEffect<CEfxSVFilter>(
        outEffect, [type, inSampleRate](CEfxSVFilter& inEffect) { return inEffect.Initialize(type, inSampleRate); });
}

// Effects whose Initialize takes the rate alone.
template <class T>
OSStatus CreateAtRate(std::int32_t, std::uint32_t inSampleRate, CAudioEffect** outEffect)
{
    return CreateBuiltInEffect<T>(outEffect, [inSampleRate](T& inEffect) { return inEffect.Initialize(inSampleRate); });
}

// The send effect: a stereo effect with 2 (ID 37) or 4 (ID 38) inner slots.
OSStatus CreateSlotsSend(std::int32_t inID, std::uint32_t, CAudioEffect** outEffect)
{
    // Any ID but kIDSlotsSend4 gets 2 slots, so another ID registered with this creator would too.
    const std::uint32_t slots = inID == CBuiltInEffectTable::kIDSlotsSend4 ? 4 : 2;
    return CreateBuiltInEffect<CEfxSend>(outEffect,
                                         [slots](CEfxSend& inEffect) { return inEffect.Initialize(2, slots); });
}

} // namespace

void RegisterBuiltInEffectCreators(const BuiltInEffectRegistrar& inRegister)
{
    // The registrar is called at once for each pair and is not kept.
    inRegister(CBuiltInEffectTable::kIDParametricEQ, CreateAtRate<CEfxParametricFilter>);
    inRegister(CBuiltInEffectTable::kID7BandsEQ, Create7BandsEQ);
    inRegister(CBuiltInEffectTable::kIDReverb1, CreateAtRate<CEfxReverbFDN>);
    inRegister(CBuiltInEffectTable::kIDReverb2, CreateAtRate<CEfxReverbPAllPass>);
    inRegister(CBuiltInEffectTable::kIDChorus, CreateDelayEffect<CEfxChorus>);
    inRegister(CBuiltInEffectTable::kIDStereoizer, CreateDelayEffect<CEfxStereoizer>);
    inRegister(CBuiltInEffectTable::kIDDelayWFbk, CreateDelayEffect<CEfxDelayWFbk>);
    inRegister(CBuiltInEffectTable::kIDDualDelayWFbk, CreateDelayEffect<CEfxDualDelayWFbk>);
    inRegister(CBuiltInEffectTable::kIDMultiTapDelayWFbk, CreateDelayEffect<CEfxMultiTapDelayWFbk>);
    // Relies on the five filter IDs being consecutive; a new ID inside this range would also need
    // an entry in kTypes.
    for (std::int32_t id = CBuiltInEffectTable::kIDResLowPass; id <= CBuiltInEffectTable::kIDBandReject; ++id)
        inRegister(id, CreateSVFilter);
    inRegister(CBuiltInEffectTable::kIDSlotsSend2, CreateSlotsSend);
    inRegister(CBuiltInEffectTable::kIDSlotsSend4, CreateSlotsSend);
}
