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
    MakeHeaderImages(kFirstHeader, kLastHeader);
    if (QWidget* placeholder = FindControlByID(kTableID); placeholder != nullptr && mTable == nullptr) {
        mTable = CXViewCreator::Create<CXUndoRedoManagerGUI>(placeholder);
        if (mTable == nullptr)
            return kErrNilPointer;
        if (const OSStatus status = mTable->SetManager(inManager); status != kStatusNoErr)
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
