/*
 * Keeps the whole sample visible in the strip by deriving the zoom from the file length and the
 * strip width. A resize, or a call of RefreshWaveformLength, makes the image as large as the
 * widget, stores the fitting frames per pixel, lets the base class refresh and then passes the new
 * scale to the linked frame window. That window is held as a plain pointer and may be null.
 */
#include "CXAudioSampleOverviewGUI.h"

#include <cmath>

#include <QResizeEvent>

#include "CAudioSample.h"
#include "CXAudioSampleFrameWindowView.h"
#include "StatusCodes.h"
#include "WaveformCommands.h"

CXAudioSampleOverviewGUI::CXAudioSampleOverviewGUI(QWidget* inParent) : CXAudioSampleWaveformGUI(inParent) {}

std::int32_t CXAudioSampleOverviewGUI::FitFramesPerPixel(std::uint64_t inFrames, double inWidth)
{
    if (!(inWidth > 0.0))
        return 0;
    const auto columns = static_cast<std::uint64_t>(std::trunc(inWidth));
    const double ratio = static_cast<double>(inFrames) / inWidth;
    // 1000 frames in 300 pixels give 3.33, so 4 per pixel. 441000 frames in 800 pixels give
    // 551.25, so 552, which the next step raises to 5 * 128 = 640. A result of 128 stays as it is,
    // while 256 becomes 384.
    double frames = columns != 0 && inFrames % columns == 0 ? std::trunc(ratio) : std::trunc(ratio + 1.0);
    if (frames / 128.0 > 1.0)
        frames = std::trunc(frames / 128.0 + 1.0) * 128.0;
    return static_cast<std::int32_t>(std::min(frames, 2147483647.0));
}

OSStatus CXAudioSampleOverviewGUI::SetFrameWindowView(CXAudioSampleFrameWindowView* inFrameWindow)
{
    mFrameWindow = inFrameWindow;
    if (mFrameWindow != nullptr)
        mFrameWindow->AudioFramesPerPixChanged(GetAudioFramesPerPix(), static_cast<double>(GetImageWidth()), false);
    return kStatusNoErr;
}

void CXAudioSampleOverviewGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (inMessage == kViewCmdVZoomIn || inMessage == kViewCmdVZoomOut || inMessage == kViewCmdVFullZoomOut)
        return;
    CXAudioSampleWaveformGUI::ListenFromManager(inMessage, inParam);
}

OSStatus CXAudioSampleOverviewGUI::RefreshWaveformLength(bool inSelection, bool inMarkers, bool inRedraw)
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kErrNilPointer;
    if (GetImageWidth() != width() || GetImageHeight() != height())
        SetImageSize(width(), height());
    const double imageWidth = static_cast<double>(GetImageWidth());
    if (imageWidth > 0.0) {
        const std::int32_t fit = FitFramesPerPixel(sample->GetNumOfFrames(), imageWidth);
        // An empty file fits at 0; 1 is stored instead, so that the scale can still be divided by.
        StoreFramesPerPixel(fit > 0 ? fit : 1);
    }
    CXAudioSampleWaveformGUI::RefreshWaveformLength(inSelection, inMarkers, false);
    if (inSelection)
        ReadSelectionFromModel();
    if (inMarkers)
        UpdateAllMarkersPosition(false);
    if (mFrameWindow != nullptr)
        mFrameWindow->AudioFramesPerPixChanged(GetAudioFramesPerPix(), imageWidth, true);
    if (inRedraw)
        update();
    return kStatusNoErr;
}

void CXAudioSampleOverviewGUI::resizeEvent(QResizeEvent* inEvent)
{
    CXAudioSampleWaveformGUI::resizeEvent(inEvent);
    // Needed here as well, because RefreshWaveformLength returns early without a sample.
    ResizeImageTo(width(), height(), false);
    if (GetSample() != nullptr)
        RefreshWaveformLength(true, true, true);
}
