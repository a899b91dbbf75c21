/*
 * Edits the disc-level data that CAudioCDROMBurner keeps behind its static accessors.
 * ExecuteDialog builds the dialog, has Initialize bind the controls and copy the current values
 * into them, then runs it modally. DoCollectDLGValues takes the opposite path: it checks the
 * catalogue code first and only then writes the fields back. A reference on the burner is held
 * from a successful Initialize until the destructor.
 */
#include "CXCDROMDiscInfoDLG.h"

#include <algorithm>
#include <string>

#include <QLineEdit>

#include "CAppError.h"
#include "CAudioCDROMBurner.h"
#include "CAudioCDTrackInfo.h"
#include "CXAlert.h"
#include "SheetControls.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

constexpr OSType kSignature = TypeCode("cdSD");
// The order has to match the array in RecordText: index n names both the control and the record
// member it is loaded from and stored to. Swapping two entries in one list alone would cross the
// texts.
constexpr std::int32_t kTextIDs[6] = {CXCDROMDiscInfoDLG::kTitle,    CXCDROMDiscInfoDLG::kPerformer,
                                      CXCDROMDiscInfoDLG::kSongwriter, CXCDROMDiscInfoDLG::kComposer,
                                      CXCDROMDiscInfoDLG::kArranger, CXCDROMDiscInfoDLG::kMessage};
// "Keep it" is the third button: the default "OK" and Escape both send the
// user back to the field.
constexpr std::int16_t kKeepItButton = 3;

// Gives null both for a missing wrapper and for a control that is not a line edit, so one test
// covers the two cases.
QLineEdit* Edit(const CXControlWrapper* inWrapper)
{
    return inWrapper != nullptr ? qobject_cast<QLineEdit*>(inWrapper->GetControlRef()) : nullptr;
}

// Returns a pointer into the record passed in, so AssignUTF8 on the result changes that record
// itself. The index is not checked; the callers loop from 0 to 5.
CXString* RecordText(CDTextRecord& ioRecord, int inIndex)
{
    CXString* texts[6] = {&ioRecord.title,    &ioRecord.performer, &ioRecord.songwriter,
                          &ioRecord.composer, &ioRecord.arranger,  &ioRecord.message};
    return texts[inIndex];
}

} // namespace

CXCDROMDiscInfoDLG::CXCDROMDiscInfoDLG() : CXDialog("CXCDROMDiscInfoDLG", "CDROMBurner") {}

CXCDROMDiscInfoDLG::~CXCDROMDiscInfoDLG()
{
    // mBurner is set only once Initialize has its reference, so a dialog that failed earlier has
    // nothing to give back here.
    if (mBurner != nullptr)
        mBurner->Release(nullptr);
}

std::int32_t CXCDROMDiscInfoDLG::ExecuteDialog(CAudioCDROMBurner* inBurner)
{
    if (inBurner == nullptr) {
        DoErrorDebug("CXCDROMDiscInfoDLG::ExecuteDialog failed", kErrNilPointer);
        return 0;
    }
    // The dialog lives in this scope: after RunModal returns, leaving the function destroys it,
    // and that releases the burner.
    auto dialog = std::make_unique<CXCDROMDiscInfoDLG>();
    if (const OSStatus status = dialog->Initialize(inBurner); status != kStatusNoErr) {
        DoErrorDebug("CXCDROMDiscInfoDLG::ExecuteDialog failed", status);
        return 0;
    }
    dialog->RunModal();
    return 0;
}

CXControlWrapper* CXCDROMDiscInfoDLG::GetTextField(int inIndex) const
{
    // Tests the range before the cast, since -1 as a size_t would become a huge index.
    return inIndex >= 0 && inIndex < 6 ? mTexts[static_cast<std::size_t>(inIndex)].get() : nullptr;
}

OSStatus CXCDROMDiscInfoDLG::FinishCreate()
{
    OSStatus status = CXDialog::FinishCreate();
    if (status == kStatusNoErr) {
        QWidget* root = GetRootControl();
        for (std::size_t n = 0; n < mTexts.size(); ++n)
            mTexts[n] = SheetControls::Wrap(root, kSignature, kTextIDs[n]);
        mEAN = SheetControls::Wrap(root, kSignature, kEANCode);
        mCDText = SheetControls::Wrap(root, kSignature, kCDTextOnOff);
        mGenre = SheetControls::WrapPopup(root, kSignature, kGenre);
        // Initialize dereferences the result of Edit without a test, so a text control that is
        // absent or of another kind has to fail the creation here.
        const bool texts = std::all_of(mTexts.begin(), mTexts.end(), [](const auto& inField) {
            return Edit(inField.get()) != nullptr;
        });
        if (!texts || Edit(mEAN.get()) == nullptr || mCDText == nullptr || mGenre == nullptr)
            status = kErrNilPointer;
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CXCDROMDiscInfoDLG::FinishCreate failed", status);
    return status;
}

OSStatus CXCDROMDiscInfoDLG::Initialize(CAudioCDROMBurner* inBurner)
{
    // A null burner is turned down before any control is built.
    OSStatus status = inBurner != nullptr ? FinishCreate() : kErrNilPointer;
    // A refused reference counts as a failure, and mBurner keeps its previous value because it is
    // assigned further down.
    if (status == kStatusNoErr && !inBurner->AddRef(nullptr))
        status = kErrNilPointer;
    if (status != kStatusNoErr) {
        DoErrorDebug("CXCDROMDiscInfoDLG::Initialize failed", status);
        return status;
    }
    // The new reference is taken before the old one is dropped, so a second call with the same
    // burner cannot let its count reach zero in between.
    if (mBurner != nullptr)
        mBurner->Release(nullptr);
    mBurner = inBurner;
    CDTextRecord* record = CAudioCDROMBurner::GetDiscCDTextRecord();
    for (int n = 0; n < 6; ++n)
        Edit(mTexts[static_cast<std::size_t>(n)].get())->setText(QString::fromStdString(RecordText(*record, n)->GetUTF8()));
    Edit(mEAN.get())->setText(QString::fromStdString(CAudioCDROMBurner::GetEAN_UPCCode()));
    mGenre->SetValue(record->genreCode);
    mCDText->SetValue(CAudioCDROMBurner::GetBurnCDTextOnOff() != 0 ? 1 : 0);
    return kStatusNoErr;
}

OSStatus CXCDROMDiscInfoDLG::DoCollectDLGValues()
{
    if (mBurner == nullptr || Edit(mEAN.get()) == nullptr || mCDText == nullptr || mGenre == nullptr) {
        DoErrorDebug("CXCDROMDiscInfoDLG::DoCollectDLGValues failed", kErrNilPointer);
        return kErrNilPointer;
    }
    const std::string code = ASCIIUpper(Edit(mEAN.get())->text().toStdString());
    // An empty code passes without a question. For a code such as "12345" the check fails and the
    // warning appears; an answer other than the third button returns before anything has been
    // written.
    if (!code.empty() && !CAudioCDROMBurner::CheckEANCode(code, false) &&
        DoWarningConfirmByID("CDROM Burner", kEANWarning, 0, nullptr, "OK", nullptr, "Keep it") != kKeepItButton) {
        DoErrorDebug("CXCDROMDiscInfoDLG::DoCollectDLGValues failed", kStatusAssertion);
        return kStatusAssertion;
    }
    // Stored ahead of the rest because it is the one write here that reports failure: on an error
    // the genre, the CD-Text switch and the six texts are still as they were.
    if (const OSStatus status = CAudioCDROMBurner::SetEAN_UPCCode(code, false); status != kStatusNoErr) {
        DoErrorDebug("CXCDROMDiscInfoDLG::DoCollectDLGValues failed", status);
        return status;
    }
    CDTextRecord* record = CAudioCDROMBurner::GetDiscCDTextRecord();
    record->genreCode = mGenre->GetValue();
    CAudioCDROMBurner::SetBurnCDTextOnOff(mCDText->GetValue() != 0 ? 1 : 0);
    // Each field overwrites its member, so a text the user has emptied is assigned as an empty
    // string.
    for (int n = 0; n < 6; ++n)
        if (QLineEdit* edit = Edit(mTexts[static_cast<std::size_t>(n)].get()))
            RecordText(*record, n)->AssignUTF8(edit->text().toStdString());
    return kStatusNoErr;
}
