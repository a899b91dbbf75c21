/*
 * Initialize hands the table's ID, the header and button ranges and the title entry to
 * BuildTableDrawer, together with mTable and mScroller, which are null until then. A null manager
 * is refused before anything is built.
 */
#include "CXUndoRedoMgrWnd.h"

#include "CAppError.h"
#include "CUndoRedoManager.h"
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
    return BuildTableDrawer({kTableID, kFirstHeader, kLastHeader, kFirstButton, kLastButton, kTitleList, kTitleEntry},
                            inManager, mTable, mScroller);
}
