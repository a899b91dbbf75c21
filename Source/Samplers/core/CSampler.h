#pragma once
// CSampler: the base of every sampler protocol: progress reporting through
// the application-wide progress display (its Cancel button ends a transfer),
// a reference count (made at 1), and the loop-end offset settings shared by
// the protocols.

#include <cstdint>

#include "CProgressBarUser.h"
#include "CReferenceable.h"

class CSampler : public CProgressBarUser, public CReferenceable {
public:
    CSampler() = default;
    ~CSampler() override = default;

    // Whether loop ends exchanged with samplers of known make are shifted
    // (1 when made), with samplers of unknown make (0), and by how many
    // frames (signed, 0).
    static void SetKnownSmplOffsetLoopsFlag(std::uint8_t inFlag);
    static std::uint8_t GetKnownSmplOffsetLoopsFlag();
    static void SetUnknownSmplOffsetLoopsFlag(std::uint8_t inFlag);
    static std::uint8_t GetUnknownSmplOffsetLoopsFlag();
    static void SetUnknownSmplOffsetLoopsLen(std::int32_t inFrames);
    static std::int32_t GetUnknownSmplOffsetLoopsLen();
};
