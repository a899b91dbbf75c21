/*
 * Keeps the loop-end offset settings as process-wide atomics, so one thread can change a setting
 * while another reads it; the values are stored independently, so a reader taking flag and length
 * in turn may see one new and one old.
 */
#include "CSampler.h"

#include <atomic>

namespace {
std::atomic<std::uint8_t> gKnownSamplersOffsetLoops{1};
std::atomic<std::uint8_t> gUnknownSamplersOffsetLoops{0};
std::atomic<std::int32_t> gUnknownSamplersOffsetLoopsLen{0};
} // namespace

void CSampler::SetKnownSmplOffsetLoopsFlag(std::uint8_t inFlag) { gKnownSamplersOffsetLoops = inFlag; }
std::uint8_t CSampler::GetKnownSmplOffsetLoopsFlag() { return gKnownSamplersOffsetLoops; }
void CSampler::SetUnknownSmplOffsetLoopsFlag(std::uint8_t inFlag) { gUnknownSamplersOffsetLoops = inFlag; }
std::uint8_t CSampler::GetUnknownSmplOffsetLoopsFlag() { return gUnknownSamplersOffsetLoops; }
void CSampler::SetUnknownSmplOffsetLoopsLen(std::int32_t inFrames) { gUnknownSamplersOffsetLoopsLen = inFrames; }
std::int32_t CSampler::GetUnknownSmplOffsetLoopsLen() { return gUnknownSamplersOffsetLoopsLen; }
