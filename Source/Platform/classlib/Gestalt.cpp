/*
 * Answers system questions by selector. Gestalt looks first in a mutex-guarded table of overrides,
 * filled by SetAnswer and emptied by Reset, and falls back to fixed or CPU-derived answers when
 * the selector has no entry.
 */
#include "Gestalt.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

struct Overrides {
    std::mutex mutex;
    std::map<OSType, std::pair<OSErr, std::int32_t>> answers;
};

Overrides& TheOverrides()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static Overrides overrides;
    return overrides;
}

bool HasSIMDUnit()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse2");
#elif defined(__aarch64__) || defined(__ARM_NEON)
    return true;
#else
    return false;
#endif
}

} // namespace

OSErr Gestalt(OSType inSelector, std::int32_t* outResponse)
{
    // Checked before the overrides, so a replaced answer cannot change this status.
    if (outResponse == nullptr)
        return -50;
    {
        Overrides& overrides = TheOverrides();
        std::lock_guard lock(overrides.mutex);
        if (const auto found = overrides.answers.find(inSelector); found != overrides.answers.end()) {
            // An override with a nonzero status leaves the caller's value untouched.
            if (found->second.first == 0)
                *outResponse = found->second.second;
            return found->second.first;
        }
    }
    switch (inSelector) {
    case gestaltSystemVersion: *outResponse = kGestaltSystemVersion; return 0;
    // With a SIMD unit the answer is 1 << 4, that is 16.
    case gestaltPowerPCProcessorFeatures:
        *outResponse = HasSIMDUnit() ? (1 << gestaltPowerPCHasVectorInstructions) : 0;
        return 0;
    case gestaltBlueBoxAttr: *outResponse = 0; return 0;
    default: return gestaltUndefSelectorErr;
    }
}

void GestaltAnswers::SetAnswer(OSType inSelector, OSErr inStatus, std::int32_t inValue)
{
    Overrides& overrides = TheOverrides();
    std::lock_guard lock(overrides.mutex);
    overrides.answers[inSelector] = {inStatus, inValue};
}

void GestaltAnswers::Reset()
{
    Overrides& overrides = TheOverrides();
    std::lock_guard lock(overrides.mutex);
    overrides.answers.clear();
}
