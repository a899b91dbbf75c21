/*
 * Builds the views of an input recorder's window, binds them to the recorder, its live input and
 * that input's channel manager, and turns OK and closing into command 207 for the document. The
 * constructor hooks up the OK button, and Initialize then makes and binds the views. The window
 * owns the views but keeps no pointer to the recorder itself. Closing has to allow for the
 * document destroying the window while it handles 207.
 */
#include "CXAudioInputRecDocWnd.h"

#include <QPointer>
#include <QResizeEvent>

#include "CAudioGeneratorDoc.h"
#include "CAudioInput.h"
#include "CAudioInputManager.h"
#include "CAudioInputRecorder.h"
#include "CCommandHandler.h"
#include "CXAudioBusSetterGUI.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXAudioGeneratorRecCtrlGUI.h"
#include "CXAudioInputGUI.h"
#include "CXAudioInputManagerGUI.h"
#include "CXAudioRecorderGUI.h"
#include "CXDialogWindow.h"
#include "LException.h"
#include "RecorderWindowParts.h"
#include "StatusCodes.h"

CXAudioInputRecDocWnd::CXAudioInputRecDocWnd(const std::string& inWindowName, const std::string& inFileName,
                                             CCommandHandler* inHandler)
    : CXDocWindow(inWindowName, inFileName, inHandler)
{
    RecorderWindowParts::ConnectOK(*this);
}

CXAudioInputRecDocWnd::~CXAudioInputRecDocWnd()
{
    // Explicit resets destroy the views in declaration order, the reverse of what the members
    // would do by themselves, and before the base class destructor runs.
    mTransport.reset();
    mDisplay.reset();
    mOnOff.reset();
    mGain.reset();
    mRouting.reset();
    mBusSelector.reset();
}

OSStatus CXAudioInputRecDocWnd::Initialize(CAudioInputRecorder* inRecorder)
{
    try {
        QWidget* root = GetRootControl();
        RecorderWindowParts::MakeImages(root, {1000, 1001, 1002});
        RecorderWindowParts::BuildRecorderViews(root, inRecorder, mGain, mTransport, mDisplay);
        mOnOff = std::make_unique<CXAudioInputGUI>();
        LException::ThrowIfError(mOnOff->FinishCreate(root));
        // inRecorder needs no test here, because BuildRecorderViews has already thrown for null.
        CAudioInput* input = LException::ThrowIfNil(inRecorder->GetAudioInput());
        mOnOff->SetManager(input);
        auto* inputManager = LException::ThrowIfNil(input->GetInputManager());
        mRouting = std::make_unique<CXAudioInputManagerGUI>();
        LException::ThrowIfError(mRouting->FinishCreate(root));
        mRouting->SetManager(inputManager);
        mBusSelector = std::make_unique<CXAudioBusSetterGUI>();
        LException::ThrowIfError(mBusSelector->FinishCreate(root));
        // A bus selector that fails to bind fails the whole call, although the view is hidden
        // next.
        LException::ThrowIfError(mBusSelector->SetManager(inRecorder));
        // The bus selector is kept current but not shown.
        HideControlByID({TypeCode("aubS"), kMsgOutAudioBusMenu});
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

bool CXAudioInputRecDocWnd::HandleCommand(std::int32_t inCommand)
{
    if (inCommand != kCmdDialogOK)
        return CXDocWindow::HandleCommand(inCommand);
    if (CCommandHandler* handler = GetCommandHandler(); handler != nullptr)
        handler->ObeyCommand(kCmdRecorderDone, nullptr);
    // OK counts as handled even without a handler, so it never reaches the base class.
    return true;
}

void CXAudioInputRecDocWnd::Close()
{
    // The document may close itself on 207: the window then goes with it.
    QPointer<CXAudioInputRecDocWnd> self(this);
    if (CCommandHandler* handler = GetCommandHandler(); handler != nullptr)
        handler->ObeyCommand(kCmdRecorderDone, nullptr);
    // The pointer turns null if the window was destroyed during the command; touching a member
    // after that would use freed memory.
    if (self == nullptr)
        return;
    // A handler that is null or no CAudioGeneratorDoc gives null here, and the window then closes
    // the ordinary way.
    auto* document = dynamic_cast<CAudioGeneratorDoc*>(GetCommandHandler());
    if (document != nullptr && document->IsClosed())
        return;
    CXDocWindow::Close();
}

void CXAudioInputRecDocWnd::resizeEvent(QResizeEvent* inEvent)
{
    CXDocWindow::resizeEvent(inEvent);
    FitContentTo(inEvent->size());
}
