#include "CXUndoRedoMgrWnd.h"

#include "CAppError.h"
#include "CUndoRedoManager.h"
#include "CXButton.h"
#include "CXHeaderImage.h"
#include "CXScrollerView.h"
#include "CXUndoRedoManagerGUI.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

namespace {
constexpr std::int16_t kTitleList = 1004;
constexpr std::int16_t kTitleEntry = 4;
} // namespace

CXUndoRedoMgrWnd::CXUndoRedoMgrWnd(QWidget* inParentWindow, std::uint32_t inPreferredEdge)
    : CXDrawerWindow(kWindowName, kFileName, inParentWindow, inPreferredEdge)
{
}

OSStatus CXUndoRedoMgrWnd::Initialize(CUndoRedoManager* inManager)
{
    if (inManager == nullptr)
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
        mTable = CXViewCreator::Create<CXUndoRedoManagerGUI>(placeholder);
        if (mTable == nullptr)
            return kErrNilPointer;
        if (const OSStatus status = mTable->SetManager(inManager); status != kStatusNoErr)
            return status;
        // The scroller takes the placeholder's place and frames the table.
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
