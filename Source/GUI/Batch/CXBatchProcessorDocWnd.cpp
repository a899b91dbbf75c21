#include "CXBatchProcessorDocWnd.h"

#include <QLayout>
#include <QResizeEvent>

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
    if (FindControlByID(TypeCode("bpcG"), 1001) == nullptr)
        return kStatusNilPointer;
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
