/*
 * Runs the About window as a modal dialog and opens the product's web page from it. ExecuteDialog
 * builds the dialog on the stack, has FinishCreateSelf find its controls, sets the text and enters
 * the modal loop. A click on the web button becomes a command that HandleCommand passes to the
 * launcher, a function pointer shared by all instances.
 */
#include "CXAboutDLG.h"

#include <QAbstractButton>
#include <QLabel>
#include <QImage>
#include <QPixmap>

#include "CInternetUtilities.h"
#include "CXView.h"
#include "CXString.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

OSStatus LaunchInBrowser(const std::string& inURL)
{
    return CInternetUtilities::LaunchURL(LStr255(inURL.c_str()));
}

CXAboutDLG::URLLauncher sLauncher = &LaunchInBrowser;

constexpr OSType kSignature = TypeCode("abtD");
constexpr OSType kImageSignature = TypeCode("cImg");

} // namespace

CXAboutDLG::CXAboutDLG() : CXDialog("About DLG", "ApplicationDLGs") {}

CXAboutDLG::~CXAboutDLG() = default;

CXAboutDLG::URLLauncher CXAboutDLG::SetURLLauncher(URLLauncher inLauncher)
{
    const URLLauncher previous = sLauncher;
    // Null falls back to the browser, so sLauncher is never null and HandleCommand can call it
    // untested.
    sLauncher = inLauncher != nullptr ? inLauncher : &LaunchInBrowser;
    return previous;
}

OSStatus CXAboutDLG::FinishCreateSelf()
{
    // A window that is not loaded yet reports no error still has to fail, hence the substitute
    // code.
    if (!IsLoaded())
        return GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kStatusNilPointer;
    CXDialog::FinishCreate();
    // Only the text control is required. A missing picture or web button leaves a dialog that
    // still works.
    mText = qobject_cast<QLabel*>(FindControlByID(kSignature, kTextID));
    if (mText == nullptr)
        return kStatusNilPointer;
    if (auto* image = qobject_cast<QLabel*>(FindControlByID(kImageSignature, kImageID))) {
        QImage picture;
        if (CXView::LoadCGImageFromMainBundle("About.png", picture, 1) == kStatusNoErr && !picture.isNull())
            image->setPixmap(QPixmap::fromImage(picture));
        image->lower();
    }
    if (auto* web = qobject_cast<QAbstractButton*>(FindControlByID(kSignature, kWebButtonID)))
        QObject::connect(web, &QAbstractButton::clicked, this, [this] { ProcessCommand(kCmdWebPage); });
    return kStatusNoErr;
}

void CXAboutDLG::SetText(const std::string& inText)
{
    if (mText != nullptr)
        mText->setText(QString::fromStdString(inText));
}

std::string CXAboutDLG::GetText() const { return mText != nullptr ? mText->text().toStdString() : std::string(); }

bool CXAboutDLG::HandleCommand(std::int32_t inCommand)
{
    if (inCommand == kCmdWebPage) {
        sLauncher(kWebPage);
        return true;
    }
    return CXDialog::HandleCommand(inCommand);
}

OSStatus CXAboutDLG::ExecuteDialog(const std::string& inText)
{
    try {
        CXAboutDLG dialog;
        // A dialog that could not be completed is never shown.
        if (dialog.FinishCreateSelf() != kStatusNoErr)
            return kStatusNoErr;
        dialog.SetText(inText);
        dialog.RunModal();
    } catch (...) {
        // The About window reports nothing.
    }
    return kStatusNoErr;
}
