#pragma once
// The effects' alert texts: items of string list 12011.

#include <cstdint>

constexpr std::int16_t kEffectAlertsList = 12011;
constexpr std::int16_t kAlertForeignEffect = 1;    // a program or bank of another effect
constexpr std::int16_t kAlertChunkMissing = 2;     // a program or bank without the state data
constexpr std::int16_t kAlertUnreadable = 4;       // any other load failure
constexpr std::int16_t kAlertPlugInNotLoaded = 6;  // a plug-in that cannot be loaded
constexpr std::int16_t kAlertBankNotSaved = 8;     // a failed bank save
