// CVelmoraApp: the menu bar, read from the "MainMenu" resource, with the
// lists it makes each time a menu opens: the open documents of the Window
// menu and the audio drivers.

#include "CVelmoraApp.h"

#include <set>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "AppCommands.h"
#include "AppResources.h"
#include "CAppError.h"
#include "CAudioDriverManager.h"
#include "CAudioDriverRouter.h"
#include "CAudioGeneratorDoc.h"
#include "CRecentDocList.h"
#include "CResourceUtilities.h"
#include "CXBeforeFirstInput.h"
#include "CXCommandActions.h"
#include "CXDocWindow.h"
#include "CXMenuBarResource.h"
#include "CXWindow.h"
#include "MenuCommandNames.h"
#include "PlugInMenus.h"

namespace {

constexpr const char* kMenuBarFile = "/Menus/MainMenu.txt";

} // namespace

std::string CVelmoraApp::MenuTitleText(const std::string& inKey)
{
    return CheckMenuName(MenuText(inKey.c_str())).toStdString();
}

std::string CVelmoraApp::MenuBarFile() { return AppResources::GetResourcesFolder() + kMenuBarFile; }

void CVelmoraApp::BuildMenus()
{
    mActions = std::make_unique<CXCommandActions>();
    mMenus.clear();
    std::string error;
    if (!CXMenuBarResource::Load(MenuBarFile(), mMenus, error))
        DoErrorDebug(("The menu bar cannot be read: " + error).c_str(), kStatusGeneralFailure);
    QMenuBar* bar = mControlWnd->menuBar();
    // The titles first: with files named at start, their windows show the
    // bar before the rest of the start-up fills it.
    CXMenuBarResource::BuildTitles(mMenus, *bar, &MenuTitleText);
    // Every document window carries the same menus (the very menus of this
    // bar, so that what the program puts in them later is there too): the
    // menus stay at hand when the main window is hidden or behind.
    const QPointer<QMenuBar> shared = bar;
    CXDocWindow::SetMenuBarMaker([shared](CXDocWindow& ioWindow) -> QMenuBar* {
        auto* windowBar = new QMenuBar(&ioWindow);
        windowBar->setNativeMenuBar(false);
        if (shared)
            windowBar->addActions(shared->actions());
        return windowBar;
    });
    // The items come with the rest of the start-up, or before the user's
    // first key or click if that comes first.
    if (mDeferRest)
        mMenusBeforeInput = std::make_unique<CXBeforeFirstInput>([this] { FillMenus(); });
    else
        FillMenus();
}

void CVelmoraApp::FillMenus()
{
    if (!mControlWnd || mMenusFilled)
        return;
    mMenusFilled = true;
    // This may run from the hook's own filter.
    if (mMenusBeforeInput)
        mMenusBeforeInput.release()->deleteLater();
    const auto lookup = [](const std::string& inName) { return MenuCommandNames::Find(inName); };
    const auto asListItems = [](const std::vector<DocumentItem>& inItems) {
        std::vector<CXMenuBarResource::ListItem> items;
        for (const DocumentItem& item : inItems)
            items.push_back({item.command, CheckMenuName(item.name).toStdString()});
        return items;
    };
    const std::map<std::string, CXMenuBarResource::ListFiller> lists = {
        {"Documents", [this, asListItems] { return asListItems(GetWindowMenuDocuments()); }},
        {"AudioDrivers", [this, asListItems] { return asListItems(GetDriverMenuItems()); }},
    };
    QMenuBar* bar = mControlWnd->menuBar();
    for (const std::string& unknown : CXMenuBarResource::Build(mMenus, *bar, *mActions, lookup, &MenuTitleText, lists))
        DoErrorDebug(("The menu bar names an unknown command: " + unknown).c_str(), kStatusBadArgument);
    // The plug-in submenus hold "None" until the plug-ins are known.
    for (std::int32_t parent : {PlugInMenus::kLV2EffectsItem, PlugInMenus::kLV2InstrumentsItem,
                                PlugInMenus::kVSTEffectsItem, PlugInMenus::kVSTInstrumentsItem})
        if (QMenu* submenu = FindSubmenu(parent))
            submenu->addAction(CheckMenuName(CResourceUtilities::GetStringByID("Localizable", "None").GetUTF8()))
                ->setProperty("command", 0);
    for (QAction* action : mActions->Actions())
        mControlWnd->addAction(action);
    // The files opened before the items were made are in the recent lists.
    UpdateRecentDocMenus();
}

QMenu* CVelmoraApp::FindSubmenu(std::int32_t inParentCommand) const
{
    if (!mControlWnd)
        return nullptr;
    for (QMenu* menu : mControlWnd->menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->menu() != nullptr && CXCommandActions::CommandOf(action) == inParentCommand)
                return action->menu();
    return nullptr;
}

void CVelmoraApp::UpdateRecentDocMenus()
{
    for (int kind = CRecentDocList::kAudioFiles; kind <= CRecentDocList::kPlayLists; ++kind)
        mRecent->UpdateMenu(kind, FindSubmenu(CRecentDocList::ParentCommand(static_cast<CRecentDocList::Kind>(kind))));
}

std::vector<CVelmoraApp::DocumentItem> CVelmoraApp::GetWindowMenuDocuments()
{
    const std::vector<CAudioGeneratorDoc*>& documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
    std::set<std::int32_t> taken;
    for (const CAudioGeneratorDoc* document : documents)
        if (document->GetCommandValue() != 0)
            taken.insert(document->GetCommandValue());
    std::vector<DocumentItem> items;
    for (CAudioGeneratorDoc* document : documents) {
        const auto* window = dynamic_cast<const QWidget*>(document->GetDocWindow());
        if (document->IsClosed() || window == nullptr)
            continue;
        if (document->GetCommandValue() == 0) {
            std::int32_t free = AppCmd::kFirstDocumentItem;
            while (free <= AppCmd::kLastDocumentItem && taken.count(free) != 0)
                ++free;
            if (free > AppCmd::kLastDocumentItem)
                continue; // more documents than the menu has room for
            document->SetCommandValue(static_cast<std::uint16_t>(free));
            taken.insert(free);
        }
        items.push_back({document->GetCommandValue(), window->windowTitle().toStdString()});
    }
    return items;
}

std::vector<CVelmoraApp::DocumentItem> CVelmoraApp::GetDriverMenuItems() const
{
    std::vector<DocumentItem> items;
    const CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    if (router == nullptr)
        return items;
    // The device kind's drivers, as the devices present name them now.
    if (CAudioDriverManager* manager = router->GetAudioDriverManager(kCoreAudioDriverID)) {
        manager->BuildDriversList(nullptr);
        for (std::uint32_t index = 1; index <= manager->GetNumOfDrivers(); ++index) {
            std::string name;
            const std::int32_t command = AppCmd::kFirstDriver + static_cast<std::int32_t>(index) - 1;
            if (command <= AppCmd::kLastDriver && manager->GetDriverName(index, name) == kStatusNoErr)
                items.push_back({command, name});
        }
    }
    if (router->GetAudioDriverManager(kSoundMgrAudioDriverID) != nullptr)
        items.push_back({AppCmd::kSoundManagerDriver, MenuText("Sound Manager")});
    return items;
}
