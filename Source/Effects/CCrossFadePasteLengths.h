#pragma once
// CCrossFadePasteLengths: what a cross-fade paste effect tells the off-line
// paste about its two fades: the frames over which the inserted material
// fades in over the audio after the insertion point, and the frames over
// which it fades out into the audio before it. A cross-fade paste effect
// derives from it beside its effect base.

#include <cstdint>

class CCrossFadePasteLengths {
public:
    virtual ~CCrossFadePasteLengths() = default;
    virtual std::uint32_t GetFadeInLength() const = 0;
    virtual std::uint32_t GetFadeOutLength() const = 0;
};
