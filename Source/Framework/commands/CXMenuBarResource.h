#pragma once
// CXMenuBarResource: a menu bar described by a text resource, read at
// start-up and built over the shared action set. One entry a line:
//   menu <title>                        a menu of the bar; "&" before a letter of the
//                                       title makes it the menu's mnemonic (Alt+letter
//                                       opens it), "&&" is an "&"; each letter once a bar
//   item <Command> | <text> [| <key>]   an item; the key in portable text ("Ctrl+Shift+S")
//   submenu <Command> | <title>         an item with a submenu, up to its "end"; the
//   end                                 command names the parent (recent files, plug-ins),
//                                       "-" when it needs none
//   list <Name>                         items made each time the menu opens, by the
//                                       filler installed under that name
//   -                                   a separator
//   # ...                               a comment; blank lines are skipped
// Commands are names that the program's lookup turns into its numbers; a
// name it does not know leaves its item out (reported once). Texts are keys
// the program translates. Status is asked on every menu's aboutToShow.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CXCommandActions;
class QMenu;
class QMenuBar;
class QString;

class CXMenuBarResource {
public:
    struct Entry {
        enum Kind { kItem, kSeparator, kSubmenu, kList };
        Kind kind = kItem;
        std::string command; // command name; list name for kList
        std::string text;
        std::string key;
        std::vector<Entry> children;
        int line = 0;
    };
    struct Menu {
        std::string title; // without the mnemonic's mark: the key of its text
        char mnemonic = 0; // the letter or digit Alt opens the menu with; 0 for none
        std::vector<Entry> entries;
    };
    // One item of a list: the command it sends and its text.
    struct ListItem {
        std::int32_t command = 0;
        std::string text;
    };

    using CommandLookup = std::function<std::optional<std::int32_t>(const std::string&)>;
    using TextLookup = std::function<std::string(const std::string&)>;
    using ListFiller = std::function<std::vector<ListItem>()>;

    // Parses the resource's text; false with "line N: ..." in outError for a
    // malformed line (outMenus then holds nothing).
    static bool Parse(const std::string& inText, std::vector<Menu>& outMenus, std::string& outError);
    // Reads and parses the file; false with the reason when it cannot.
    static bool Load(const std::string& inPath, std::vector<Menu>& outMenus, std::string& outError);

    // The menus' titles alone, into an empty bar: Build fills these very
    // menus later (a window can show the bar before its items are made).
    static void BuildTitles(const std::vector<Menu>& inMenus, QMenuBar& ioBar, const TextLookup& inTexts);

    // Builds the menus into the bar (into the menus BuildTitles made, where
    // it did): each item's command gets one action of the set (made here
    // when the set has none), shared with every window's keys. The names
    // the lookup does not know are returned.
    static std::vector<std::string> Build(const std::vector<Menu>& inMenus, QMenuBar& ioBar,
                                          CXCommandActions& ioActions, const CommandLookup& inLookup,
                                          const TextLookup& inTexts,
                                          const std::map<std::string, ListFiller>& inLists);

    // A menu title as the bar shows it: the text (where "&" is already
    // "&&") with the mnemonic marked at the first place the letter appears
    // in either case, or after it in brackets when it does not appear (a
    // translated title).
    static QString MarkMnemonic(const QString& inText, char inMnemonic);

    // The property of a list's items, and of the hidden item that marks the
    // list's place: the list's name.
    static constexpr const char* kListProperty = "menuList";
    static constexpr const char* kListMarkerProperty = "menuListMarker";
};
