#include "CXMarkerMgrWnd.h"

#include <QPalette>

#include "CAppError.h"
#include "CAudioFilePlayer.h"
#include "CXButton.h"
#include "CXHeaderImage.h"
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
    palette.setColor(QPalette::Window, QColor::fromRgbF(kBackgroundColor.red / 65535.0f,
                                                        kBackgroundColor.green / 65535.0f,
                                                        kBackgroundColor.blue / 65535.0f));
    setPalette(palette);
    setAutoFillBackground(true);
    if (inPlayer == nullptr)
        return kErrNilPointer;
    MakeHeaderImages(kFirstHeader, kLastHeader);
    if (QWidget* placeholder = FindControlByID(kTableID); placeholder != nullptr && mTable == nullptr) {
        mTable = CXViewCreator::Create<CXMarkerManagerGUI>(placeholder);
        if (mTable == nullptr)
            return kErrNilPointer;
        if (const OSStatus status = mTable->SetManager(inPlayer); status != kStatusNoErr)
            return status;
        // The scroller takes the placeholder's place and frames the table.
        if (const OSStatus status = FrameTable(placeholder, kTableID, mTable, &mScroller); status != kStatusNoErr)
            return status;
    }
    if (const OSStatus status = MakeTableButtons(kFirstButton, kLastButton, mTable); status != kStatusNoErr)
        return status;
    SetTitleFromList(kTitleList, kTitleEntry);
    return kStatusNoErr;
}
