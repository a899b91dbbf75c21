/*
 * Sets the marker drawer's grey background and passes the IDs of its table, headers, buttons and
 * titles to BuildTableDrawer. GetTable answers null until Initialize has run with a player.
 */
#include "CXMarkerMgrWnd.h"

#include <QPalette>

#include "CAppError.h"
#include "CAudioFilePlayer.h"
#include "CXMarkerManagerGUI.h"
#include "CXScrollerView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

namespace {
constexpr std::int16_t kTitleList = 1004;
constexpr std::int16_t kTitleEntry = 1;
constexpr std::int32_t kFirstHeader = 1000;
constexpr std::int32_t kLastHeader = 1003;
constexpr std::int32_t kFirstButton = 1251;
constexpr std::int32_t kLastButton = 1254;
} // namespace

CXMarkerMgrWnd::CXMarkerMgrWnd(QWidget* inParentWindow, std::uint32_t inPreferredEdge)
    : CXDrawerWindow(kWindowName, kFileName, inParentWindow, inPreferredEdge)
{
}

CXMarkerMgrWnd::~CXMarkerMgrWnd() = default;

OSStatus CXMarkerMgrWnd::Initialize(CAudioFilePlayer* inPlayer)
{
    QPalette palette = this->palette();
    // Channels are 16-bit, so 0xA300 (41728) over 65535.0f gives about 0.64; an integer divisor
    // would give 0.
    palette.setColor(QPalette::Window, QColor::fromRgbF(kBackgroundColor.red / 65535.0f,
                                                        kBackgroundColor.green / 65535.0f,
                                                        kBackgroundColor.blue / 65535.0f));
    setPalette(palette);
    setAutoFillBackground(true);
    // Checked after the background is set: without a player the drawer is coloured but has no
    // views.
    if (inPlayer == nullptr)
        return kErrNilPointer;
    return BuildTableDrawer({kTableID, kFirstHeader, kLastHeader, kFirstButton, kLastButton, kTitleList, kTitleEntry},
                            inPlayer, mTable, mScroller);
}
