#pragma once
// The messages that a region lane broadcasts to the track view, and their
// records. Every record field is a 32-bit word; the region ID is in each.

#include <cstdint>

namespace pllane {

// Records.
struct RegionRecord {
    std::int32_t id = 0;
};
struct ClickRecord {
    std::int32_t id = 0;
    std::uint32_t frame = 0; // counted from the region's start
};
struct MoveRecord {
    std::int32_t dx = 0;     // frames
    std::int32_t dy = 0;     // pixels (down positive) times the frames per pixel
    std::int32_t id = 0;
    std::uint32_t modifiers = 0; // Carbon bits at the click
};
struct LengthRecord {
    std::int32_t id = 0;
    std::int32_t length = 0;
};
struct GainRecord {
    float gain = 0.0f;
    std::int32_t id = 0;
};
struct PointRecord {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t id = 0;
    std::int32_t unused = 0;
};

// Carbon modifier bits as the lanes and the ruler test them.
constexpr std::uint32_t kCmdKey = 0x0100;
constexpr std::uint32_t kShiftKey = 0x0200;
constexpr std::uint32_t kOptionKey = 0x0800;
constexpr std::uint32_t kControlKey = 0x1000;

// Lane messages.
constexpr std::int32_t kMoveBody = 2005;
constexpr std::int32_t kCut = 2006;
constexpr std::int32_t kSplitCDTrack = 2007;
constexpr std::int32_t kSelect = 2008;
constexpr std::int32_t kSelectShift = 2009;
constexpr std::int32_t kSelectCommand = 2010;
constexpr std::int32_t kDoubleClick = 2011;
constexpr std::int32_t kGainDragged = 2012;
constexpr std::int32_t kFadeInEndDragged = 2013;
constexpr std::int32_t kFadeOutStartDragged = 2014;
constexpr std::int32_t kFadeInPointDragged = 2015;
constexpr std::int32_t kFadeOutPointDragged = 2016;
constexpr std::int32_t kGainPressed = 2017;
constexpr std::int32_t kFadeInEndPressed = 2018;
constexpr std::int32_t kFadeOutStartPressed = 2019;
constexpr std::int32_t kMoveStarts = 2020;
constexpr std::int32_t kFadeInPointPressed = 2021;
constexpr std::int32_t kFadeOutPointPressed = 2022;
constexpr std::int32_t kGainReleased = 2023;
constexpr std::int32_t kFadeInEndReleased = 2024;
constexpr std::int32_t kFadeOutStartReleased = 2025;
constexpr std::int32_t kMoveEnds = 2026;
constexpr std::int32_t kFadeInPointReleased = 2027;
constexpr std::int32_t kFadeOutPointReleased = 2028;
constexpr std::int32_t kFadeInEndDoubleClicked = 2029;
constexpr std::int32_t kFadeOutStartDoubleClicked = 2030;
constexpr std::int32_t kFadeInPointDoubleClicked = 2031;
constexpr std::int32_t kFadeOutPointDoubleClicked = 2032;
constexpr std::int32_t kGainDoubleClicked = 2033;
constexpr std::int32_t kTrimStartDragged = 2034;
constexpr std::int32_t kTrimEndDragged = 2035;
constexpr std::int32_t kTrimStartStarts = 2036;
constexpr std::int32_t kTrimEndStarts = 2037;
constexpr std::int32_t kTrimEndEnds = 2038;
constexpr std::int32_t kTrimStartEnds = 2039;
constexpr std::int32_t kCDHeadDoubleClicked = 2041;

// Stage controls: value (movement), first (press), last (release), double click.
constexpr std::int32_t kStageValue = 1500;
constexpr std::int32_t kStageFirst = 2000;
constexpr std::int32_t kStageLast = 3000;
constexpr std::int32_t kStageDouble = 4000;

} // namespace pllane
