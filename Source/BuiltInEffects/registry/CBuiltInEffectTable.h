#pragma once
// The table of built-in effects by built-in ID: the effect slot creates a
// built-in effect through it. Each effect that exists fills its entry with a
// creator that makes the effect and initialises it for a sample rate; an ID
// without an entry (an effect that does not exist, or not a built-in ID at
// all) answers kStatusUnknownBuiltInEffect and creates nothing.
//
// Built-in IDs: 6 the four-band parametric equaliser, 7 the 7-band graphic equaliser, 8 Reverb 1, 9 Chorus, 11 to 15 the
// resonant filter, 16 Stereoizer, 17 feedback Delay, 18 DualDelay, 19
// MultiTap Delay (37 and 38 belong to the effects that register themselves
// elsewhere).
//
// Main thread only.

#include <cstdint>

#include "MacTypes.h"

class CAudioEffect;

// An ID with no creator, or a creator that refuses the ID.
constexpr OSStatus kStatusUnknownBuiltInEffect = -9374;

class CBuiltInEffectTable {
public:
    enum : std::int32_t {
        kIDParametricEQ = 6,
        kID7BandsEQ = 7,
        kIDReverb1 = 8,
        kIDChorus = 9,
        kIDResLowPass = 11,   // the resonant filter, types 0, 1, 2, 4, 3 for 11 to 15
        kIDResHighPass = 12,
        kIDResBandPass = 13,
        kIDResBandPass2 = 14,
        kIDBandReject = 15,
        kIDStereoizer = 16,
        kIDDelayWFbk = 17,
        kIDDualDelayWFbk = 18,
        kIDMultiTapDelayWFbk = 19,
        kIDReverb2 = 20,
        kIDSlotsSend2 = 37,   // the send effect with 2 inner slots
        kIDSlotsSend4 = 38,   // and with 4
    };

    // Makes the effect of inID and initialises it for inSampleRate; on
    // success *outEffect holds it with one reference that the caller owns
    // (Release to dispose). Creating an ID that is not built in answers
    // kStatusUnknownBuiltInEffect.
    using Creator = OSStatus (*)(std::int32_t inID, std::uint32_t inSampleRate, CAudioEffect** outEffect);

    // Fills (or replaces) the entry of inID; a null creator empties it.
    static void Register(std::int32_t inID, Creator inCreator);
    static bool IsRegistered(std::int32_t inID);

    // On any failure *outEffect is null and the status is answered:
    // kStatusUnknownBuiltInEffect for an ID without a creator, 'nilP' for a
    // null out pointer, else the creation or initialisation failure.
    static OSStatus Create(std::int32_t inID, std::uint32_t inSampleRate, CAudioEffect** outEffect);
};
