#pragma once
// Writes what a drag promised as a file when a receiver asks for it: the
// selection or the selected region of a player's file, in the file's format,
// into the program's temporary folder, named after the file and numbered so
// that no earlier file is replaced.

#include <string>

class CAudioFilePlayer;
class CAudioSelection;

class CDragFileWriter {
public:
    // The path written, empty on failure (no file, an empty range).
    static std::string WriteSelection(CAudioFilePlayer& inPlayer);
    static std::string WriteSelectedRegion(CAudioFilePlayer& inPlayer);
    static std::string WriteRange(CAudioFilePlayer& inPlayer, CAudioSelection& inRange, const std::string& inSuffix);
};
