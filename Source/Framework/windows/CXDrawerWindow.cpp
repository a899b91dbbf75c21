#include "CXDrawerWindow.h"

#include <algorithm>

#include <QEvent>
#include <QScreen>

#include "CAppError.h"
#include "CWindowPlacement.h"
#include "CXButton.h"
#include "CXHeaderImage.h"
#include "CXScrollerView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

CXDrawerWindow::CXDrawerWindow(const std::string& inWindowName, const std::string& inFileName,
                               QWidget* inParentWindow, std::uint32_t inPreferredEdge)
    : CXWindow(inWindowName, inFileName, nullptr)
{
    setWindowFlags(Qt::Tool);
    if (inParentWindow != nullptr)
        SetDrawerParent(inParentWindow);
    SetDrawerPreferredEdge(inPreferredEdge);
}

CXDrawerWindow::~CXDrawerWindow()
{
    // Detached from the parent first; Qt takes it out of the parent's children.
    if (mDrawerParent)
        mDrawerParent->removeEventFilter(this);
    mDrawerParent = nullptr;
}

OSStatus CXDrawerWindow::SetDrawerParent(QWidget* inParentWindow)
{
    if (mDrawerParent)
        mDrawerParent->removeEventFilter(this);
    mDrawerParent = inParentWindow;
    // A tool window of the parent stays above it and goes with it.
    const bool visible = isVisible();
    setParent(inParentWindow, Qt::Tool);
    if (mDrawerParent) {
        mDrawerParent->installEventFilter(this);
        PlaceAgainstParent();
    }
    if (visible)
        show();
    return kStatusNoErr;
}

OSStatus CXDrawerWindow::SetDrawerOffsets(float inLeading, float inTrailing)
{
    mLeading = std::max(0.0f, inLeading);
    mTrailing = std::max(0.0f, inTrailing);
    PlaceAgainstParent();
    return kStatusNoErr;
}

OSStatus CXDrawerWindow::GetDrawerOffsets(float* outLeading, float* outTrailing) const
{
    if (outLeading != nullptr)
        *outLeading = mLeading;
    if (outTrailing != nullptr)
        *outTrailing = mTrailing;
    return kStatusNoErr;
}

OSStatus CXDrawerWindow::SetDrawerPreferredEdge(std::uint32_t inEdge)
{
    mPreferredEdge = inEdge;
    PlaceAgainstParent();
    return kStatusNoErr;
}

QSize CXDrawerWindow::FrameSize() const
{
    return size().grownBy(CWindowPlacement::FrameMargins(this));
}

std::uint32_t CXDrawerWindow::GetDrawerCurrentEdge() const
{
    const std::uint32_t preferred = mPreferredEdge == kWindowEdgeDefault ? kWindowEdgeLeft : mPreferredEdge;
    // A drawer with no room on its preferred side of the screen opens on
    // the opposite side when there is room there.
    if (!mDrawerParent)
        return preferred;
    const QRect room = CWindowPlacement::AvailableArea(mDrawerParent);
    const QRect frame = CWindowPlacement::FrameOf(mDrawerParent);
    const QSize own = FrameSize();
    switch (preferred) {
    case kWindowEdgeLeft:
        return frame.left() - own.width() < room.left() && frame.right() + own.width() <= room.right()
                   ? kWindowEdgeRight
                   : preferred;
    case kWindowEdgeRight:
        return frame.right() + own.width() > room.right() && frame.left() - own.width() >= room.left()
                   ? kWindowEdgeLeft
                   : preferred;
    case kWindowEdgeTop:
        return frame.top() - own.height() < room.top() && frame.bottom() + own.height() <= room.bottom()
                   ? kWindowEdgeBottom
                   : preferred;
    case kWindowEdgeBottom:
        return frame.bottom() + own.height() > room.bottom() && frame.top() - own.height() >= room.top()
                   ? kWindowEdgeTop
                   : preferred;
    default:
        return preferred;
    }
}

std::uint32_t CXDrawerWindow::GetDrawerState() const
{
    return isVisible() ? kWindowDrawerOpen : kWindowDrawerClosed;
}

void CXDrawerWindow::Show()
{
    // Placed before it shows, then again: a shown drawer makes its room.
    PlaceAgainstParent();
    show();
    PlaceAgainstParent();
}

void CXDrawerWindow::Hide()
{
    hide();
    GiveBackRoom();
}

void CXDrawerWindow::Close()
{
    CXWindow::Close();
    GiveBackRoom();
}

OSStatus CXDrawerWindow::ToggleDrawer()
{
    if (isVisible())
        Hide();
    else
        Show();
    return kStatusNoErr;
}

void CXDrawerWindow::MakeRoomBesideParent(std::uint32_t inEdge)
{
    if (inEdge != kWindowEdgeLeft && inEdge != kWindowEdgeRight)
        return;
    const QRect room = CWindowPlacement::AvailableArea(mDrawerParent);
    const QRect frame = CWindowPlacement::FrameOf(mDrawerParent);
    const int need = FrameSize().width();
    if (room.isEmpty())
        return;
    // A maximised parent leaves the maximised state first. It gives up the
    // room once the window manager has framed it as a window no longer
    // maximised (its answer comes back here): the frame it has then is not
    // the user's, and the border it gets only then is known.
    if (mRoomEdge == kWindowEdgeDefault && mDrawerParent->isMaximized()) {
        mRoomEdge = inEdge;
        mParentWidthBefore = frame.width();
        mParentWasMaximized = true;
        mParentInsideWidthLeft = 0;
        mDrawerParent->setWindowState(mDrawerParent->windowState() & ~Qt::WindowMaximized);
        return;
    }
    // The parent framed anew by the window manager since it gave up the room
    // is asked again for the frame it was left, with the border it has now.
    if (StillNarrowed() && CWindowPlacement::FrameMargins(mDrawerParent) != mParentMarginsLeft) {
        LeaveParentFrame(mParentFrameLeft);
        return;
    }
    // A parent that was maximised is left the whole area but the room: at
    // once, whatever frame the window manager passed it through on its way
    // out of the maximised state, then whenever it has no room beside it.
    const bool fromArea = mParentWasMaximized;
    if ((!fromArea || mParentInsideWidthLeft != 0) &&
        (frame.left() - need >= room.left() || frame.right() + need <= room.right()))
        return;
    // A parent too narrow to give up the room keeps its place; the drawer
    // then opens over its edge.
    constexpr int kLeastParentWidth = 320;
    QRect narrowed = CWindowPlacement::FitInto(fromArea ? room : frame, room);
    if (inEdge == kWindowEdgeLeft)
        narrowed.setLeft(std::max(narrowed.left(), room.left() + need));
    else
        narrowed.setRight(std::min(narrowed.right(), room.right() - need));
    if (narrowed.width() < kLeastParentWidth)
        return;
    if (mRoomEdge == kWindowEdgeDefault)
        mParentWidthBefore = frame.width();
    mRoomEdge = inEdge;
    LeaveParentFrame(narrowed);
}

void CXDrawerWindow::LeaveParentFrame(const QRect& inFrame)
{
    CWindowPlacement::SetFrame(mDrawerParent, inFrame);
    mParentFrameLeft = inFrame;
    mParentMarginsLeft = CWindowPlacement::FrameMargins(mDrawerParent);
    // The inside is what the window keeps when the window manager frames it
    // anew.
    mParentInsideWidthLeft = mDrawerParent->width();
}

QRect CXDrawerWindow::ParentFrameWithRoom(const QRect& inFrame) const
{
    // A parent the user has resized since keeps the width it was given.
    if (!GivesBackRoom())
        return inFrame;
    // A maximised one had the whole area.
    if (mParentWasMaximized)
        return CWindowPlacement::AvailableArea(mDrawerParent);
    QRect frame = inFrame;
    if (mRoomEdge == kWindowEdgeLeft)
        frame.setLeft(frame.right() + 1 - mParentWidthBefore);
    else
        frame.setWidth(mParentWidthBefore);
    return CWindowPlacement::FitInto(frame, CWindowPlacement::AvailableArea(mDrawerParent));
}

void CXDrawerWindow::GiveBackRoom()
{
    if (mRoomEdge == kWindowEdgeDefault || !mDrawerParent) {
        mRoomEdge = kWindowEdgeDefault;
        return;
    }
    const QRect before = CWindowPlacement::FrameOf(mDrawerParent);
    const QRect frame = ParentFrameWithRoom(before);
    // A window that was maximised is maximised again.
    const bool maximize = mParentWasMaximized && GivesBackRoom();
    mRoomEdge = kWindowEdgeDefault;
    mParentWasMaximized = false;
    mPlacing = true; // the drawer is closed: nothing to place beside the parent
    if (maximize)
        mDrawerParent->setWindowState(mDrawerParent->windowState() | Qt::WindowMaximized);
    else if (frame != before)
        CWindowPlacement::SetFrame(mDrawerParent, frame);
    mPlacing = false;
}

bool CXDrawerWindow::StillNarrowed() const
{
    return mRoomEdge != kWindowEdgeDefault && mDrawerParent && mDrawerParent->width() == mParentInsideWidthLeft;
}

bool CXDrawerWindow::GivesBackRoom() const
{
    // A parent out of the maximised state for the drawer, not narrowed yet,
    // has only the frame the window manager gave it back.
    const bool notNarrowedYet = mRoomEdge != kWindowEdgeDefault && mParentWasMaximized && mParentInsideWidthLeft == 0;
    return notNarrowedYet || StillNarrowed();
}

void CXDrawerWindow::PlaceAgainstParent()
{
    PlaceBesideParent(true);
}

void CXDrawerWindow::PlaceBesideParent(bool inMakeRoom)
{
    if (!mDrawerParent || mPlacing)
        return;
    mPlacing = true;
    const std::uint32_t edge = GetDrawerCurrentEdge();
    if (inMakeRoom && isVisible())
        MakeRoomBesideParent(edge);
    const QRect frame = CWindowPlacement::FrameOf(mDrawerParent);
    const QSize own = FrameSize();
    const int leading = static_cast<int>(mLeading);
    const int trailing = static_cast<int>(mTrailing);
    QRect placed;
    switch (edge) {
    case kWindowEdgeRight:
        placed = QRect(frame.right() + 1, frame.top() + leading, own.width(),
                       std::max(0, frame.height() - leading - trailing));
        break;
    case kWindowEdgeTop:
        placed = QRect(frame.left() + leading, frame.top() - own.height(),
                       std::max(0, frame.width() - leading - trailing), own.height());
        break;
    case kWindowEdgeBottom:
        placed = QRect(frame.left() + leading, frame.bottom() + 1, std::max(0, frame.width() - leading - trailing),
                       own.height());
        break;
    default:
        placed = QRect(frame.left() - own.width(), frame.top() + leading, own.width(),
                       std::max(0, frame.height() - leading - trailing));
        break;
    }
    // Never off screen: with no room beside a parent that could not give
    // any, the drawer opens over the parent's edge inside the available area.
    placed = CWindowPlacement::FitInto(placed, CWindowPlacement::AvailableArea(mDrawerParent));
    const QRect inner = placed.marginsRemoved(CWindowPlacement::FrameMargins(this));
    if (inner != geometry())
        setGeometry(inner);
    if (GetRootControl() != nullptr)
        GetRootControl()->resize(size());
    mPlacing = false;
}

bool CXDrawerWindow::eventFilter(QObject* inObject, QEvent* inEvent)
{
    if (inObject == mDrawerParent && (inEvent->type() == QEvent::Move || inEvent->type() == QEvent::Resize ||
                                      inEvent->type() == QEvent::WindowStateChange)) {
        // The drawer follows its parent at once; the parent gives up room
        // only once it has handled the change itself: a window resized
        // again inside its resize would lay out its content for the size
        // the event carries, not the one it has.
        PlaceBesideParent(false);
        if (isVisible() && !mPlacing && !mRoomAsked) {
            mRoomAsked = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    mRoomAsked = false;
                    PlaceAgainstParent();
                },
                Qt::QueuedConnection);
        }
    }
    return CXWindow::eventFilter(inObject, inEvent);
}

void CXDrawerWindow::MakeHeaderImages(std::int32_t inFirst, std::int32_t inLast)
{
    for (std::int32_t id = inFirst; id <= inLast; ++id) {
        if (QWidget* placeholder = FindControlByID({CXHeaderImage::kKind, id}); placeholder != nullptr) {
            if (CXView::GetXViewRef(placeholder) != nullptr)
                continue;
            if (CXHeaderImage* header = CXViewCreator::Create<CXHeaderImage>(placeholder))
                header->raise();
        }
    }
}

OSStatus CXDrawerWindow::FrameTable(QWidget* inPlaceholder, const ControlID& inTableID, CXScrollableView* inTable,
                                   CXScrollerView** outScroller)
{
    CXScrollerView* scroller = CXViewCreator::Create<CXScrollerView>(inPlaceholder);
    *outScroller = scroller;
    if (scroller == nullptr)
        return kErrNilPointer;
    scroller->SetHIViewID({CXScrollerView::kKind, inTableID.id});
    return scroller->InstallView(inTable);
}

OSStatus CXDrawerWindow::MakeTableButtons(std::int32_t inFirst, std::int32_t inLast, CReceiver* inTable)
{
    for (std::int32_t id = inFirst; id <= inLast; ++id) {
        QWidget* placeholder = FindControlByID({CXButton::kKind, id});
        CXButton* button = dynamic_cast<CXButton*>(CXView::GetXViewRef(placeholder));
        if (button == nullptr && placeholder != nullptr)
            button = CXViewCreator::Create<CXButton>(placeholder);
        if (button == nullptr)
            return kErrNilPointer;
        button->SetValueMessage(id);
        if (inTable != nullptr)
            button->AddReceiver(inTable);
    }
    return kStatusNoErr;
}

void CXDrawerWindow::SetTitleFromList(std::int16_t inList, std::int16_t inEntry)
{
    const std::string title = CAppError::GetListTextWithFallback(inList, inEntry);
    if (!title.empty())
        SetDescriptor(title);
}
