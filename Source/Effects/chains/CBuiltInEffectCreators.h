#pragma once
// How an effect slot makes a built-in effect from its built-in ID. The
// built-in effects live in a library above this one, so their table of
// creators is installed from there at start-up (SetTable); the slot only
// asks it. An ID that is not a built-in ID, or any ID while no table is
// installed, answers -9374 and makes nothing; so does an ID the table has no
// creator for.
//
// Installed on the main thread before effects are made; main thread only.

#include <cstdint>

#include "MacTypes.h"

class CAudioEffect;

class CBuiltInEffectCreators {
public:
    static constexpr OSStatus kStatusUnknownEffectID = -9374;

    // Makes and initialises the effect of inID for the sample rate; the new
    // effect carries one reference, which the caller owns. Answers 0 or the
    // failure (and then *outEffect is null).
    using Create = OSStatus (*)(std::int32_t inID, std::uint32_t inSampleRate, CAudioEffect** outEffect);

    // Whether inID names a built-in effect (6 to 9, 11 to 20, 37, 38).
    static bool IsBuiltInID(std::int32_t inID);
    // Installs the table (null removes it); answers the previous one.
    static Create SetTable(Create inTable);
    static Create GetTable();

    // The effect of inID: -9374 for an unknown ID or without a table, the
    // table's failure otherwise.
    static OSStatus CreateEffect(std::int32_t inID, std::uint32_t inSampleRate, CAudioEffect** outEffect);
};
