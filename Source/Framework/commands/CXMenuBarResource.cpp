/*
 * Turns a line-based menu description into trees of entries, and those trees into live Qt menus.
 * Load reads a file and has Parse check it, keeping the result by path; Build then walks the trees
 * with a Builder that outlives the call, because every menu calls back into it on opening. At that
 * moment the menu's lists are made again first and the status of its commands asked second, so new
 * list items get their status too. BuildTitles may run before Build, which pairs menus by
 * position, so both need the same menus in the same order.
 */
#include "CXMenuBarResource.h"

#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "CXCommandActions.h"
#include "TextEncoding.h"

namespace {

// Line feeds are not in the set, as getline has already taken them. The carriage return is,
// because Load reads in binary and a CRLF file keeps one at each line's end.
std::string Trim(const std::string& inText)
{
    const auto first = inText.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = inText.find_last_not_of(" \t\r");
    return inText.substr(first, last - first + 1);
}

// There is no escape for the bar, so a text cannot contain one. An empty piece still counts: "A |
// B |" gives three fields, the last one empty.
std::vector<std::string> Fields(const std::string& inText)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (true) {
        const auto bar = inText.find('|', start);
        fields.push_back(Trim(inText.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos)
            return fields;
        start = bar + 1;
    }
}

// A key in portable text that Qt reads whole.
bool IsKnownKey(const std::string& inKey)
{
    const QKeySequence key(QString::fromStdString(inKey), QKeySequence::PortableText);
    if (key.isEmpty())
        return false;
    // A sequence can hold several strokes, as in "Ctrl+K, Ctrl+X"; one unknown stroke refuses the
    // whole key.
    for (int i = 0; i < key.count(); ++i)
        if (key[i].key() == Qt::Key_unknown)
            return false;
    return true;
}

// A menu's title without its mnemonic's mark, and the letter marked; an
// error for a mark that marks nothing or a second mark.
std::optional<std::string> ReadTitle(const std::string& inText, std::string& outTitle, char& outMnemonic)
{
    outTitle.clear();
    outMnemonic = 0;
    for (std::size_t i = 0; i < inText.size(); ++i) {
        if (inText[i] != '&') {
            outTitle += inText[i];
            continue;
        }
        if (i + 1 < inText.size() && inText[i + 1] == '&') {
            outTitle += '&';
            ++i;
            continue;
        }
        // A mark at the very end reads as '\0', which is no letter or digit and so ends in the
        // error below.
        const char letter = i + 1 < inText.size() ? inText[i + 1] : '\0';
        if (std::isalnum(static_cast<unsigned char>(letter)) == 0)
            return "\"&\" marks no letter or digit in \"" + inText + "\"";
        if (outMnemonic != 0)
            return "two mnemonics in \"" + inText + "\"";
        // The letter is not skipped here: the next round adds it to the title. "Save &As" gives
        // the title "Save As" and the mnemonic 'A'.
        outMnemonic = ASCIIUpper(letter);
    }
    return std::nullopt;
}

// The first word of a line and what follows it.
std::pair<std::string, std::string> Keyword(const std::string& inLine)
{
    const auto space = inLine.find_first_of(" \t");
    if (space == std::string::npos)
        return {inLine, {}};
    return {inLine.substr(0, space), Trim(inLine.substr(space + 1))};
}

// Holds what the menus need after Build has returned. The lookups and fillers are copies, but the
// bar and the action set are references, so the set must live as long as the menus can open.
struct Builder {
    QMenuBar& bar;
    CXCommandActions& actions;
    CXMenuBarResource::CommandLookup lookup;
    CXMenuBarResource::TextLookup texts;
    std::map<std::string, CXMenuBarResource::ListFiller> lists;
    std::vector<std::string> unknown;

    void AddEntries(QMenu* ioMenu, const std::vector<CXMenuBarResource::Entry>& inEntries)
    {
        using Entry = CXMenuBarResource::Entry;
        for (const Entry& entry : inEntries) {
            switch (entry.kind) {
            case Entry::kSeparator:
                ioMenu->addSeparator();
                break;
            case Entry::kItem:
                AddItem(ioMenu, entry);
                break;
            case Entry::kSubmenu:
                AddSubmenu(ioMenu, entry);
                break;
            // The hidden action keeps the list's place between its neighbours; FillList inserts in
            // front of it each time the menu opens.
            case Entry::kList: {
                QAction* marker = ioMenu->addAction(QString());
                marker->setVisible(false);
                marker->setProperty(CXMenuBarResource::kListMarkerProperty, QString::fromStdString(entry.command));
                break;
            }
            }
        }
        // Runs for submenus as well, since AddSubmenu fills them through this method, so each
        // level refreshes itself when it opens.
        QObject::connect(ioMenu, &QMenu::aboutToShow, ioMenu, [this, ioMenu] { Refresh(ioMenu); });
    }

    std::optional<std::int32_t> Command(const std::string& inName)
    {
        const std::optional<std::int32_t> command = lookup(inName);
        if (!command)
            unknown.push_back(inName);
        return command;
    }

    void AddItem(QMenu* ioMenu, const CXMenuBarResource::Entry& inEntry)
    {
        const std::optional<std::int32_t> command = Command(inEntry.command);
        if (!command)
            return;
        // An action already in the set is shared as it stands: the entry's text and key count only
        // when the action is made here.
        QAction* action = actions.Find(*command);
        if (action == nullptr)
            action = actions.Add(*command, texts(inEntry.text),
                                 QKeySequence(QString::fromStdString(inEntry.key), QKeySequence::PortableText));
        ioMenu->addAction(action);
    }

    // An unknown command drops the submenu with everything in it. Its children are then never
    // looked up, so unknown names among them are not reported.
    void AddSubmenu(QMenu* ioMenu, const CXMenuBarResource::Entry& inEntry)
    {
        std::int32_t parent = 0;
        if (inEntry.command != "-") {
            const std::optional<std::int32_t> command = Command(inEntry.command);
            if (!command)
                return;
            parent = *command;
        }
        QMenu* submenu = ioMenu->addMenu(QString::fromStdString(texts(inEntry.text)));
        submenu->menuAction()->setProperty("command", parent);
        // Items that the program puts in later (recent files, plug-ins) are
        // no shared actions: the submenu sends their commands.
        CXCommandActions* set = &actions;
        // Three kinds of action are passed over: parents of submenus, whose command only names
        // them; the set's own actions; and list items, which FillList has already connected to
        // Route and which would otherwise be sent twice.
        QObject::connect(submenu, &QMenu::triggered, submenu, [set](QAction* inAction) {
            const std::int32_t command = CXCommandActions::CommandOf(inAction);
            if (inAction->menu() == nullptr && command != 0 && set->Find(command) != inAction &&
                !inAction->property(CXMenuBarResource::kListProperty).isValid())
                CXCommandActions::Route(command);
        });
        AddEntries(submenu, inEntry.children);
    }

    // The lists made again, then the status of every item.
    void Refresh(QMenu* ioMenu)
    {
        // Qt returns the action list by value, so FillList can add and remove actions during this
        // loop. The second loop asks for the list afresh and therefore sees the new items.
        for (QAction* action : ioMenu->actions()) {
            const QVariant list = action->property(CXMenuBarResource::kListMarkerProperty);
            if (list.isValid())
                FillList(ioMenu, action, list.toString().toStdString());
        }
        for (QAction* action : ioMenu->actions())
            if (action->menu() == nullptr && CXCommandActions::CommandOf(action) != 0)
                CXCommandActions::UpdateStatus(action);
    }

    void FillList(QMenu* ioMenu, QAction* inMarker, const std::string& inName)
    {
        // Parse refuses a list without a name, so an action lacking the property, which reads as
        // an empty string, never matches.
        for (QAction* action : ioMenu->actions())
            if (action->property(CXMenuBarResource::kListProperty).toString().toStdString() == inName) {
                ioMenu->removeAction(action);
                // Not deleted at once, because Refresh is still looping over a copy of the list
                // that may hold this pointer.
                action->deleteLater();
            }
        // The old items are gone by now, so a list without a filler simply shows nothing.
        const auto filler = lists.find(inName);
        if (filler == lists.end() || !filler->second)
            return;
        for (const CXMenuBarResource::ListItem& item : filler->second()) {
            auto* action = new QAction(QString::fromStdString(item.text), ioMenu);
            action->setProperty("command", item.command);
            action->setProperty(CXMenuBarResource::kListProperty, QString::fromStdString(inName));
            const std::int32_t command = item.command;
            QObject::connect(action, &QAction::triggered, action, [command] { CXCommandActions::Route(command); });
            // Inserting each item before the marker keeps the filler's order: A, then A B, then A
            // B C, with the marker last.
            ioMenu->insertAction(inMarker, action);
        }
    }
};

} // namespace

bool CXMenuBarResource::Parse(const std::string& inText, std::vector<Menu>& outMenus, std::string& outError)
{
    // The result is gathered in a local vector and handed over only at the end, so a failure
    // leaves outMenus empty. Text without any menu is no failure and gives an empty result.
    outMenus.clear();
    std::vector<Menu> menus;
    // The entry lists being filled: the menu's, then one per open submenu.
    std::vector<std::vector<Entry>*> open;
    std::istringstream lines(inText);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& inWhy) {
        outError = "line " + std::to_string(number) + ": " + inWhy;
        return false;
    };
    while (std::getline(lines, raw)) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // file.
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const auto [word, rest] = Keyword(line);
        if (word == "menu") {
            // The size of "open" is the depth: 0 before the first menu, 1 inside a menu, 2 or more
            // inside submenus.
            if (open.size() > 1)
                return fail("a menu inside a submenu (missing \"end\")");
            if (rest.empty())
                return fail("a menu without a title");
            Menu menu;
            if (const std::optional<std::string> wrong = ReadTitle(rest, menu.title, menu.mnemonic))
                return fail(*wrong);
            for (const Menu& other : menus)
                if (menu.mnemonic != 0 && other.mnemonic == menu.mnemonic)
                    return fail(std::string("the mnemonic ") + menu.mnemonic + " of \"" + menu.title +
                                "\" is taken by \"" + other.title + "\"");
            menus.push_back(std::move(menu));
            // Adding a menu may move the earlier ones in memory, so the old pointer is replaced,
            // not kept.
            open.assign(1, &menus.back().entries);
            continue;
        }
        if (open.empty())
            return fail("an entry before the first menu");
        Entry entry;
        entry.line = number;
        if (word == "-") {
            entry.kind = Entry::kSeparator;
        } else if (word == "end") {
            // A menu gives depth 1, a submenu 2, and its "end" returns to 1; another "end" there
            // would close the menu itself and is refused.
            if (open.size() < 2)
                return fail("\"end\" without a submenu");
            open.pop_back();
            continue;
        } else if (word == "item" || word == "submenu") {
            const std::vector<std::string> fields = Fields(rest);
            const std::size_t most = word == "item" ? 3 : 2;
            if (fields.size() < 2 || fields.size() > most || fields[0].empty() || fields[1].empty())
                return fail("\"" + word + "\" wants a command and a text" + (word == "item" ? " and maybe a key" : ""));
            entry.kind = word == "item" ? Entry::kItem : Entry::kSubmenu;
            entry.command = fields[0];
            entry.text = fields[1];
            // Only an item can get here with three fields. A trailing bar with no key after it
            // makes an empty third field, which IsKnownKey refuses.
            if (fields.size() == 3) {
                entry.key = fields[2];
                if (!IsKnownKey(entry.key))
                    return fail("an unknown key \"" + entry.key + "\"");
            }
        } else if (word == "list") {
            if (rest.empty())
                return fail("a list without a name");
            entry.kind = Entry::kList;
            entry.command = rest;
        } else {
            return fail("an unknown entry \"" + word + "\"");
        }
        const bool submenu = entry.kind == Entry::kSubmenu;
        open.back()->push_back(std::move(entry));
        // This pointer stays good because nothing is added beside the submenu until its "end"
        // removes the pointer again.
        if (submenu)
            open.push_back(&open.back()->back().children);
    }
    if (open.size() > 1)
        return fail("a submenu without its \"end\"");
    outMenus = std::move(menus);
    return true;
}

// The file is read on every call; only the parsing is saved. On failure outMenus stays as the
// caller had it, unlike in Parse.
bool CXMenuBarResource::Load(const std::string& inPath, std::vector<Menu>& outMenus, std::string& outError)
{
    std::ifstream file(inPath, std::ios::binary);
    if (!file) {
        outError = "cannot read " + inPath;
        return false;
    }
    std::ostringstream read;
    read << file.rdbuf();
    std::string text = read.str();
    // Each file is parsed once a text (a reader on another core may have
    // done it already, or be doing it: it is waited for); a file written
    // again is parsed again.
    struct Parsed {
        std::string text;
        bool ok = false;
        std::vector<Menu> menus;
        std::string error;
    };
    static std::mutex sMutex;
    static std::map<std::string, Parsed> sParsed;
    const std::lock_guard<std::mutex> lock(sMutex);
    auto known = sParsed.find(inPath);
    // A failed parse is kept as well, so the same bad text gives the same error without being
    // parsed again.
    if (known == sParsed.end() || known->second.text != text) {
        Parsed parsed;
        parsed.ok = Parse(text, parsed.menus, parsed.error);
        parsed.text = std::move(text);
        known = sParsed.insert_or_assign(inPath, std::move(parsed)).first;
    }
    if (!known->second.ok) {
        outError = known->second.error;
        return false;
    }
    // A copy, made while the lock is held, so the caller may change its menus without touching the
    // kept ones.
    outMenus = known->second.menus;
    return true;
}

std::vector<std::string> CXMenuBarResource::Build(const std::vector<Menu>& inMenus, QMenuBar& ioBar,
                                                  CXCommandActions& ioActions, const CommandLookup& inLookup,
                                                  const TextLookup& inTexts,
                                                  const std::map<std::string, ListFiller>& inLists)
{
    // The builder lives as long as the menus that call back into it.
    auto* builder = new Builder{ioBar, ioActions, inLookup, inTexts, inLists, {}};
    QObject::connect(&ioBar, &QObject::destroyed, [builder] { delete builder; });
    // Taken before the loop, so menus added below do not shift the pairing. With three titles in
    // the bar and five menus, the first three are filled and the last two added.
    const QList<QAction*> titled = ioBar.actions();
    for (std::size_t index = 0; index < inMenus.size(); ++index) {
        const Menu& menu = inMenus[index];
        QMenu* made = index < static_cast<std::size_t>(titled.size()) ? titled[static_cast<qsizetype>(index)]->menu()
                                                                      : nullptr;
        if (made == nullptr)
            made = ioBar.addMenu(MarkMnemonic(QString::fromStdString(inTexts(menu.title)), menu.mnemonic));
        builder->AddEntries(made, menu.entries);
    }
    return builder->unknown;
}

// Until Build has run, these menus have no items and no refresh connected.
void CXMenuBarResource::BuildTitles(const std::vector<Menu>& inMenus, QMenuBar& ioBar, const TextLookup& inTexts)
{
    for (const Menu& menu : inMenus)
        ioBar.addMenu(MarkMnemonic(QString::fromStdString(inTexts(menu.title)), menu.mnemonic));
}

// The mark goes to the first match, not to where the resource had it: "Save As" with 'A' becomes
// "S&ave As".
QString CXMenuBarResource::MarkMnemonic(const QString& inText, char inMnemonic)
{
    if (inMnemonic == 0)
        return inText;
    const QChar letter = QLatin1Char(inMnemonic);
    const qsizetype at = inText.indexOf(letter, 0, Qt::CaseInsensitive);
    // "Datei" with 'F' becomes "Datei (&F)", so the key works in every language.
    if (at < 0)
        return inText + QStringLiteral(" (&") + letter.toUpper() + QLatin1Char(')');
    return inText.left(at) + QLatin1Char('&') + inText.mid(at);
}
