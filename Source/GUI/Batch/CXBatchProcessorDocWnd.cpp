#include "CXBatchProcessorDocWnd.h"

#include <algorithm>

#include <QLayout>
#include <QResizeEvent>
#include <QScrollArea>

#include "CBatchProcessor.h"
#include "CCommandHandler.h"
#include "CXBatchProcessorCntrlGUI.h"
#include "CXBatchProcessorGUI.h"
#include "LayoutBindings.h"
#include "StatusCodes.h"

CXBatchProcessorDocWnd::CXBatchProcessorDocWnd(CCommandHandler* inHandler, QWidget* inParent)
    : CXDocWindow(kWindowName, kInterfaceFile, inHandler, inParent)
{
    SetDescriptor(kTitle);
}

CXBatchProcessorDocWnd::~CXBatchProcessorDocWnd()
{
    // The views leave the model before the window's widgets go.
    if (mTable != nullptr)
        mTable->SetManager(nullptr);
    if (mPanel != nullptr)
        mPanel->SetManager(nullptr);
}

OSStatus CXBatchProcessorDocWnd::Initialize(CBatchProcessor* inProcessor)
{
    setAcceptDrops(true);
    QWidget* panel = FindControlByID(TypeCode("bpcG"), 1001);
    if (panel == nullptr)
        return kStatusNilPointer;
    PutPanelInScroller(panel);
    mPanel = new CXBatchProcessorCntrlGUI(this);
    if (const OSStatus status = mPanel->SetManager(inProcessor); status != kStatusNoErr)
        return status;
    QWidget* placeholder = FindControlByID(TypeCode("bprG"), 1000);
    if (placeholder == nullptr)
        return kStatusNoErr;
    mTable = new CXBatchProcessorGUI(placeholder->parentWidget());
    mTable->setGeometry(placeholder->geometry());
    mTable->setObjectName("bprG_table");
    // The table keeps to the sides the placeholder is bound to.
    LayoutBindings::Set(mTable, LayoutBindings::Get(placeholder));
    if (QLayout* layout = placeholder->parentWidget() != nullptr ? placeholder->parentWidget()->layout() : nullptr;
        layout != nullptr)
        layout->replaceWidget(placeholder, mTable);
    placeholder->hide();
    mTable->show();
    return mTable->SetManager(inProcessor);
}

// A window narrower than the panel (a small screen gives one) scrolls the
// panel sideways: its right-hand controls stay within reach instead of being
// cut off at the window's edge. The scroller is as tall as the panel and the
// gap below it, room for its scroll bar under the panel's last row.
void CXBatchProcessorDocWnd::PutPanelInScroller(QWidget* inPanel)
{
    QWidget* parent = inPanel->parentWidget();
    if (parent == nullptr)
        return;
    const QRect place = inPanel->geometry();
    auto* scroller = new QScrollArea(parent);
    scroller->setObjectName("bpcG_scroller");
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidgetResizable(false);
    int below = parent->height() - place.bottom() - 1;
    if (const QWidget* table = FindControlByID(TypeCode("bprG"), 1000); table != nullptr)
        below = table->geometry().top() - place.bottom() - 1;
    scroller->setGeometry(place.adjusted(0, 0, 0, std::max(0, below)));
    scroller->setWidget(inPanel);
    LayoutBindings::Set(scroller, ViewBindings{1, 1, 0, 1});
    scroller->show();
}

void CXBatchProcessorDocWnd::resizeEvent(QResizeEvent* inEvent)
{
    CXDocWindow::resizeEvent(inEvent);
    FitContentTo(inEvent->size());
}

bool CXBatchProcessorDocWnd::HandleCommand(std::int32_t inCommand)
{
    if (inCommand == static_cast<std::int32_t>(TypeCode("clos"))) {
        Close();
        return true;
    }
    return CXDocWindow::HandleCommand(inCommand);
}

void CXBatchProcessorDocWnd::Close()
{
    if (CCommandHandler* handler = GetCommandHandler(); handler != nullptr) {
        handler->ObeyCommand(kCmdHideBatchWindow, nullptr);
        return;
    }
    CXDocWindow::Close();
}
