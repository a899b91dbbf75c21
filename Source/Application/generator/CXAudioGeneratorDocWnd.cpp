/*
 * Turns clicks in a generator document's window into commands for its handler and ties the gain
 * views to the generator. The constructor finds the controls by name in the window's content;
 * Initialize must follow to create and bind the gain views. OK and closing share one sender for
 * their command lists, which stops when the window or its handler has gone, and closing then looks
 * at what the commands have left before it goes on.
 */
#include "CXAudioGeneratorDocWnd.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

#include "CAudioGenerator.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioRecorderDoc.h"
#include "CCommandHandler.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "StatusCodes.h"

CXAudioGeneratorDocWnd::CXAudioGeneratorDocWnd(const std::string& inWindowName, const std::string& inFileName,
                                               CCommandHandler* inHandler)
    : CXDocWindow(inWindowName, inFileName, inHandler)
{
    QWidget* root = GetRootControl();
    if (root == nullptr)
        return;
    // A button the window does not have is passed over, so one class serves windows with different
    // controls. The window is the context of the connection, which therefore ends with it.
    const auto wire = [this, root](const char* inName, auto inAction) {
        if (auto* button = root->findChild<QPushButton*>(inName); button != nullptr)
            QObject::connect(button, &QPushButton::clicked, this, inAction);
    };
    // The handler is looked up at each click, not captured here, so a click after it has gone does
    // nothing.
    const auto command = [this](std::int32_t inCommand) {
        return [this, inCommand] {
            if (CCommandHandler* handler = GetCommandHandler(); handler != nullptr)
                handler->ObeyCommand(inCommand, nullptr);
        };
    };
    wire("record", command(kCmdDocRecord));
    wire("stop", command(kCmdDocStop));
    wire("marker", command(kCmdAddRecordMarker));
    wire("ok", [this] { DoOK(); });
    mPosition = root->findChild<QLabel*>("position");
}

CXAudioGeneratorDocWnd::~CXAudioGeneratorDocWnd() = default;

OSStatus CXAudioGeneratorDocWnd::Initialize(CAudioGenerator* inGenerator)
{
    if (inGenerator == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    mGain = std::make_unique<CXAudioGeneratorGainCtrlGUI>();
    if (QWidget* root = GetRootControl(); root != nullptr) {
        // The views are completed inside the root before the generator is set on them. On failure
        // the method returns early and they stay unbound.
        if (const OSStatus status = mGain->FinishCreate(root); status != kStatusNoErr)
            return status;
    }
    mGain->SetManager(inGenerator);
    return kStatusNoErr;
}

void CXAudioGeneratorDocWnd::SetCloseCommands(std::vector<std::int32_t> inCommands, bool inHideOnly)
{
    mCloseCommands = std::move(inCommands);
    mHideOnClose = inHideOnly;
}

void CXAudioGeneratorDocWnd::SetPositionText(const std::string& inText)
{
    // Windows without a "position" label ignore the text.
    if (mPosition != nullptr)
        mPosition->setText(QString::fromStdString(inText));
}

void CXAudioGeneratorDocWnd::Send(const std::vector<std::int32_t>& inCommands)
{
    // A command may close the document: the window stays until the event
    // loop deletes it, and stops sending once its handler has gone.
    QPointer<CXAudioGeneratorDocWnd> self(this);
    for (std::int32_t command : inCommands) {
        CCommandHandler* handler = self != nullptr ? GetCommandHandler() : nullptr;
        if (handler == nullptr)
            return;
        handler->ObeyCommand(command, nullptr);
    }
}

void CXAudioGeneratorDocWnd::DoOK()
{
    Send(mOKCommands);
}

void CXAudioGeneratorDocWnd::Close()
{
    QPointer<CXAudioGeneratorDocWnd> self(this);
    Send(mCloseCommands);
    if (self == nullptr)
        return;
    // A window that only hides stays usable for the next show, so this path ends before the base
    // class's closing.
    if (mHideOnClose) {
        hide();
        return;
    }
    // One of the commands may have closed the document already, and then the base class must not
    // close again. With no handler left, or one that is not a generator document, the cast gives
    // null and the base class does close.
    auto* document = dynamic_cast<CAudioGeneratorDoc*>(GetCommandHandler());
    if (document != nullptr && document->IsClosed())
        return;
    CXDocWindow::Close();
}

void CXAudioGeneratorDocWnd::resizeEvent(QResizeEvent* inEvent)
{
    CXDocWindow::resizeEvent(inEvent);
    FitContentTo(inEvent->size());
}
