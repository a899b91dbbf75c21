/*
 * Gathers one check box and one name, and turns them into a command for the owner. ExecuteDialog
 * hands a new sheet to SheetOpening with a callback that runs Initialize, which calls FinishCreate
 * to bind the controls before it fills them. DoClose reads them back and sends the answer only
 * when the result is 1.
 */
#include "CXPLMarkerListToTracksDLG.h"

#include <QLineEdit>

#include "CAppError.h"
#include "CCommandHandler.h"
#include "LException.h"
#include "SheetControls.h"
#include "SheetOpening.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kSignature = TypeCode("PLml");
} // namespace

CXPLMarkerListToTracksDLG::CXPLMarkerListToTracksDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG("CXPLMarkerListToTracksDLG", "PlayList", inParentWindow, inOwner), mOwner(inOwner)
{
}

CXPLMarkerListToTracksDLG::~CXPLMarkerListToTracksDLG() = default;

OSStatus CXPLMarkerListToTracksDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                                  CXPLMarkerListToTracksDLG** outSheet)
{
    if (inParentWindow == nullptr || inOwner == nullptr) {
        DoErrorDebug(" CXPLMarkerListToTracksDLG::ExecuteDialog failed", kErrNilPointer);
        return kErrNilPointer;
    }
    return SheetOpening::Open(
        new CXPLMarkerListToTracksDLG(inParentWindow, inOwner), " CXPLMarkerListToTracksDLG::ExecuteDialog failed",
        [&](auto& ioSheet) { return ioSheet.Initialize(1, kDefaultName); }, outSheet);
}

OSStatus CXPLMarkerListToTracksDLG::FinishCreate()
{
    OSStatus status = CXSheetDLG::FinishCreate();
    if (status == kStatusNoErr) {
        mBeginning = SheetControls::Wrap(GetRootControl(), kSignature, 1000);
        mName = SheetControls::Wrap(GetRootControl(), kSignature, 1001);
        // Either control missing fails the creation, which lets Initialize use both without
        // testing them.
        if (mBeginning == nullptr || mName == nullptr)
            status = kErrNilPointer;
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CXPLMarkerListToTracksDLG::FinishCreate failed", status);
    return status;
}

OSStatus CXPLMarkerListToTracksDLG::Initialize(std::int32_t inBoxValue, const std::string& inName)
{
    const OSStatus status = FinishCreate();
    if (status != kStatusNoErr) {
        DoErrorDebug("CXPLMarkerListToTracksDLG::Initialize failed", status);
        return status;
    }
    mBeginning->SetValue(inBoxValue);
    mName->SetDescriptor(inName);
    return kStatusNoErr;
}

QLineEdit* CXPLMarkerListToTracksDLG::GetNameField() const
{
    // Null until FinishCreate has bound the name, and also when the control is not a line edit.
    return mName != nullptr ? qobject_cast<QLineEdit*>(mName->GetControlRef()) : nullptr;
}

OSStatus CXPLMarkerListToTracksDLG::DoClose()
{
    Hide();
    // The controls are read before the base class closes the sheet. The record lives on the stack,
    // so the owner must take what it needs during ObeyCommand.
    if (mOwner != nullptr && GetResult() == 1 && mBeginning != nullptr && mName != nullptr) {
        MarkerListToTracksAnswer answer;
        answer.addFirst = mBeginning->GetValue() == 1 ? 1 : 0;
        const QLineEdit* field = GetNameField();
        // The text in the line edit counts; the descriptor serves only when the control is no line
        // edit.
        answer.name = CXString(field != nullptr ? field->text().toStdString() : mName->GetDescriptor());
        mOwner->ObeyCommand(kCmdMarkerListToTracks, &answer);
    }
    return CXSheetDLG::DoClose();
}
