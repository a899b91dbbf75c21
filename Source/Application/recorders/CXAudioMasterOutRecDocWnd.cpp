/*
 * Shows the master output recorder's controls in a window that is hidden rather than closed.
 * Initialize builds the shared recorder views and then the on/off toggle. OK and the close box
 * both send the next-file command through Send, which does nothing without a handler. OK follows
 * it with the window command, while Close hides the window directly.
 */
#include "CXAudioMasterOutRecDocWnd.h"

#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

#include "CAudioMasterOutRec.h"
#include "CAudioMasterOutRecDoc.h"
#include "CCommandHandler.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXAudioGeneratorRecCtrlGUI.h"
#include "CXAudioInputGUI.h"
#include "CXAudioRecorderGUI.h"
#include "CXDialogWindow.h"
#include "LException.h"
#include "RecorderWindowParts.h"
#include "StatusCodes.h"

CXAudioMasterOutRecDocWnd::CXAudioMasterOutRecDocWnd(const std::string& inWindowName, const std::string& inFileName,
                                                     CCommandHandler* inHandler)
    : CXDocWindow(inWindowName, inFileName, inHandler)
{
    RecorderWindowParts::ConnectOK(*this);
}

CXAudioMasterOutRecDocWnd::~CXAudioMasterOutRecDocWnd()
{
    // Destroys the views in declaration order, ahead of the base class.
    mOnOff.reset();
    mTransport.reset();
    mDisplay.reset();
    mGain.reset();
}

OSStatus CXAudioMasterOutRecDocWnd::Initialize(CAudioMasterOutRec* inRecorder)
{
    try {
        QWidget* root = GetRootControl();
        RecorderWindowParts::MakeImages(root, {1000});
        RecorderWindowParts::BuildRecorderViews(root, inRecorder, mGain, mTransport, mDisplay);
        mOnOff = std::make_unique<CXAudioInputGUI>();
        LException::ThrowIfError(mOnOff->FinishCreate(root));
        // The recorder itself is the toggle's manager here; a null one has already thrown in
        // BuildRecorderViews.
        mOnOff->SetManager(inRecorder);
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

void CXAudioMasterOutRecDocWnd::Send(std::int32_t inCommand)
{
    if (CCommandHandler* handler = GetCommandHandler(); handler != nullptr)
        handler->ObeyCommand(inCommand, nullptr);
}

bool CXAudioMasterOutRecDocWnd::HandleCommand(std::int32_t inCommand)
{
    if (inCommand != kCmdDialogOK)
        return CXDocWindow::HandleCommand(inCommand);
    if (GetCommandHandler() != nullptr) {
        Send(kCmdMasterOutRecNextFile);
        Send(kCmdMasterOutRecWindow);
    }
    return true;
}

void CXAudioMasterOutRecDocWnd::Close()
{
    // Tracks whether the window survives the command, since hide may only be called on a living
    // object. The base class Close is not called, so the window can be shown again.
    QPointer<CXAudioMasterOutRecDocWnd> self(this);
    Send(kCmdMasterOutRecNextFile);
    if (self != nullptr)
        hide();
}

void CXAudioMasterOutRecDocWnd::resizeEvent(QResizeEvent* inEvent)
{
    CXDocWindow::resizeEvent(inEvent);
    FitContentTo(inEvent->size());
}
