#pragma once
// CXAudioSendsMixerWnd: the window of a generator's insert effects: one row
// per slot of its chain, "<position>. <effect name>" ("No Effect" for an
// empty slot), refreshed whenever the window is shown. Closing it hides it;
// its document keeps it until the document goes.

#include <QWidget>

class CAudioExtSendsMgr;
class CCommandHandler;
class QListWidget;

class CXAudioSendsMixerWnd : public QWidget {
public:
    // Null when the chain is missing.
    static CXAudioSendsMixerWnd* CreateWindow(CCommandHandler* inHandler, CAudioExtSendsMgr* inChain);

    CXAudioSendsMixerWnd(CCommandHandler* inHandler, CAudioExtSendsMgr* inChain);
    ~CXAudioSendsMixerWnd() override;

    // Lists the slots again.
    void UpdateSlots();
    QListWidget* GetSlotList() const { return mList; }

protected:
    void showEvent(QShowEvent* inEvent) override;

private:
    CCommandHandler* mHandler = nullptr;
    CAudioExtSendsMgr* mChain = nullptr;
    QListWidget* mList = nullptr;
};
