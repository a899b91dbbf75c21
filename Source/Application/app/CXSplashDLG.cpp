#include "CXSplashDLG.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>

#include "CAppError.h"
#include "CResourceUtilities.h"
#include "CXView.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {
CXSplashDLG* sSplash = nullptr;
CXSplashDLG::StepObserver sObserver;
constexpr int kTitlePoints = 28;
} // namespace

CXSplashDLG::CXSplashDLG() : CXWindow("Splash DLG", "ApplicationDLGs")
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
}

CXSplashDLG::~CXSplashDLG()
{
    if (sSplash == this)
        sSplash = nullptr;
}

OSStatus CXSplashDLG::CreateSplashDLGStaticInstance()
{
    DisposeSplashDLGStaticInstance();
    OSStatus status = kStatusNoErr;
    try {
        sSplash = new CXSplashDLG;
        status = sSplash->IsLoaded() ? sSplash->FinishCreateSelf() : sSplash->GetLoadStatus();
    } catch (const std::bad_alloc&) {
        status = kStatusMemFull;
    }
    if (status != kStatusNoErr) {
        DisposeSplashDLGStaticInstance();
        DoError(LStr255("CXSplashDLG::CreateSplashDLGStaticInstance FAILED!!"), status, 0);
    }
    return status;
}

void CXSplashDLG::DisposeSplashDLGStaticInstance()
{
    delete sSplash;
    sSplash = nullptr;
}

CXSplashDLG* CXSplashDLG::GetSplashDLG() { return sSplash; }

void CXSplashDLG::SetStepObserver(StepObserver inObserver) { sObserver = std::move(inObserver); }

OSStatus CXSplashDLG::FinishCreateSelf()
{
    mStatusText = qobject_cast<QLabel*>(FindControlByID(kSignature, kStatusTextID));
    mBuildText = qobject_cast<QLabel*>(FindControlByID(kSignature, kBuildTextID));
    mProgressBar = qobject_cast<QProgressBar*>(FindControlByID(kSignature, kProgressBarID));
    if (mStatusText == nullptr || mBuildText == nullptr || mProgressBar == nullptr)
        return kStatusNilPointer;
    if (auto* title = findChild<QLabel*>(QStringLiteral("title")))
        ShowTitle(*title);
    return kStatusNoErr;
}

void CXSplashDLG::ShowTitle(QLabel& ioTitle)
{
    // The program's name in large type, from its picture: drawn as text it
    // would load a font of its own and lay it out while the program starts.
    // Tinted with the window's text colour; as text where the picture is
    // missing.
    const bool twice = devicePixelRatioF() > 1.0;
    const QVariant named = ioTitle.property(twice ? "titlePicture2x" : "titlePicture");
    QImage picture;
    if (named.isValid() &&
        CXView::LoadCGImageFromMainBundle(named.toString().toStdString(), picture, CXView::kPNGImage) == kStatusNoErr &&
        picture.hasAlphaChannel()) {
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&picture);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(picture.rect(), ioTitle.palette().color(QPalette::WindowText));
        tint.end();
        picture.setDevicePixelRatio(twice ? 2.0 : 1.0);
        ioTitle.setAccessibleName(ioTitle.text());
        ioTitle.setPixmap(QPixmap::fromImage(std::move(picture)));
        return;
    }
    // As plain text: a rich-text label would build a text document and lay
    // it out while the program starts.
    QFont font = ioTitle.font();
    font.setPointSize(kTitlePoints);
    font.setWeight(QFont::DemiBold);
    ioTitle.setFont(font);
}

void CXSplashDLG::SetText(const std::string& inText)
{
    if (mStatusText != nullptr)
        mStatusText->setText(QString::fromStdString(inText));
}

void CXSplashDLG::SetBuildIDText(const std::string& inText)
{
    if (mBuildText != nullptr)
        mBuildText->setText(QString::fromStdString(inText));
}

std::string CXSplashDLG::GetText() const
{
    return mStatusText != nullptr ? mStatusText->text().toStdString() : std::string();
}

std::string CXSplashDLG::GetBuildIDText() const
{
    return mBuildText != nullptr ? mBuildText->text().toStdString() : std::string();
}

void CXSplashDLG::SetProgressBarMaxValue(std::int32_t inMaximum)
{
    if (mProgressBar == nullptr)
        return;
    mMaximum = inMaximum;
    mValue = 0;
    mProgressBar->setRange(0, std::max(inMaximum, 0));
    mProgressBar->setValue(0);
    UpdateNow();
}

void CXSplashDLG::SetProgressBarValue(std::int32_t inValue)
{
    if (mProgressBar == nullptr)
        return;
    mValue = inValue;
    const int shown = std::clamp(inValue, 0, std::max(mMaximum, 0));
    if (shown == mProgressBar->value())
        return;
    // A progress bar whose text changes repaints at once; here it is drawn
    // with the window's next paint instead, one for all the changes before.
    mProgressBar->setUpdatesEnabled(false);
    mProgressBar->setValue(shown);
    mProgressBar->setUpdatesEnabled(true);
}

void CXSplashDLG::UpdateSplashByID(std::int16_t, std::int16_t inIndex, std::int32_t inValue)
{
    SetProgressBarValue(inValue);
    Str255 entry = {};
    std::string text;
    if (CResourceUtilities::GetStringByID(kStepStringList, inIndex, entry) == kStatusNoErr)
        text = LStr255(entry).ToUTF8();
    SetText(text);
    if (sObserver)
        sObserver(inIndex, text, inValue);
    // The window is drawn at most once a frame: a start whose steps come
    // faster than that does not wait for each paint.
    if (!mPainted.isValid() || mPainted.elapsed() >= kFrameMilliseconds) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        mPainted.start();
    }
}

std::string CXSplashDLG::PlugInScanText(const std::string& inKind, const std::string& inName, std::size_t inDone,
                                        std::size_t inTotal)
{
    // The one being described is counted with those done.
    const std::size_t shown = std::min(inDone + 1, inTotal);
    return "Scanning " + inKind + " plug-ins: \u201C" + inName + "\u201D (" + std::to_string(shown) + " of " +
           std::to_string(inTotal) + ")";
}

void CXSplashDLG::ShowPlugInScan(const std::string& inKind, const std::string& inName, std::size_t inDone,
                                 std::size_t inTotal)
{
    const std::string text = PlugInScanText(inKind, inName, inDone, inTotal);
    if (text != GetText()) {
        SetText(text);
        if (sObserver)
            sObserver(0, text, mValue);
    }
    if (!mPainted.isValid() || mPainted.elapsed() >= kFrameMilliseconds) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        mPainted.start();
    }
}

void CXSplashDLG::UpdateSplash(const std::string& inText)
{
    SetProgressBarValue(mValue + 1);
    SetText(inText);
    UpdateNow();
}
