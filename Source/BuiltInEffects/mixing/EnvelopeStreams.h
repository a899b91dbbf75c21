#pragma once
// The processing shared by the effects that shape several streams with fade
// envelopes and sum them (mix, cross-fade loop, cross-fade paste). The input
// array holds inCount x inChannels buffers, stream after stream; each
// envelope processes its stream in place at the absolute position; the
// output is their sum (added to it with inAdd). Without envelopes (or when
// they produce nothing) the first stream is copied through. Answers the
// frames written.

#include <cstdint>

#include "MacTypes.h"

class CEfxInOutGain;
class CVelmoEffect;

std::uint32_t SumEnvelopeStreams(CEfxInOutGain* const* inEnvelopes, std::uint32_t inCount, bool inBypassed,
                                 std::uint64_t inPosition, float** ioInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t inAdd);

// The processing call of those effects: the frame count set to 0 first; 0
// frames -9380; 3290 while the effect is locked, -9382 while it is off (the
// meters cleared); null buffers answer 0; then the streams summed and the
// meters fed with the first stream.
OSStatus ProcessEnvelopeStreamsCall(CVelmoEffect& ioEffect, CEfxInOutGain* const* inEnvelopes,
                                    std::uint32_t inCount, std::uint64_t inPosition, float** ioInput,
                                    float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                                    std::uint32_t* outProduced, std::uint8_t inAdd);
