/*
 * Finds the sheet's two controls by name, hands OK the address of its own answer record, and fills
 * that record when the values are collected.
 */
#include "CXPLMarkerListToTracksDLG.h"

#include <QCheckBox>
#include <QLineEdit>

CXPLMarkerListToTracksDLG::CXPLMarkerListToTracksDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG("CXPLMarkerListToTracksDLG", "AudioEditor", inParentWindow, inOwner)
{
    if (QWidget* root = GetRootControl(); root != nullptr) {
        mAddFirst = root->findChild<QCheckBox*>("addFirst");
        mName = root->findChild<QLineEdit*>("firstName");
    }
    // The record goes by address, so what DoCollectDLGValues writes later is what the command
    // carries.
    ObeyCommandStruct ok{kCmdMarkerListToTracks, &mAnswer};
    SetOKCmd(&ok);
}

CXPLMarkerListToTracksDLG::~CXPLMarkerListToTracksDLG() = default;

OSStatus CXPLMarkerListToTracksDLG::DoCollectDLGValues()
{
    // A missing control counts as not ticked, or as an empty name.
    mAnswer.addFirst = mAddFirst != nullptr && mAddFirst->isChecked() ? 1 : 0;
    mAnswer.name = mName != nullptr ? CXString(mName->text().trimmed().toStdString()) : CXString();
    return 0;
}

void ExecuteMarkerListToTracksDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
{
    auto* sheet = new CXPLMarkerListToTracksDLG(inParentWindow, inOwner);
    sheet->FinishCreate();
    sheet->Show();
}
