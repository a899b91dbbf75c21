#pragma once
// The answer of the sheet that asks how a marker list becomes PlayList
// tracks (command 17140): whether a first track runs from the file's start to
// the first marker, and its name (empty: the default name).

#include <cstdint>

#include "CXString.h"

constexpr std::int32_t kCmdMarkerListToTracks = 17140;

struct MarkerListToTracksAnswer {
    std::uint8_t addFirst = 0;
    CXString name;
};
