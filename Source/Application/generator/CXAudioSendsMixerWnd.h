#pragma once
// CXAudioSendsMixerWnd: the sends mixer window of one chain of effect slots
// (a document's insert effects, an aux bus or the master mix): a scrolling
// column with the master strip on top and one strip per slot below it. The
// window opens showing the master strip and at most four slot strips and
// grows no taller than the column. Closing it hides it; its owner keeps it
// until the owner goes.

#include <QWidget>

class CAudioExtSendsMgr;
class CCommandHandler;
class CXAudioRetMixerGUI;
class QScrollArea;

class CXAudioSendsMixerWnd : public QWidget {
public:
    static constexpr int kOpenSlotStrips = 4;

    // Null when the chain is missing.
    static CXAudioSendsMixerWnd* CreateWindow(CCommandHandler* inHandler, CAudioExtSendsMgr* inChain);

    CXAudioSendsMixerWnd(CCommandHandler* inHandler, CAudioExtSendsMgr* inChain);
    ~CXAudioSendsMixerWnd() override;

    // Rebinds every strip to the slot now at its position.
    void UpdateSlots();
    CXAudioRetMixerGUI* GetRetMixerGUI() const { return mRetMixerGUI; }
    QScrollArea* GetScrollArea() const { return mScroller; }

    // The first show places the window as a new one, unless it was given a
    // place (a stored one), before it is made on the screen: the window
    // manager then puts its frame where asked.
    void setVisible(bool inVisible) override;
    // Gives a window not shown yet the place its first show would give it,
    // so that the place recorded for it now is where it will come.
    void PlaceAsOnFirstShow();

private:
    // The window's height limit follows the column.
    void FitToColumn(bool inOpening);

    CCommandHandler* mHandler = nullptr;
    QScrollArea* mScroller = nullptr;
    CXAudioRetMixerGUI* mRetMixerGUI = nullptr;
    bool mShownOnce = false;
};
