/*
 * Fits the whole PlayList into the strip's width: the image is made as large as the widget and the
 * zoom is worked out from the total length. A refresh, and a resize through it, runs in a fixed
 * order: zoom, lanes, ruler, frame window, since the lanes and the frame window take the zoom just
 * stored. Vertical zoom commands stop here; other messages go on to the track view base.
 */
#include "CXPLWaveformOverviewGUI.h"

#include <algorithm>
#include <cmath>

#include "CXFrameWindowView.h"
#include "CXPLTrackWaveformGUI.h"
#include "CXPLWaveformScrollingGUI.h"
#include "StatusCodes.h"

CXPLWaveformOverviewGUI::CXPLWaveformOverviewGUI(QWidget* inParent)
    : CXPlayListWaveformGUI(inParent)
{
    mShowEnvelopes = false;
}

OSStatus CXPLWaveformOverviewGUI::RefreshWaveformLength(bool inRedraw)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    SetImageSize(width(), height());
    // An empty PlayList still shows its ruler at one frame a pixel.
    StoreFramesPerPixel(std::max(CXPLTrackWaveformGUI::FitFramesPerPixel(mPlayList->GetTotalLength(), width()), 1));
    UpdateTrackWaveformGUIList();
    RedrawRuler();
    if (mFrameWindow != nullptr)
        mFrameWindow->AudioFramesPerPixChanged(GetAudioFramesPerPix(), static_cast<double>(GetImageWidth()), true);
    if (inRedraw)
        update();
    return 0;
}

void CXPLWaveformOverviewGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (inMessage == CXPLWaveformScrollingGUI::kCmdVZoomIn || inMessage == CXPLWaveformScrollingGUI::kCmdVZoomOut ||
        inMessage == CXPLWaveformScrollingGUI::kCmdVFullZoomOut)
        return;
    CXPlayListWaveformGUI::ListenFromManager(inMessage, inParam);
}

OSStatus CXPLWaveformOverviewGUI::SetFrameWindowView(CXFrameWindowView* inFrameWindow)
{
    CXPlayListWaveformGUI::SetFrameWindowView(inFrameWindow);
    if (mFrameWindow != nullptr)
        mFrameWindow->AudioFramesPerPixChanged(GetAudioFramesPerPix(), static_cast<double>(GetImageWidth()), false);
    return 0;
}

void CXPLWaveformOverviewGUI::resizeEvent(QResizeEvent* inEvent)
{
    CXPlayListWaveformGUI::resizeEvent(inEvent);
    // The fit depends on the width, so a resize computes the zoom again instead of only placing
    // the lanes anew.
    RefreshWaveformLength(true);
}
