#include "QtProgressWindow.h"

#include <functional>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWindow>

#include "CXProgressDLG.h"
#include "CXWindow.h"
#include "QtModalInputFilter.h"

namespace {

// The window manager's close box on the progress window asks for a stop, as
// the Stop button does: the window stays up until the operation has ended
// (closed, it went away for a moment and came back with the next update
// while the operation went on to its end).
class CloseBoxStops : public QObject {
public:
    CloseBoxStops(QWidget* ioWindow, std::function<void()> inStop)
        : QObject(ioWindow), mWindow(ioWindow), mStop(std::move(inStop))
    {
        ioWindow->installEventFilter(this);
    }

    bool eventFilter(QObject* inWatched, QEvent* inEvent) override
    {
        if (inWatched != mWindow || inEvent->type() != QEvent::Close)
            return false;
        inEvent->ignore();
        mStop();
        return true;
    }

private:
    QWidget* mWindow;
    std::function<void()> mStop;
};

} // namespace

QtProgressWindow::QtProgressWindow()
    : mWindow(std::make_unique<CXWindow>(CXProgressDLG::kWindowName, CXProgressDLG::kInterfaceFile))
{
    if (auto* stop = dynamic_cast<QAbstractButton*>(Control(kStopButtonID)))
        QObject::connect(stop, &QAbstractButton::clicked, stop, [this] { SendCommand(kStopCommand); });
    new CloseBoxStops(mWindow.get(), [this] { SendCommand(kStopCommand); });
}

QtProgressWindow::~QtProgressWindow() = default;

bool QtProgressWindow::IsLoaded() const
{
    return mWindow->IsLoaded();
}

QWidget* QtProgressWindow::Control(std::int32_t inControlID) const
{
    return mWindow->FindControlByID(kControlSignature, inControlID);
}

bool QtProgressWindow::HasControl(std::int32_t inControlID) const
{
    // The title is the window's own (see SetControlText).
    return inControlID == kTitleTextID || Control(inControlID) != nullptr;
}

void QtProgressWindow::SetControlText(std::int32_t inControlID, const std::string& inText)
{
    if (auto* label = dynamic_cast<QLabel*>(Control(inControlID)))
        label->setText(QString::fromStdString(inText));
    else if (inControlID == kTitleTextID)
        mWindow->setWindowTitle(QString::fromStdString(inText));
}

void QtProgressWindow::SetControlVisible(std::int32_t inControlID, bool inVisible)
{
    if (QWidget* control = Control(inControlID))
        control->setVisible(inVisible);
}

void QtProgressWindow::SetControlActive(std::int32_t inControlID, bool inActive)
{
    if (QWidget* control = Control(inControlID))
        control->setEnabled(inActive);
}

void QtProgressWindow::SetBarMaximum(std::int32_t inMaximum)
{
    if (auto* bar = dynamic_cast<QProgressBar*>(Control(kProgressBarID)))
        bar->setMaximum(inMaximum);
}

void QtProgressWindow::SetBarValue(std::int32_t inValue)
{
    if (auto* bar = dynamic_cast<QProgressBar*>(Control(kProgressBarID)))
        bar->setValue(inValue);
}

bool QtProgressWindow::IsVisible() const { return mWindow->isVisible(); }
void QtProgressWindow::Show() { mWindow->show(); }
void QtProgressWindow::Hide() { mWindow->hide(); }
void QtProgressWindow::BringToFront() { mWindow->raise(); }
bool QtProgressWindow::IsActive() const { return mWindow->isActiveWindow(); }
void QtProgressWindow::Activate()
{
    // Only a window the window system shows is activated: an activation asked
    // before the window is mapped is carried out when it maps, which for a
    // short operation comes after the window was hidden again; the hidden
    // window then keeps the keyboard and no key reaches the document until
    // the user clicks it.
    if (const QWindow* handle = mWindow->windowHandle(); handle != nullptr && handle->isExposed())
        mWindow->activateWindow();
}
void QtProgressWindow::Deactivate() {}
void QtProgressWindow::Invalidate() { mWindow->update(); }
void QtProgressWindow::UpdateNow() { mWindow->repaint(); }
void QtProgressWindow::FlushPortBuffer() { QApplication::sync(); }

void QtProgressWindow::RememberActiveWindow()
{
    mRemembered = QApplication::activeWindow();
}

void QtProgressWindow::ReactivateRememberedWindow()
{
    if (mRemembered != nullptr && QApplication::topLevelWidgets().contains(mRemembered))
        mRemembered->activateWindow();
    mRemembered = nullptr;
}

void QtProgressWindow::BeginAppModal()
{
    // The other windows take no input while the operation runs (the events
    // the operation lets through would otherwise close or edit the document
    // under it). Qt's own modality is not used: the window manager would
    // focus the window, and a short operation hides it before the window
    // manager has mapped it, leaving the keyboard nowhere.
    if (mModalFilter == nullptr)
        mModalFilter = std::make_unique<QtModalInputFilter>(mWindow.get());
}

void QtProgressWindow::EndAppModal()
{
    mModalFilter.reset();
}

void QtProgressWindow::DispatchOnePendingEvent()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}
