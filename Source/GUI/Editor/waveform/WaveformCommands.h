#pragma once
// Commands that belong to the waveform views rather than to the model: no
// model class takes them, so the model passes them to every view bound to
// the same sample, and each view acts on those it handles.

#include <cstdint>

constexpr std::int32_t kViewCmdGestureBegins = 182;
constexpr std::int32_t kViewCmdGestureEnds = 183;
constexpr std::int32_t kViewCmdHZoomIn = 184;
constexpr std::int32_t kViewCmdHZoomOut = 185;
constexpr std::int32_t kViewCmdZoomToPlayback = 186;
constexpr std::int32_t kViewCmdHFullZoomOut = 187;
constexpr std::int32_t kViewCmdZoomToSelection = 188; // CAudioSelection*
constexpr std::int32_t kViewCmdVZoomIn = 189;
constexpr std::int32_t kViewCmdVZoomOut = 190;
constexpr std::int32_t kViewCmdVFullZoomOut = 191;
constexpr std::int32_t kViewCmdHVFullZoomOut = 192;
constexpr std::int32_t kViewCmdScrollToFrame = 193; // std::uint32_t*
// Application commands of a dropped audio file: open it in an editor
// document; convert it to a standard audio file and open the result.
constexpr std::int32_t kAppCmdOpenAudioFile = 1203;   // FSRef*
constexpr std::int32_t kAppCmdImportAudioFile = 12220; // FSRef*
// The Drag Manager's answer to a drop that is not taken.
constexpr std::int32_t kStatusDropRefused = -1857;
// The model asks its views to take the default colours again.
constexpr std::int32_t kViewMsgRefreshColors = 122;
