#pragma once
// CAudioSendsMixerWnd: the window of a document's effect chain ("<document> -
// Effx"): one row per slot of the generator's chain, with the effect the slot
// holds or "Empty". Refresh reads the chain again.

#include <QWidget>

class CAudioGenerator;
class QListWidget;

class CAudioSendsMixerWnd : public QWidget {
public:
    explicit CAudioSendsMixerWnd(CAudioGenerator* inGenerator, QWidget* inParent = nullptr);

    void Refresh();
    QListWidget* GetSlotList() const { return mList; }

private:
    CAudioGenerator* mGenerator;
    QListWidget* mList;
};
