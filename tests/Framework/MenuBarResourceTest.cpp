// The menu bar resource: its text read into menus, a damaged text refused
// with the line that is wrong, and the menus built over the shared actions
// with the lists made each time a menu opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "CXCommandActions.h"
#include "CXMenuBarResource.h"

namespace {

using Entry = CXMenuBarResource::Entry;

// Comment lines, blank lines and "end" make no entry, so the indices below count three entries in
// File: the item, the separator and the submenu. Inner is nested under the submenu's children and
// does not become a fourth.
TEST(MenuBarResourceTest, ReadsMenusItemsSubmenusListsAndSeparators)
{
    // The indent before the inner item and the spaces around each "|" must not reach the parsed
    // fields, which are compared exactly below. Inner also shows that the third field, the key,
    // can be left out.
    const std::string text = "# comment\n"
                             "menu File\n"
                             "item NewFile | New... | Ctrl+N\n"
                             "-\n"
                             "submenu Recent | Open Recent\n"
                             "  item Inner | Inner\n"
                             "end\n"
                             "\n"
                             "menu Window\n"
                             "list Documents\n";
    std::vector<CXMenuBarResource::Menu> menus;
    std::string error;
    ASSERT_TRUE(CXMenuBarResource::Parse(text, menus, error)) << error;
    // The size checks are fatal because the lines after them index into the vectors; going on
    // after a wrong size would read past the end.
    ASSERT_EQ(menus.size(), 2u);
    ASSERT_EQ(menus[0].entries.size(), 3u);
    EXPECT_EQ(menus[0].entries[0].kind, Entry::kItem);
    EXPECT_EQ(menus[0].entries[0].command, "NewFile");
    EXPECT_EQ(menus[0].entries[0].text, "New...");
    EXPECT_EQ(menus[0].entries[0].key, "Ctrl+N");
    EXPECT_EQ(menus[0].entries[1].kind, Entry::kSeparator);
    ASSERT_EQ(menus[0].entries[2].kind, Entry::kSubmenu);
    ASSERT_EQ(menus[0].entries[2].children.size(), 1u);
    EXPECT_EQ(menus[0].entries[2].children[0].command, "Inner");
    EXPECT_EQ(menus[1].title, "Window");
    EXPECT_EQ(menus[1].entries[0].kind, Entry::kList);
    // A list line keeps its name in the same field an item uses for its command. Build later looks
    // up the list's maker by that name.
    EXPECT_EQ(menus[1].entries[0].command, "Documents");
}

TEST(MenuBarResourceTest, ADamagedTextIsRefusedWithItsLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"item A | a\n", "line 1: an entry before the first menu"},
             Case{"menu\n", "line 1: a menu without a title"},
             Case{"menu M\nitem A\n", "line 2: \"item\" wants a command and a text and maybe a key"},
             Case{"menu M\nitem A | a | Ctrl+N | more\n", "line 2: \"item\" wants a command and a text and maybe a key"},
             Case{"menu M\nitem A | a | Ctrl+Nowhere\n", "line 2: an unknown key \"Ctrl+Nowhere\""},
             Case{"menu M\nsubmenu S | s\n", "line 2: a submenu without its \"end\""},
             Case{"menu M\nsubmenu S | s\nmenu N\n", "line 3: a menu inside a submenu (missing \"end\")"},
             Case{"menu M\nend\n", "line 2: \"end\" without a submenu"},
             Case{"menu M\nlist\n", "line 2: a list without a name"},
             Case{"menu M\nbutton B\n", "line 2: an unknown entry \"button\""},
             Case{"menu File&\n", "line 1: \"&\" marks no letter or digit in \"File&\""},
             Case{"menu &-Top\n", "line 1: \"&\" marks no letter or digit in \"&-Top\""},
             Case{"menu &Fi&le\n", "line 1: two mnemonics in \"&Fi&le\""},
             Case{"menu &File\nmenu &format\n", "line 2: the mnemonic F of \"format\" is taken by \"File\""},
         }) {
        // The vector starts with an old menu in it, so the check for emptiness proves that a
        // refused text clears what the caller had. Had it started empty, a Parse that left its
        // output alone would pass as well.
        std::vector<CXMenuBarResource::Menu> menus = {{"old", 0, {}}};
        std::string error;
        EXPECT_FALSE(CXMenuBarResource::Parse(c.text, menus, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(menus.empty()) << c.text;
    }
    std::vector<CXMenuBarResource::Menu> menus;
    std::string error;
    // Load reports a file it can't open in the same way as a damaged text, by false and a message.
    // Only the presence of the message is checked here, not its wording.
    EXPECT_FALSE(CXMenuBarResource::Load("/nonexistent/MainMenu.txt", menus, error));
    EXPECT_FALSE(error.empty());
}

// A file is read as it is now: loaded again after it was written again (or
// damaged), it gives its new menus, not the ones read before.
TEST(MenuBarResourceTest, AFileWrittenAgainIsReadAgain)
{
    // The process number in the name keeps test runs going on at the same time from overwriting
    // each other's file.
    const std::string path = ::testing::TempDir() + "MenuBarResourceTest-" + std::to_string(::getpid()) + ".txt";
    // The stream is closed when the lambda returns, so the whole text is in the file before the
    // next Load. Truncating matters for the last write, which is shorter than the one before and
    // would otherwise leave old lines behind it.
    const auto write = [&path](const char* inText) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << inText;
    };
    std::vector<CXMenuBarResource::Menu> menus;
    std::string error;
    write("menu First\nitem A | a\n");
    ASSERT_TRUE(CXMenuBarResource::Load(path, menus, error)) << error;
    // The second load of an unchanged file must replace the menus and not add to them: the size
    // checked next is still 1.
    ASSERT_TRUE(CXMenuBarResource::Load(path, menus, error)) << error;
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].title, "First");
    write("menu First\nitem A | a\nmenu Second\nitem B | b\n");
    ASSERT_TRUE(CXMenuBarResource::Load(path, menus, error)) << error;
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].title, "Second");
    // After two good versions the damaged one must fail with its own error, which a result
    // remembered from an earlier load would hide.
    write("item A | a\n");
    EXPECT_FALSE(CXMenuBarResource::Load(path, menus, error));
    EXPECT_EQ(error, "line 1: an entry before the first menu");
    std::remove(path.c_str());
}

// The title's key is read without the mark; the bar shows the translated
// title with the letter marked where it first appears, so that Alt+letter
// opens the menu, and an "&" of the text itself stays an "&".
TEST(MenuBarResourceTest, MenuTitlesCarryTheirMnemonics)
{
    std::vector<CXMenuBarResource::Menu> menus;
    std::string error;
    // In "R&&&B" the first two "&" stand for one literal "&" and the third marks the B, which
    // gives the title "R&B" and the mnemonic B. The letter is kept as a capital, so "Pl&ug-ins"
    // gives U, and a title without a mark gives 0.
    ASSERT_TRUE(CXMenuBarResource::Parse("menu &File\nmenu Pl&ug-ins\nmenu R&&&B\nmenu Plain\n", menus, error)) << error;
    ASSERT_EQ(menus.size(), 4u);
    const std::vector<std::pair<std::string, char>> read = {
        {menus[0].title, menus[0].mnemonic}, {menus[1].title, menus[1].mnemonic},
        {menus[2].title, menus[2].mnemonic}, {menus[3].title, menus[3].mnemonic}};
    EXPECT_EQ(read, (std::vector<std::pair<std::string, char>>{{"File", 'F'}, {"Plug-ins", 'U'}, {"R&B", 'B'}, {"Plain", 0}}));

    struct Case {
        const char* text; // as the program's texts give it: "&" doubled
        char mnemonic;
        const char* shown;
        QKeySequence key;
    };
    // The letter is looked for without regard to case, so U marks the small u of "Plug-ins".
    // "Datei" has no F, so the marked letter is added in parentheses at its end. With mnemonic 0
    // the text comes back unchanged, and its doubled "&" gives no key.
    for (const Case& c : {
             Case{"File", 'F', "&File", QKeySequence(Qt::ALT | Qt::Key_F)},
             Case{"Plug-ins", 'U', "Pl&ug-ins", QKeySequence(Qt::ALT | Qt::Key_U)},
             Case{"R&&B", 'B', "R&&&B", QKeySequence(Qt::ALT | Qt::Key_B)},
             Case{"Datei", 'F', "Datei (&F)", QKeySequence(Qt::ALT | Qt::Key_F)},
             Case{"Tom && Jerry", 0, "Tom && Jerry", QKeySequence()},
         }) {
        const QString shown = CXMenuBarResource::MarkMnemonic(QString::fromUtf8(c.text), c.mnemonic);
        EXPECT_EQ(shown.toStdString(), c.shown) << c.text;
        // Qt reads the marked text itself here, so the case fails if a mark is written in a way
        // that Qt would not turn into Alt and the letter.
        EXPECT_EQ(QKeySequence::mnemonic(shown), c.key) << c.text;
    }

    QMenuBar bar;
    CXCommandActions actions;
    // These menus have no entries, so the name lookup can answer nothing and the map of lists can
    // be empty. The text function receives the title without its mark ("R&B") and must return it
    // with a literal "&" doubled; the mnemonic is marked after that.
    CXMenuBarResource::Build(
        menus, bar, actions, [](const std::string&) { return std::optional<std::int32_t>(); },
        [](const std::string& inKey) { return inKey == "R&B" ? std::string("R&&B") : inKey; }, {});
    std::vector<std::string> titles;
    for (const QAction* action : bar.actions())
        titles.push_back(action->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "Pl&ug-ins", "R&&&B", "Plain"}));
}

TEST(MenuBarResourceTest, BuildsSharedActionsLeavesOutUnknownNamesAndRemakesListsOnOpening)
{
    std::vector<CXMenuBarResource::Menu> menus;
    std::string error;
    // The text sets up each case checked below: First is named in two menus with different texts,
    // Unknown has no number in the map, Parent is a submenu with a command of its own, and Docs
    // stands before a separator so that its place can be seen.
    ASSERT_TRUE(CXMenuBarResource::Parse("menu File\n"
                                         "item First | First | Ctrl+Shift+F\n"
                                         "item Unknown | Nobody\n"
                                         "submenu Parent | Sub\n"
                                         "end\n"
                                         "menu Window\n"
                                         "item First | Again\n"
                                         "list Docs\n"
                                         "-\n",
                                         menus, error))
        << error;
    const std::map<std::string, std::int32_t> names = {{"First", 7001}, {"Parent", 7002}};
    int documents = 1;
    QMenuBar bar;
    CXCommandActions actions;
    const std::vector<std::string> unknown = CXMenuBarResource::Build(
        menus, bar, actions,
        [&](const std::string& inName) -> std::optional<std::int32_t> {
            // An empty answer makes Build leave the item out and return its name, instead of
            // failing the whole menu bar.
            const auto found = names.find(inName);
            return found != names.end() ? std::optional<std::int32_t>(found->second) : std::nullopt;
        },
        [](const std::string& inKey) { return "[" + inKey + "]"; },
        {{"Docs", [&] {
              // This runs each time the Window menu opens, after Build has returned. It captures
              // by reference, so it sees the count as it is at that moment, and the variable has
              // to outlive the menus.
              std::vector<CXMenuBarResource::ListItem> items;
              for (int i = 0; i < documents; ++i)
                  items.push_back({8000 + i, "Doc " + std::to_string(i)});
              return items;
          }}});
    EXPECT_EQ(unknown, std::vector<std::string>{"Unknown"});
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.actions()[0]->text(), "[File]");
    QMenu* file = bar.actions()[0]->menu();
    QMenu* window = bar.actions()[1]->menu();
    ASSERT_EQ(file->actions().size(), 2) << "the unknown item is left out";
    QAction* first = actions.Find(7001);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(file->actions()[0], first);
    EXPECT_EQ(window->actions()[0], first) << "one action per command, in every menu that names it";
    // The first line that names a command gives the action its text and key. The later "Again" in
    // Window changes neither, although it shares the action.
    EXPECT_EQ(first->text(), "[First]");
    EXPECT_EQ(first->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    // A submenu's own action carries the command number of its name as well as the menu it opens.
    EXPECT_EQ(CXCommandActions::CommandOf(file->actions()[1]), 7002);
    ASSERT_NE(file->actions()[1]->menu(), nullptr);

    // Made entries are told from fixed ones by the property set on them, so First and the
    // separator are not counted.
    auto listed = [&] {
        std::vector<std::int32_t> commands;
        for (QAction* action : window->actions())
            if (action->property(CXMenuBarResource::kListProperty).isValid())
                commands.push_back(CXCommandActions::CommandOf(action));
        return commands;
    };
    EXPECT_TRUE(listed().empty()) << "lists are made when their menu opens";
    // The signal is sent by hand, as Qt sends it just before a menu is shown, so no menu has to
    // appear on the screen.
    emit window->aboutToShow();
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{8000}));
    documents = 3;
    emit window->aboutToShow();
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{8000, 8001, 8002})) << "made again, not added to";
    // Docs was written before the separator. After two rounds of making the list, the separator is
    // still last, so the entries go in at the list's place and not at the end of the menu.
    EXPECT_EQ(window->actions().back()->isSeparator(), true) << "the list keeps its place";
}

} // namespace
