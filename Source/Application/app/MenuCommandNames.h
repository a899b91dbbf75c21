#pragma once
// MenuCommandNames: the names by which the menu bar resource names commands,
// each bound to the named constant of the table that takes it (the
// application's, the document manager's, an editor's or the framework's).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MenuCommandNames {
public:
    struct Entry {
        std::string_view name;
        std::int32_t command;
    };

    // The command of a name; none for a name the program does not know.
    static std::optional<std::int32_t> Find(std::string_view inName);
    static const std::vector<Entry>& All();
};
