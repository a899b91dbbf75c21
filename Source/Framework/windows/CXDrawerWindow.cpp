#include "CXDrawerWindow.h"

#include <algorithm>

#include <QEvent>
#include <QScreen>

#include "CAppError.h"
#include "CXButton.h"
#include "CXHeaderImage.h"
#include "CXScrollerView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

CXDrawerWindow::CXDrawerWindow(const std::string& inWindowName, const std::string& inFileName,
                               QWidget* inParentWindow, std::uint32_t inPreferredEdge)
    : CXWindow(inWindowName, inFileName, nullptr)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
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
    setParent(inParentWindow, Qt::Tool | Qt::FramelessWindowHint);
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

std::uint32_t CXDrawerWindow::GetDrawerCurrentEdge() const
{
    const std::uint32_t preferred = mPreferredEdge == kWindowEdgeDefault ? kWindowEdgeLeft : mPreferredEdge;
    // A drawer with no room on its preferred side of the screen opens on
    // the opposite side when there is room there.
    QScreen* screen = mDrawerParent ? mDrawerParent->screen() : nullptr;
    if (screen == nullptr)
        return preferred;
    const QRect room = screen->availableGeometry();
    const QRect frame = mDrawerParent->frameGeometry();
    switch (preferred) {
    case kWindowEdgeLeft:
        return frame.left() - width() < room.left() && frame.right() + width() <= room.right() ? kWindowEdgeRight
                                                                                                : preferred;
    case kWindowEdgeRight:
        return frame.right() + width() > room.right() && frame.left() - width() >= room.left() ? kWindowEdgeLeft
                                                                                                 : preferred;
    case kWindowEdgeTop:
        return frame.top() - height() < room.top() && frame.bottom() + height() <= room.bottom() ? kWindowEdgeBottom
                                                                                                  : preferred;
    case kWindowEdgeBottom:
        return frame.bottom() + height() > room.bottom() && frame.top() - height() >= room.top() ? kWindowEdgeTop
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
    PlaceAgainstParent();
    show();
}

void CXDrawerWindow::Hide()
{
    hide();
}

OSStatus CXDrawerWindow::ToggleDrawer()
{
    if (isVisible())
        Hide();
    else
        Show();
    return kStatusNoErr;
}

void CXDrawerWindow::PlaceAgainstParent()
{
    if (!mDrawerParent)
        return;
    const QRect frame = mDrawerParent->frameGeometry();
    const QRect inner = mDrawerParent->geometry();
    const int leading = static_cast<int>(mLeading);
    const int trailing = static_cast<int>(mTrailing);
    switch (GetDrawerCurrentEdge()) {
    case kWindowEdgeRight:
        setGeometry(frame.right() + 1, inner.top() + leading, width(), std::max(0, inner.height() - leading - trailing));
        break;
    case kWindowEdgeTop:
        setGeometry(inner.left() + leading, frame.top() - height(), std::max(0, inner.width() - leading - trailing),
                    height());
        break;
    case kWindowEdgeBottom:
        setGeometry(inner.left() + leading, frame.bottom() + 1, std::max(0, inner.width() - leading - trailing),
                    height());
        break;
    default:
        setGeometry(frame.left() - width(), inner.top() + leading, width(),
                    std::max(0, inner.height() - leading - trailing));
        break;
    }
    // With no room beside the parent on either side (a parent that fills
    // the screen), the drawer opens over the parent's edge, inside the
    // screen's available area, never off screen.
    if (QScreen* screen = mDrawerParent->screen(); screen != nullptr) {
        const QRect room = screen->availableGeometry();
        QRect placed = geometry();
        placed.setWidth(std::min(placed.width(), room.width()));
        placed.setHeight(std::min(placed.height(), room.height()));
        placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() + 1 - placed.width()));
        placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() + 1 - placed.height()));
        if (placed != geometry())
            setGeometry(placed);
    }
    if (GetRootControl() != nullptr)
        GetRootControl()->resize(size());
}

bool CXDrawerWindow::eventFilter(QObject* inObject, QEvent* inEvent)
{
    if (inObject == mDrawerParent && (inEvent->type() == QEvent::Move || inEvent->type() == QEvent::Resize))
        PlaceAgainstParent();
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
