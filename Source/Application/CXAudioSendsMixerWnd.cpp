/*
 * Shows the slots of an effect chain as numbered rows, rebuilt from the chain at construction and
 * at each showing, so the chain must still exist whenever the window is shown.
 */
#include "CXAudioSendsMixerWnd.h"

#include <string>

#include <QListWidget>
#include <QVBoxLayout>

#include "CAudioEffectControl.h"
#include "CAudioExtSendsMgr.h"
#include "CCommandHandler.h"

CXAudioSendsMixerWnd* CXAudioSendsMixerWnd::CreateWindow(CCommandHandler* inHandler, CAudioExtSendsMgr* inChain)
{
    // The constructor already walks the chain through UpdateSlots, so a null one is stopped here.
    if (inChain == nullptr)
        return nullptr;
    return new CXAudioSendsMixerWnd(inHandler, inChain);
}

CXAudioSendsMixerWnd::CXAudioSendsMixerWnd(CCommandHandler* inHandler, CAudioExtSendsMgr* inChain)
    : QWidget(nullptr, Qt::Tool), mHandler(inHandler), mChain(inChain), mList(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mList);
    resize(260, 180);
    UpdateSlots();
}

CXAudioSendsMixerWnd::~CXAudioSendsMixerWnd()
{
    if (mHandler != nullptr)
        mHandler->UnregisterCaller(this);
}

void CXAudioSendsMixerWnd::UpdateSlots()
{
    mList->clear();
    const std::uint32_t count = mChain->GetNumOfAudioEffectControls();
    for (std::uint32_t position = 1; position <= count; ++position) {
        std::string name = "No Effect";
        const CAudioEffectControl* slot = mChain->GetEffectControl(position);
        if (slot != nullptr && slot->IsAudioEffectLoaded()) {
            // The name comes as a Pascal string: byte 0 holds the length, at most 255, so 5
            // followed by the letters of Delay gives Delay. A failed call or a zero length leaves
            // "No Effect".
            unsigned char text[256] = {0};
            if (slot->GetAudioEffectName(text) == 0 && text[0] != 0)
                name.assign(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        mList->addItem(QString::fromStdString(std::to_string(position) + ". " + name));
    }
}

void CXAudioSendsMixerWnd::showEvent(QShowEvent* inEvent)
{
    UpdateSlots();
    QWidget::showEvent(inEvent);
}
