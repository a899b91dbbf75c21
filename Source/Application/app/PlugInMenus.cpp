/*
 * Fills the plug-in menus from the managers' folder trees and gives each plug-in item a command
 * number. BuildPlugInMenus resets the shared command table and the menu ID counter, then runs
 * BuildMenus for LV2 and for VST, and each of these calls FillMenu for effects and then for
 * instruments. The first failure stops the chain and its status travels back up to a single alert.
 */
#include "PlugInMenus.h"

#include <QAction>
#include <QMenu>

#include "CAppError.h"
#include "CPlugInCmdsTable.h"
#include "CPlugInFolder.h"
#include "CPlugInManager.h"
#include "CResourceUtilities.h"
#include "CXCommandActions.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

// The next ID to hand out, shared by all the menus: if the LV2 effects take 21000 and 21001 for
// two folders, the LV2 instruments begin at 21002.
std::int32_t sCurrentMenuID = PlugInMenus::kFirstMenuID;

OSStatus FillMenu(QMenu* ioMenu, std::uint32_t inCount, CPlugInFolder* inRoot, bool inEnabled, std::int32_t inBase)
{
    ioMenu->clear();
    // Tested before the root, so a kind without plug-ins succeeds even when it has no folder tree.
    if (inCount == 0) {
        QAction* none = ioMenu->addAction(
            CheckMenuName(CResourceUtilities::GetStringByID("Localizable", "None").GetUTF8()));
        none->setProperty("command", 0);
        return kStatusNoErr;
    }
    if (inRoot == nullptr)
        return kStatusNilPointer;
    // Folders and plug-ins are both counted from 1, so the last index equals the count.
    for (std::uint32_t i = 1; i <= inRoot->GetNumOfFoldersInThisFolder(); ++i) {
        CPlugInFolder* folder = nullptr;
        if (!inRoot->GetFolderItemAt(i, &folder) || folder == nullptr)
            continue;
        LStr255 folderName;
        folder->GetPlugInFolderName(folderName);
        const QString title = CheckMenuName(folderName.ToUTF8());
        QMenu* submenu = new QMenu(title, ioMenu);
        submenu->setProperty("menuID", sCurrentMenuID++);
        for (std::uint32_t j = 1; j <= folder->GetNumOfPlugInsInThisFolder(); ++j) {
            CPlugInFolder::PlugInFolderItem item;
            if (!folder->GetPlugInItemAt(j, &item))
                continue;
            // The base keeps the kinds apart: with base 6000, plug-in ID 3 becomes command 6003.
            const std::int32_t command = inBase + static_cast<std::int32_t>(item.plugInID);
            QAction* action = submenu->addAction(CheckMenuName(LStr255(item.name).ToUTF8()));
            action->setProperty("command", command);
            action->setEnabled(inEnabled);
            gPlugInCmdsTable.AddItem({command, command});
        }
        // The documents' status enables the items when the folder opens.
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu] {
            // Runs at each opening, so the items follow the status of that moment and not the
            // inEnabled they were built with. Actions with command 0 are passed over.
            for (QAction* action : submenu->actions())
                if (CXCommandActions::CommandOf(action) != 0)
                    CXCommandActions::UpdateStatus(action);
        });
        QAction* parent = ioMenu->addMenu(submenu);
        parent->setProperty("command", PlugInMenus::kFolderCommand);
    }
    return kStatusNoErr;
}

} // namespace

QString CheckMenuName(const std::string& inText)
{
    QString text = QString::fromStdString(inText);
    // Qt takes a single '&' as the mark of a shortcut letter, so "R&B" is stored as "R&&B" and
    // shows as "R&B".
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

std::int32_t PlugInMenus::GetCurrentMenuID() { return sCurrentMenuID; }

OSStatus PlugInMenus::BuildMenus(CPlugInManager* inManager, QMenu* inEffects, QMenu* inInstruments, bool inEnabled,
                                 std::int32_t inEffectBase, std::int32_t inInstrumentBase)
{
    if (inManager == nullptr)
        return kStatusNilPointer;
    OSStatus status = kStatusNoErr;
    if (inEffects != nullptr)
        status = FillMenu(inEffects, inManager->GetNumOfEffects(), inManager->GetEffxPluginFolder(), inEnabled,
                          inEffectBase);
    // Instruments are built only if the effects went well; a null menu is skipped without an
    // error.
    if (status == kStatusNoErr && inInstruments != nullptr)
        status = FillMenu(inInstruments, inManager->GetNumOfSynths(), inManager->GetInstPluginFolder(), inEnabled,
                          inInstrumentBase);
    return status;
}

OSStatus PlugInMenus::BuildPlugInMenus(CPlugInManager* inLV2, QMenu* inLV2Effects, QMenu* inLV2Instruments,
                                       CPlugInManager* inVST, QMenu* inVSTEffects, QMenu* inVSTInstruments)
{
    // FillMenu only adds to the table, so without this a rebuild would keep the entries of the
    // menus before.
    gPlugInCmdsTable.ClearTable();
    sCurrentMenuID = kFirstMenuID;
    OSStatus status = BuildMenus(inLV2, inLV2Effects, inLV2Instruments, false, CPlugInCmdsTable::kLV2EffectsBase,
                                 CPlugInCmdsTable::kLV2InstrumentsBase);
    if (status == kStatusNoErr)
        status = BuildMenus(inVST, inVSTEffects, inVSTInstruments, false, CPlugInCmdsTable::kVSTEffectsBase,
                            CPlugInCmdsTable::kVSTInstrumentsBase);
    if (status != kStatusNoErr)
        DoError(LStr255(" CAudioGeneratorManager::BuildPlugInMenus() FAILED"), status, 0);
    return status;
}
