/*
 * Builds the window's content once over a sample, and saves and restores the window's place and
 * visibility as a project record. Initialize creates the pictures and the loop view from their
 * placeholder controls and hands the sample on to the loop view. WriteProjectData and
 * ReadProjectData must keep the same field order, since the record is a plain run of values: code,
 * version, bounds, visibility.
 */
#include "CXWaveLoopWnd.h"

#include <QResizeEvent>

#include "CAppError.h"
#include "CWindowBounds.h"
#include "CXImage.h"
#include "CXStream.h"
#include "CXViewCreator.h"
#include "CXWaveLoopView.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
constexpr ControlID kLoopViewID{CXWaveLoopView::kKind, 1000};
constexpr std::int32_t kFirstImage = 2000;
constexpr std::int32_t kLastImage = 2004;
} // namespace

CXWaveLoopWnd::CXWaveLoopWnd(CCommandHandler* inHandler) : CXDocToolWindow(kWindowName, kFileName, inHandler)
{
    setWindowFlag(Qt::Tool, true);
    SetHideOnDeactivated(true);
    mIDCode = kProjectIDCode;
}

CXWaveLoopWnd::~CXWaveLoopWnd() = default;

OSStatus CXWaveLoopWnd::Initialize(CAudioSample* inSample)
{
    if (inSample == nullptr)
        return kErrNilPointer;
    // Once the loop view exists, a further call leaves it as it is, even when given another
    // sample.
    if (mLoopView != nullptr)
        return kStatusNoErr;
    // A picture whose placeholder is absent is skipped; the others are lowered so that they stay
    // behind the loop view.
    for (std::int32_t id = kFirstImage; id <= kLastImage; ++id)
        if (QWidget* place = FindControlByID({CXImage::kKind, id}); place != nullptr)
            if (CXImage* image = CXViewCreator::Create<CXImage>(place))
                image->lower();
    QWidget* place = FindControlByID(kLoopViewID);
    if (place == nullptr)
        return kStatusNoErr;
    mLoopView = CXViewCreator::Create<CXWaveLoopView>(place);
    if (mLoopView == nullptr)
        return kErrNilPointer;
    return mLoopView->Initialize(inSample);
}

void CXWaveLoopWnd::resizeEvent(QResizeEvent* inEvent)
{
    CXDocToolWindow::resizeEvent(inEvent);
    // The loop view follows the window the user resized.
    FitContentTo(inEvent->size());
}

void CXWaveLoopWnd::Close()
{
    hide();
}

OSStatus CXWaveLoopWnd::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    const std::int64_t start = inStream->GetMarker();
    OSStatus status = kStatusNoErr;
    try {
        *inStream << static_cast<std::int32_t>(kProjectIDCode);
        *inStream << GetProjectVersion();
        // Four 16-bit values; with the code, the version and the visible flag at 4 bytes each, the
        // record comes to 4 + 4 + 8 + 4 = 20 bytes.
        CWindowBounds::Write(*inStream, CWindowBounds::GetGlobalBounds(this));
        *inStream << static_cast<std::int32_t>(isVisible() ? 1 : 0);
    } catch (const LException& inError) {
        status = inError.GetErrorCode();
        DoErrorDebug("Error into CXWaveLoopWnd::SaveProjectData", status);
    }
    // Set after a failure too, when it tells how far the stream's marker had moved by then.
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
    return status;
}

OSStatus CXWaveLoopWnd::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    const std::int64_t start = inStream->GetMarker();
    OSStatus status = kStatusNoErr;
    try {
        std::int32_t code = 0;
        *inStream >> code;
        // Checked before any other field is read, so a foreign record throws here and leaves the
        // window's bounds and visibility alone.
        if (code != static_cast<std::int32_t>(kProjectIDCode))
            LException::Throw(kStatusForeignRecord);
        float version = 0.0f;
        *inStream >> version;
        if (version != GetProjectVersion())
            LException::Throw(kStatusProjectVersionUnreadable);
        const Rect bounds = CWindowBounds::Read(*inStream);
        std::int32_t visible = 0;
        *inStream >> visible;
        // Applied only once the whole record has been read.
        CWindowBounds::RestoreBounds(this, bounds);
        setVisible(visible != 0);
    } catch (const LException& inError) {
        status = inError.GetErrorCode();
        DoErrorDebug("Error into CXWaveLoopWnd::LoadProjectData", status);
    }
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
    return status;
}
