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
    for (std::int32_t id = kFirstHeader; id <= kLastHeader; ++id) {
        if (QWidget* placeholder = FindControlByID({CXHeaderImage::kKind, id}); placeholder != nullptr) {
            if (CXView::GetXViewRef(placeholder) != nullptr)
                continue;
            if (CXHeaderImage* header = CXViewCreator::Create<CXHeaderImage>(placeholder))
                header->raise();
        }
    }
    if (QWidget* placeholder = FindControlByID(kTableID); placeholder != nullptr && mTable == nullptr) {
        mTable = CXViewCreator::Create<CXMarkerManagerGUI>(placeholder);
        if (mTable == nullptr)
            return kErrNilPointer;
        if (const OSStatus status = mTable->SetManager(inPlayer); status != kStatusNoErr)
            return status;
        mScroller = CXViewCreator::Create<CXScrollerView>(placeholder);
        if (mScroller == nullptr)
            return kErrNilPointer;
        mScroller->SetHIViewID({CXScrollerView::kKind, kTableID.id});
        if (const OSStatus status = mScroller->InstallView(mTable); status != kStatusNoErr)
            return status;
    }
    for (std::int32_t id = kFirstButton; id <= kLastButton; ++id) {
        QWidget* placeholder = FindControlByID({CXButton::kKind, id});
        CXButton* button = dynamic_cast<CXButton*>(CXView::GetXViewRef(placeholder));
        if (button == nullptr && placeholder != nullptr)
            button = CXViewCreator::Create<CXButton>(placeholder);
        if (button == nullptr)
            return kErrNilPointer;
        button->SetValueMessage(id);
        if (mTable != nullptr)
            button->AddReceiver(mTable);
    }
    const std::string title = CAppError::GetListTextWithFallback(kTitleList, kTitleEntry);
    if (!title.empty())
        SetDescriptor(title);
    return kStatusNoErr;
}
