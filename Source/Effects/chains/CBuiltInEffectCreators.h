#pragma once
// The table through which an effect slot makes a built-in effect from its
// built-in ID. The built-in effects live in a library above this one, so
// each fills its row from there at start-up (SetCreator); the slot only
// looks rows up. An ID that is not a built-in ID, or whose row is empty,
// answers -9374 and makes nothing.
//
// Rows are set on the main thread before effects are made; lookups come
// from the main thread only.

#include <cstdint>

#include "MacTypes.h"

class CAudioEffect;

class CBuiltInEffectCreators {
public:
    static constexpr OSStatus kStatusUnknownEffectID = -9374;
    static constexpr std::int32_t kFirstID = 6;
    static constexpr std::int32_t kLastID = 38;

    // Makes and initialises the effect of the row for the sample rate; the
    // new effect carries one reference, which the caller owns. Answers 0 or
    // the failure (and then *outEffect stays null).
    using Creator = OSStatus (*)(std::uint32_t inSampleRate, CAudioEffect** outEffect);

    // Whether inID names a built-in effect (6 to 9, 11 to 20, 37, 38).
    static bool IsBuiltInID(std::int32_t inID);
    // Sets the row of inID (null empties it); answers the previous row. An ID
    // that is not a built-in ID changes nothing and answers null.
    static Creator SetCreator(std::int32_t inID, Creator inCreator);
    static Creator GetCreator(std::int32_t inID);
    // Empties every row.
    static void ClearAll();

    // The effect of inID: -9374 for an unknown ID or an empty row, the
    // creator's failure otherwise.
    static OSStatus Create(std::int32_t inID, std::uint32_t inSampleRate, CAudioEffect** outEffect);
};
