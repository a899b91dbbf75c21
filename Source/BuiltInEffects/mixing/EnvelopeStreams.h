#pragma once
// The processing shared by the effects that shape several streams with fade
// envelopes and sum them (mix, cross-fade loop, cross-fade paste). The input
// array holds inCount x inChannels buffers, stream after stream; each
// envelope processes its stream in place at the absolute position; the
// output is their sum (added to it with inAdd). Without envelopes (or when
// they produce nothing) the first stream is copied through. Answers the
// frames written.

#include <cstdint>

class CEfxInOutGain;

std::uint32_t SumEnvelopeStreams(CEfxInOutGain* const* inEnvelopes, std::uint32_t inCount, bool inBypassed,
                                 std::uint64_t inPosition, float** ioInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t inAdd);
