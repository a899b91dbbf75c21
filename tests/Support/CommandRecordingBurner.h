#pragma once
// A CD burner that notes the commands its dialogs send it, as (code, speed)
// pairs (the speed only for the speed command), then carries them out.

#include <cstdint>
#include <utility>
#include <vector>

#include "CAudioCDROMBurner.h"

class CommandRecordingBurner : public CAudioCDROMBurner {
public:
    using Commands = std::vector<std::pair<std::int32_t, std::int32_t>>;

    OSStatus DoCommand(std::int32_t inCommand, void* inParam) override
    {
        const std::int32_t speed = inCommand == kBurnerCmdSetSpeed && inParam != nullptr
                                       ? *static_cast<const std::int32_t*>(inParam)
                                       : 0;
        commands.emplace_back(inCommand, speed);
        return CAudioCDROMBurner::DoCommand(inCommand, inParam);
    }

    Commands commands;
};
