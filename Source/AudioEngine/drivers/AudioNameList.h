#pragma once
// The list of names that the driver's and devices' list queries fill (device,
// channel, stream, format, source and clock names), in UTF-8, one entry per
// menu item of the set-up dialog. A query empties the list before it fills it
// unless it says it appends.

#include <string>
#include <vector>

using AudioNameList = std::vector<std::string>;
