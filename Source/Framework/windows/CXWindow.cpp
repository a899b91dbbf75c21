/*
 * Wraps a window loaded from an interface file in a top-level Qt widget and lets subclasses decide
 * about closing, keys and activation through virtual methods. The loaded content view hangs below
 * an optional menu bar, so window heights include the bar while content heights do not; size
 * changes have to keep the two in step. Key events become handler calls whose status tells whether
 * Qt still gets the key. A close request from Qt goes through the virtual Close, and flags shared
 * with closeEvent tell a request from a close already decided.
 */
#include "CXWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "CXCommandActions.h"
#include "CXInterfaceFile.h"
#include "CWindowPlacement.h"
#include "CXView.h"
#include "KeyModifiers.h"
#include "MacKeyEvent.h"
#include "StatusCodes.h"
#include "TabOrder.h"

// When the load fails the window stays empty, without content or a loaded size, and mLoadStatus
// holds the outcome; that is why later methods test mContent before using it.
CXWindow::CXWindow(const std::string& inWindowName, const std::string& inFileName, QWidget* inParent)
    : QWidget(inParent, Qt::Window)
{
    QWidget* top = CXInterfaceFile::Load(inFileName, inWindowName, nullptr, &mLoadStatus);
    if (top == nullptr)
        return;
    QWidget* content = CXInterfaceFile::ContentView(top);
    const QSize size = content->size().isEmpty() ? top->size() : content->size();
    setWindowTitle(top->windowTitle());
    // The content must change parent before top is deleted, since a Qt parent deletes its children
    // with itself.
    content->setParent(this);
    content->move(0, 0);
    content->setProperty("controlID", QString::fromStdString(kContentViewID.ToString()));
    if (content != top)
        delete top;
    mContent = content;
    mLoadedSize = size;
    // The loaded size is also the smallest size until SetMinMaxSize sets other limits.
    setMinimumSize(size);
    resize(size);
    content->resize(size);
    content->show();
    CXCommandActions::AttachTo(this);
}

CXWindow::~CXWindow() = default;

// Looks at the top-level window that holds inWidget, so any nested control will do; the result is
// null for a null widget or when that window is of another class.
CXWindow* CXWindow::GetCXWindowFromWindowRef(QWidget* inWidget)
{
    return inWidget != nullptr ? dynamic_cast<CXWindow*>(inWidget->window()) : nullptr;
}

void CXWindow::SetDescriptor(const std::string& inTitle)
{
    setWindowTitle(QString::fromStdString(inTitle));
}

std::string CXWindow::GetDescriptor() const
{
    return windowTitle().toStdString();
}

bool CXWindow::IsSelected() const
{
    return QApplication::activeWindow() == this;
}

// Sizes the window with its menu bar, keeping the right and bottom edges within 16-bit
// coordinates. At y 50 with a 24 pixel bar, a height of 600 gives bottom 650 and a content height
// of 576, to which SetContentSize adds the 24 again.
OSStatus CXWindow::ResizeWindowTo(std::int16_t inWidth, std::int16_t inHeight)
{
    const int right = std::min<int>(x() + inWidth, 32767);
    const int bottom = std::min<int>(y() + inHeight, 32767);
    return SetContentSize(static_cast<std::int16_t>(std::max(0, right - x())),
                          static_cast<std::int16_t>(std::max(0, bottom - y() - GetMenuBarHeight())));
}

// The window owns its bar: a new one is reparented here and the old one deleted. Null takes the
// bar away and gives its height back.
void CXWindow::SetMenuBar(QMenuBar* inBar)
{
    // Setting the same bar again must stop here, or the delete below would destroy the bar being
    // set.
    if (inBar == mMenuBar)
        return;
    // Read before the old bar goes, because without a bar the height counts as 0.
    const int previous = GetMenuBarHeight();
    delete mMenuBar.data();
    mMenuBar = inBar;
    mMenuBarHeight = 0;
    if (inBar != nullptr) {
        inBar->setParent(this);
        mMenuBarHeight = std::max(1, inBar->sizeHint().height());
        inBar->setGeometry(0, 0, width(), mMenuBarHeight);
        inBar->show();
    }
    MakeRoomForMenuBar(previous);
    // Every menu's title shows: no button hides the ones a narrow window
    // has no room for.
    if (inBar != nullptr)
        CWindowPlacement::WidenForMenuBar(this, *inBar);
}

// Shifts the content and changes the window's height by the difference, so the content keeps its
// size. A first bar of 24 pixels turns a height and minimum of 400 into 424 and puts the content
// at y 24.
void CXWindow::MakeRoomForMenuBar(int inPreviousHeight)
{
    const int change = GetMenuBarHeight() - inPreviousHeight;
    if (mContent != nullptr)
        mContent->move(0, GetMenuBarHeight());
    // The limits move before the resize, since Qt holds a resize within them: an old minimum would
    // stop the window from shrinking, an old maximum from growing.
    setMinimumSize(minimumWidth(), std::max(0, minimumHeight() + change));
    // QWIDGETSIZE_MAX means no maximum and stays as it is.
    if (maximumHeight() < QWIDGETSIZE_MAX)
        setMaximumHeight(std::max(minimumHeight(), maximumHeight() + change));
    resize(width(), std::max(0, height() + change));
}

// Runs later than the change that asked for it, so the bar may be gone by then; an unchanged
// height leaves the window alone.
void CXWindow::FitMenuBarHeight()
{
    if (mMenuBar == nullptr)
        return;
    const int previous = mMenuBarHeight;
    mMenuBarHeight = std::max(1, mMenuBar->sizeHint().height());
    if (mMenuBarHeight == previous)
        return;
    mMenuBar->setGeometry(0, 0, width(), mMenuBarHeight);
    MakeRoomForMenuBar(previous);
}

QMenuBar* CXWindow::GetMenuBar() const
{
    return mMenuBar.data();
}

int CXWindow::GetMenuBarHeight() const
{
    return mMenuBar != nullptr ? mMenuBarHeight : 0;
}

void CXWindow::resizeEvent(QResizeEvent* inEvent)
{
    if (mMenuBar != nullptr)
        mMenuBar->setGeometry(0, 0, width(), mMenuBarHeight);
    QWidget::resizeEvent(inEvent);
}

void CXWindow::FitContentTo(const QSize& inWindowSize)
{
    const QSize content = inWindowSize - QSize(0, GetMenuBarHeight());
    if (mContent != nullptr && mContent->size() != content)
        mContent->resize(content);
}

// Starts from the frame's corner because move places a top-level window by its frame, not by its
// inside.
OSStatus CXWindow::MoveWindowBy(std::int16_t inDX, std::int16_t inDY)
{
    move(frameGeometry().topLeft() + QPoint(inDX, inDY));
    return kStatusNoErr;
}

OSStatus CXWindow::MaximazeWindowToMainDisplay(std::int16_t inLeftMargin, std::int16_t inTopMargin)
{
    if (QGuiApplication::primaryScreen() == nullptr)
        return kStatusParamErr;
    // The program's main window stands at the top of the screen and carries
    // the menus: the area left below it is the room windows are given.
    QRect area = CWindowPlacement::NewWindowArea(this);
    // A margin as large as the area is ignored. Otherwise only the left or top edge moves in: a
    // width of 1920 with a margin of 100 leaves 1820.
    if (area.width() > inLeftMargin)
        area.setLeft(area.left() + inLeftMargin);
    if (area.height() > inTopMargin)
        area.setTop(area.top() + inTopMargin);
    // The area is the whole window, frame included: place the frame there
    // (the frame a window manager will draw, before the window is shown).
    const QMargins frame = CWindowPlacement::FrameMargins(this);
    // setGeometry takes the inside of the window, so the frame's borders come off first.
    const QRect inner = area.marginsRemoved(frame);
    setGeometry(inner.left(), inner.top(), std::max(0, inner.width()), std::max(0, inner.height()));
    return kStatusNoErr;
}

// Centres three controls with consecutive IDs as one block, keeping the gaps between them. The
// first must be the leftmost and the third the rightmost, as they give the block's width. All
// three are looked up before one moves, so a false result leaves the layout untouched.
bool CXWindow::CentreControlGroups(OSType inSignature, std::int32_t inFirstID, int inWidth)
{
    QWidget* group[3] = {};
    for (int index = 0; index < 3; ++index) {
        group[index] = mContent != nullptr ? CXView::FindHIViewByID(mContent, {inSignature, inFirstID + index}) : nullptr;
        if (group[index] == nullptr)
            return false;
    }
    const int left = group[0]->geometry().left();
    const int groupWidth = group[2]->geometry().left() + group[2]->geometry().width() - left;
    // For a width of 600 and a block from 20 to 300, the block is 280 wide, its new left is 160
    // and the shift is 140.
    const int shift = static_cast<int>((inWidth - groupWidth) * 0.5) - left;
    for (QWidget* control : group)
        control->move(control->x() + shift, control->y());
    return true;
}

OSStatus CXWindow::MoveTopLeftOfContentTo(std::int16_t inH, std::int16_t inV)
{
    move(inH, inV);
    return kStatusNoErr;
}

OSStatus CXWindow::SetContentSize(std::int16_t inWidth, std::int16_t inHeight)
{
    resize(std::max<int>(0, inWidth), std::max<int>(0, inHeight) + GetMenuBarHeight());
    // Uses the size the window really got, which its minimum or maximum may have kept from the one
    // asked for.
    if (mContent != nullptr)
        mContent->resize(width(), std::max(0, height() - GetMenuBarHeight()));
    return kStatusNoErr;
}

OSStatus CXWindow::GetBounds(Rect* outBounds) const
{
    if (outBounds == nullptr)
        return kStatusMissingObject;
    // QRect's right and bottom are the last pixels inside, hence the + 1: a 300 by 200 frame at x
    // 10, y 20 gives top 20, left 10, bottom 220, right 310.
    const QRect frame = frameGeometry();
    *outBounds = {static_cast<std::int16_t>(frame.top()), static_cast<std::int16_t>(frame.left()),
                  static_cast<std::int16_t>(frame.bottom() + 1), static_cast<std::int16_t>(frame.right() + 1)};
    return kStatusNoErr;
}

// The Rect carries limits, not a place: top and left are the minimum height and width, bottom and
// right the maximum ones. Values above 32767, such as Qt's unlimited maximum, are cut to fit 16
// bits.
Rect CXWindow::GetMinMaxSize() const
{
    auto limit = [](int inValue) { return static_cast<std::int16_t>(std::min(inValue, 32767)); };
    return {limit(minimumHeight()), limit(minimumWidth()), limit(maximumHeight()), limit(maximumWidth())};
}

// Reads the Rect in the same layout as GetMinMaxSize. The limits apply to the whole window, menu
// bar included.
void CXWindow::SetMinMaxSize(const Rect& inLimits)
{
    setMinimumSize(inLimits.left, inLimits.top);
    setMaximumSize(inLimits.right, inLimits.bottom);
}

QWidget* CXWindow::FindControlByID(const ControlID& inID) const
{
    if (inID == kContentViewID)
        return mContent;
    return CXView::FindHIViewByID(const_cast<CXWindow*>(this), inID);
}

OSStatus CXWindow::EnableControlByID(const ControlID& inID)
{
    QWidget* control = FindControlByID(inID);
    if (control == nullptr)
        return kStatusMissingObject;
    control->setEnabled(true);
    return kStatusNoErr;
}

OSStatus CXWindow::DisableControlByID(const ControlID& inID)
{
    QWidget* control = FindControlByID(inID);
    if (control == nullptr)
        return kStatusMissingObject;
    control->setEnabled(false);
    return kStatusNoErr;
}

OSStatus CXWindow::ShowControlByID(const ControlID& inID)
{
    QWidget* control = FindControlByID(inID);
    if (control == nullptr)
        return kStatusMissingObject;
    control->show();
    return kStatusNoErr;
}

OSStatus CXWindow::HideControlByID(const ControlID& inID)
{
    QWidget* control = FindControlByID(inID);
    if (control == nullptr)
        return kStatusMissingObject;
    control->hide();
    return kStatusNoErr;
}

// Returns the former setting so that a caller can put it back.
bool CXWindow::SetHideOnDeactivated(bool inHide)
{
    const bool previous = mHideOnDeactivated;
    mHideOnDeactivated = inHide;
    return previous;
}

// A sheet here is a visible, window-modal dialog that is a direct child of this window; OfferKey
// holds keys back while there is one.
bool CXWindow::HasOpenSheet() const
{
    for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            return true;
    return false;
}

// The default for the three key handlers: "not taken" lets OfferKey go on and finally leaves the
// key to Qt. Any other status from an override, even an error, counts as taken.
OSStatus CXWindow::HandleKeyPress(std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t)
{
    return kStatusCommandNotTaken;
}

OSStatus CXWindow::HandleKeyDown(std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t)
{
    return kStatusCommandNotTaken;
}

OSStatus CXWindow::HandleKeyUp(std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t)
{
    return kStatusCommandNotTaken;
}

bool CXWindow::HandleCommand(std::int32_t)
{
    return false;
}

// For other commands the outputs stay untouched and false tells the caller that nobody answered.
bool CXWindow::UpdateCommandStatus(std::int32_t inCommand, bool& outEnabled, bool&, std::string&)
{
    if (inCommand == static_cast<std::int32_t>(TypeCode("clos"))) {
        outEnabled = true;
        return true;
    }
    return false;
}

// Inside closeEvent this only records consent, as Qt is already closing the window. Called from
// elsewhere it starts the close itself, with mClosingByBase set so that closeEvent accepts without
// asking again. An override that does not reach this method keeps the window open.
void CXWindow::Close()
{
    if (mInCloseEvent) {
        mAcceptClose = true;
        return;
    }
    mClosingByBase = true;
    close();
    mClosingByBase = false;
}

std::uint32_t CXWindow::ModifierBits(Qt::KeyboardModifiers inModifiers)
{
    std::uint32_t bits = 0;
    if (inModifiers & Qt::ControlModifier)
        bits |= kModifierCtrl;
    if (inModifiers & Qt::ShiftModifier)
        bits |= kModifierShift;
    if (inModifiers & Qt::AltModifier)
        bits |= kModifierAlt;
    if (inModifiers & Qt::MetaModifier)
        bits |= kModifierMeta;
    return bits;
}

void CXWindow::closeEvent(QCloseEvent* inEvent)
{
    if (mClosingByBase) {
        inEvent->accept();
        return;
    }
    // The close box: the window decides (a document window asks its document).
    mInCloseEvent = true;
    // Cleared first so that consent from an earlier request cannot count for this one.
    mAcceptClose = false;
    Close();
    mInCloseEvent = false;
    if (mAcceptClose)
        inEvent->accept();
    else
        inEvent->ignore();
}

namespace {
// Keeps the low byte of the first UTF-16 unit, and gives 0 for a key without text.
std::uint8_t CharOf(const QKeyEvent* inEvent)
{
    const QString text = inEvent->text();
    return text.isEmpty() ? 0 : static_cast<std::uint8_t>(text.at(0).unicode() & 0xFF);
}
} // namespace

// Returns true when the key is used up. With a sheet open it is swallowed without reaching a
// handler. A release goes to HandleKeyUp alone; a press goes to HandleKeyDown, then to
// HandleKeyPress if it was not taken and carries text.
bool CXWindow::OfferKey(QKeyEvent* inEvent)
{
    if (HasOpenSheet())
        return true;
    const std::uint32_t modifiers = ModifierBits(inEvent->modifiers());
    // The handlers take the keyboard's virtual key codes (49 the space bar,
    // 36 Return, 123 the left arrow...), not Qt's key values.
    const std::uint32_t key = MacKeyEvent::KeyCodeOf(inEvent->key());
    if (inEvent->type() == QEvent::KeyRelease)
        return HandleKeyUp(CharOf(inEvent), key, modifiers, 0) != kStatusCommandNotTaken;
    OSStatus status = HandleKeyDown(CharOf(inEvent), key, modifiers, 0);
    if (status == kStatusCommandNotTaken && !inEvent->text().isEmpty())
        status = HandleKeyPress(CharOf(inEvent), key, modifiers, 0);
    return status != kStatusCommandNotTaken;
}

void CXWindow::keyPressEvent(QKeyEvent* inEvent)
{
    if (OfferKey(inEvent))
        inEvent->accept();
    else
        QWidget::keyPressEvent(inEvent);
}

bool CXWindow::focusNextPrevChild(bool inNext)
{
    // TabOrder picks the next control from the one with the focus; when it finds none, Qt's own
    // order applies.
    QWidget* next = TabOrder::Next(this, QApplication::focusWidget(), inNext);
    if (next == nullptr)
        return QWidget::focusNextPrevChild(inNext);
    next->setFocus(inNext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void CXWindow::keyReleaseEvent(QKeyEvent* inEvent)
{
    if (OfferKey(inEvent))
        inEvent->accept();
    else
        QWidget::keyReleaseEvent(inEvent);
}

void CXWindow::changeEvent(QEvent* inEvent)
{
    if (inEvent->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        // Compared with the last known state so that repeated events do not call Activated or
        // Deactivated twice in a row.
        if (active != mWasActive) {
            mWasActive = active;
            if (active)
                Activated();
            else
                Deactivated();
        }
    }
    // A font or style the desktop gives after the bar was made (a theme
    // applied once the program runs, or changed by the user) changes the
    // height its titles need: a bar kept lower hides every title. The bar
    // measures its titles anew once it has taken the change itself.
    if ((inEvent->type() == QEvent::FontChange || inEvent->type() == QEvent::StyleChange) && mMenuBar != nullptr)
        QTimer::singleShot(0, this, [this] { FitMenuBarHeight(); });
    QWidget::changeEvent(inEvent);
}
