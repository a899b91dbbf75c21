#include "CAudioSendsMixerWnd.h"

#include <string>

#include <QListWidget>
#include <QVBoxLayout>

#include "CAudioEffectControl.h"
#include "CAudioGenerator.h"
#include "CAudioSendsMgr.h"
#include "StatusCodes.h"

CAudioSendsMixerWnd::CAudioSendsMixerWnd(CAudioGenerator* inGenerator, QWidget* inParent)
    : QWidget(inParent, Qt::Window), mGenerator(inGenerator), mList(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mList);
    resize(320, 240);
    Refresh();
}

void CAudioSendsMixerWnd::Refresh()
{
    mList->clear();
    auto* chain = mGenerator != nullptr ? dynamic_cast<CAudioSendsMgr*>(mGenerator->GetAudioSendsManager()) : nullptr;
    if (chain == nullptr)
        return;
    const std::uint32_t count = chain->GetNumOfAudioEffectControls();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = "Empty";
        if (const CAudioEffectControl* slot = chain->GetEffectControl(i); slot != nullptr && slot->IsAudioEffectLoaded()) {
            unsigned char text[256] = {0};
            if (slot->GetAudioEffectName(text) == kStatusNoErr)
                name.assign(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        mList->addItem(QString::fromStdString("Slot " + std::to_string(i + 1) + ": " + name));
    }
}
