#pragma once
// The processing settings of the batch processor that a preset keeps: the
// output file parameters, the normalise-to level, the fade lengths and curves
// and the 128 function switches. A plain value, so that a preset can be read
// into a copy and applied only once all of it has been read.

#include <array>
#include <cstdint>

// Function switches of the control panel.
constexpr std::uint32_t kBatchSwitchCount = 128;
constexpr std::uint32_t kBatchFuncDCOffset = 0;
constexpr std::uint32_t kBatchFuncPitch = 1;
constexpr std::uint32_t kBatchFuncEffectChain = 2;
constexpr std::uint32_t kBatchFuncFades = 3;
constexpr std::uint32_t kBatchFuncNormalize = 4;
constexpr std::uint32_t kBatchFuncDeclick = 5;
constexpr std::uint32_t kBatchFuncDither = 6;

// Output file parameters; -1 keeps the source's value.
struct BatchOutFilePrms {
    static constexpr std::int32_t kKeep = -1;
    static constexpr std::int32_t kFormatAIFF = 1;
    static constexpr std::int32_t kFormatWAVE = 2;
    static constexpr std::int32_t kFormatSDII = 3;
    static constexpr std::int32_t kMonoMix = 1;
    static constexpr std::int32_t kMonoLeft = 2;
    static constexpr std::int32_t kMonoRight = 3;

    std::int32_t fileFormat = kKeep;
    std::int32_t channels = kKeep;
    std::int32_t monoSource = kMonoMix;
    std::int32_t bits = kKeep;
    std::uint8_t float32 = 0;
    std::int32_t sampleRate = kKeep;
    std::int32_t quality = 4;

    bool operator==(const BatchOutFilePrms&) const = default;
};

struct BatchSettings {
    BatchOutFilePrms out;
    float normalizeTo = 0.0f;           // dB
    std::uint32_t fadeIn = 0;           // ms
    std::uint32_t fadeOut = 0;          // ms
    double fadeInExp = 0.5;
    double fadeOutExp = 0.75;
    std::array<std::uint8_t, kBatchSwitchCount> switches{};

    bool operator==(const BatchSettings&) const = default;
};
