#pragma once
// The panel of the send effect ("Effx Slots Send", 2 or 4 inner slots) in its
// insert window: the column of strips of the effect's own chain of slots
// (master strip and one strip per inner slot, as in a sends mixer window),
// so that a whole sub-chain can be edited inside one slot. The panel takes
// the size of the column. Its own controls take no messages once it is
// bound: the strips handle theirs.

#include <cstdint>

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CXAudioRetMixerGUI;

class CXEfxSendGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxSendGUI";
    static constexpr const char* kWindowName = "CXEfxSendGUI";
    static constexpr OSType kKind = TypeCode("EfxS");
    static constexpr std::int32_t kViewID = 6108;

    explicit CXEfxSendGUI(QWidget* inParent = nullptr);
    ~CXEfxSendGUI() override;
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    CXAudioRetMixerGUI* GetRetMixerGUI() const { return mRetMixerGUI; }

protected:
    OSStatus SetManagerSelf() override;

private:
    CXAudioRetMixerGUI* mRetMixerGUI = nullptr; // a child of the panel
};
