#pragma once
// The records the editor's sheets send to the editor document with their
// commands; the document reads them without the sheets' headers.

#include <cstdint>

// 20352: insert a length of silence at a position (frames).
struct InsertSilenceRecord {
    std::uint32_t position = 0;
    std::uint32_t length = 0;
};

// 22601: resample the file to a rate with a converter quality (1-based item).
struct ResampleRecord {
    std::uint32_t sampleRate = 0;
    std::int32_t qualityID = 0;
};

// 2245: a loop of bars x beats per bar + further beats at a tempo, placed by
// placement (1 the play position, 2 ending at the file's end, 3 the file's
// start, 4 the edit position).
struct BpmLoopRecord {
    std::int32_t beatsPerBar = 0;
    std::int32_t bars = 0;
    std::int32_t furtherBeats = 0;
    float tempo = 0.0f;
    std::int16_t placement = 0;
};
