/*
 * Shows the effect's inner chain of slots by placing a return mixer column inside the panel.
 * FinishCreate makes the column, and SetManagerSelf later binds it to the chain and fits the panel
 * to its size.
 */
#include "CXEfxSendGUI.h"

#include "CAppError.h"
#include "CAudioEffect.h"
#include "CAudioSendsMgr.h"
#include "CXAudioRetMixerGUI.h"
#include "StatusCodes.h"

CXEfxSendGUI::CXEfxSendGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

CXEfxSendGUI::~CXEfxSendGUI()
{
    // The column leaves the inner chain before the panel leaves the effect.
    delete mRetMixerGUI;
    mRetMixerGUI = nullptr;
}

OSStatus CXEfxSendGUI::FinishCreate(QWidget* inView)
{
    if (const OSStatus taken = TakeSubviews(inView); taken != kStatusNoErr)
        return taken;
    mRetMixerGUI = new CXAudioRetMixerGUI(this);
    mRetMixerGUI->move(0, 0);
    return kStatusNoErr;
}

OSStatus CXEfxSendGUI::SetManagerSelf()
{
    CAudioEffect* effect = GetEffect();
    // A missing effect, an effect without a chain and a chain of another type all end as null and
    // fail the binding.
    auto* chain = effect != nullptr ? dynamic_cast<CAudioSendsMgr*>(effect->GetAudioSendsManager()) : nullptr;
    if (chain == nullptr) {
        DoErrorDebug("CXEfxSendGUI::SetManagerSelf FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    const bool receiving = IsReceiving();
    StopReceiving();
    if (mRetMixerGUI != nullptr) {
        mRetMixerGUI->SetManager(chain);
        mRetMixerGUI->show();
        setGeometry(0, 0, mRetMixerGUI->width(), mRetMixerGUI->height());
    }
    if (receiving)
        StartReceiving();
    return kStatusNoErr;
}

OSStatus CXEfxSendGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Once an effect is bound, messages to the panel itself end here and count as handled.
    if (GetEffect() != nullptr)
        return kStatusNoErr;
    return CXDSPEffectGUI::ListenToMessageFromController(inMessage, inParam);
}
