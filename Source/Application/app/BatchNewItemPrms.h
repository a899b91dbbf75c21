#pragma once
// The request that an editor document posts to the application as command
// 1656 to put its file, or a range of it, into the batch processor: the
// item's ID (-1: after the last), the file player, the range (null: the
// whole file) and the new item, which the batch processor fills in.

#include <cstdint>

class CAudioFilePlayer;
class CAudioSelection;

constexpr std::int32_t kAppCmdAddBatchItem = 1656;
constexpr std::int32_t kAppCmdAddPlayListTrack = 1706;

struct BatchNewItemPrms {
    std::int32_t itemID = -1;
    CAudioFilePlayer* player = nullptr;
    CAudioSelection* selection = nullptr;
    void* item = nullptr; // out
};
