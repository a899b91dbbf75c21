#pragma once
// The system questions the program asks by selector, answered from Linux:
//   'sysv'  the system version as a BCD value; answers kGestaltSystemVersion,
//           the newest system the program knows, so that every "running on
//           this version or newer" test holds
//   'ppcf'  processor features; bit 4 (vector instructions) is set when the
//           CPU has a SIMD unit (SSE2 on x86-64, NEON on ARM)
//   'bbox'  0: never running inside a compatibility environment
// Any other selector answers -5551. Tests replace answers with SetAnswer.
// Used by CMacOSUtilities and CSIMDUtilities.

#include <cstdint>

#include "MacTypes.h"

constexpr OSType gestaltSystemVersion = TypeCode("sysv");
constexpr OSType gestaltPowerPCProcessorFeatures = TypeCode("ppcf");
constexpr OSType gestaltBlueBoxAttr = TypeCode("bbox");
constexpr int gestaltPowerPCHasVectorInstructions = 4; // bit of 'ppcf'
constexpr OSErr gestaltUndefSelectorErr = -5551;

constexpr std::int32_t kGestaltSystemVersion = 0x1039;

// Answers 0 and the selector's value, or gestaltUndefSelectorErr. A null
// response pointer answers kStatusParamErr (-50).
OSErr Gestalt(OSType inSelector, std::int32_t* outResponse);

class GestaltAnswers {
public:
    // Makes the selector answer this status and value until Reset (tests).
    static void SetAnswer(OSType inSelector, OSErr inStatus, std::int32_t inValue);
    static void Reset();
};
