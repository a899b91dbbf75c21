#pragma once
// The program's texts that come with it: the named strings tables (localised
// texts looked up by their English key) and the numbered string lists of the
// older interfaces. Both are UTF-8 data files under Resources/:
//   Resources/Strings/<Table>.strings        "key" = "value"; per entry
//                                            (// and /* */ comments, escapes
//                                            \" \\ \n \t)
//   Resources/StringLists/<ID>.txt           one text per line, line 1 is
//                                            index 1 (escapes \n and \\)
// The folder is $VELMORA_RESOURCES when set, else Resources beside the
// executable (<exe dir>/../Resources, <exe dir>/Resources), else the installed
// share folder. Used by the alerts, CAppError and CResourceUtilities.

#include <cstdint>
#include <optional>
#include <string>

class AppResources {
public:
    // The Resources folder, or an empty string when none is found.
    static std::string GetResourcesFolder();

    // Uses the given folder instead of the search (tests); an empty path
    // returns to the search. Forgets every table read so far.
    static void SetResourcesFolder(const std::string& inFolder);

    // The translation of a key in the named strings table, if it has one.
    static std::optional<std::string> FindLocalizedString(const std::string& inTable, const std::string& inKey);

    // The translation, or the key itself when there is none.
    static std::string CopyLocalizedString(const std::string& inTable, const std::string& inKey);

    // Text number inIndex (1-based) of a string list, UTF-8; empty when the
    // list or the entry does not exist.
    static std::string GetIndString(std::int16_t inListID, std::int16_t inIndex);
};
