/*
 * Shows the strips of an effect chain in a vertical scroller and ties the window's size limits to
 * the column inside it. A filter on the column calls FitToColumn at each of its resizes, so a
 * change in its height reaches the window without a call from the owner. Showing passes through a
 * one-time placement first.
 */
#include "CXAudioSendsMixerWnd.h"

#include <algorithm>
#include <functional>

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "CAudioExtSendsMgr.h"
#include "CCommandHandler.h"
#include "CWindowPlacement.h"
#include "CXAudioRetMixerGUI.h"

namespace {

// Refits the window whenever the column changes height.
class ColumnWatcher : public QObject {
public:
    ColumnWatcher(QObject* inParent, std::function<void()> inOnResize)
        : QObject(inParent), mOnResize(std::move(inOnResize))
    {
    }
    bool eventFilter(QObject* inObject, QEvent* inEvent) override
    {
        // Qt delivers a resize event after the widget has its new geometry, so the callback
        // already reads the new height. The event is then passed on, not swallowed.
        if (inEvent->type() == QEvent::Resize)
            mOnResize();
        return QObject::eventFilter(inObject, inEvent);
    }

private:
    std::function<void()> mOnResize;
};

} // namespace

CXAudioSendsMixerWnd* CXAudioSendsMixerWnd::CreateWindow(CCommandHandler* inHandler, CAudioExtSendsMgr* inChain)
{
    if (inChain == nullptr)
        return nullptr;
    return new CXAudioSendsMixerWnd(inHandler, inChain);
}

// The window has no Qt parent, so no other widget deletes it.
CXAudioSendsMixerWnd::CXAudioSendsMixerWnd(CCommandHandler* inHandler, CAudioExtSendsMgr* inChain)
    : QWidget(nullptr, Qt::Tool), mHandler(inHandler)
{
    setObjectName("CXAudioSendsHMixerWnd");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mScroller = new QScrollArea(this);
    mScroller->setWidgetResizable(false);
    mScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mScroller->setFrameShape(QFrame::NoFrame);
    layout->addWidget(mScroller);
    mRetMixerGUI = new CXAudioRetMixerGUI();
    mScroller->setWidget(mRetMixerGUI);
    mRetMixerGUI->SetManager(inChain);
    // Installed after the chain is set, so resizes while the column is first filled do not refit
    // the window. The call below then sets the opening size once.
    mRetMixerGUI->installEventFilter(new ColumnWatcher(this, [this] { FitToColumn(false); }));
    FitToColumn(true);
}

CXAudioSendsMixerWnd::~CXAudioSendsMixerWnd()
{
    // The handler is held as a plain pointer and used here, so it must outlive the window or be
    // null.
    if (mHandler != nullptr)
        mHandler->UnregisterCaller(this);
}

void CXAudioSendsMixerWnd::FitToColumn(bool inOpening)
{
    // Room for the scroll bar is reserved even while it is hidden, so its appearance does not
    // cover the strips. The size hint is used because it does not depend on the bar being shown.
    const int scrollBar = mScroller->verticalScrollBar()->sizeHint().width();
    const int width = mRetMixerGUI->width() + scrollBar;
    const int column = std::max(mRetMixerGUI->height(), 1);
    // A shown window narrowed to fit the screen (or given a stored width)
    // keeps that width when its column changes.
    setMinimumWidth(!inOpening && isVisible() ? std::min(width, this->width()) : width);
    // With a column 300 wide and a bar of 16 the limit is 316; a shown window 250 wide has just
    // been given 250 as its minimum and so may stay there.
    setMaximumSize(width, column);
    if (inOpening) {
        // If the slots start at 120 and a strip is 90 high, ten slots open at 120 + 4 * 90 = 480
        // and two at 300. The maximum set above still caps this at the column's height.
        const int shown = mRetMixerGUI->GetSlotsTop() +
                          std::min<int>(kOpenSlotStrips, static_cast<int>(mRetMixerGUI->GetNumOfSlotStrips())) *
                              mRetMixerGUI->GetStripHeight();
        resize(width, std::max(shown, 1));
    } else if (height() > column) {
        resize(width, column);
    }
}

void CXAudioSendsMixerWnd::setVisible(bool inVisible)
{
    if (inVisible)
        PlaceAsOnFirstShow();
    QWidget::setVisible(inVisible);
}

void CXAudioSendsMixerWnd::PlaceAsOnFirstShow()
{
    // The flag is set by whichever call comes first, an explicit one or the first show. Later
    // shows therefore leave the window where the user has moved it.
    if (!mShownOnce && !isVisible()) {
        mShownOnce = true;
        CWindowPlacement::PlaceNew(this);
    }
}

void CXAudioSendsMixerWnd::UpdateSlots()
{
    mRetMixerGUI->ResyncEffxSendGUI();
}
