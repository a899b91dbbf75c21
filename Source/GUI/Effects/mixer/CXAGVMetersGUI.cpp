#include "CXAGVMetersGUI.h"

#include "CAudioGenerator.h"
#include "StatusCodes.h"

CXAGVMetersGUI::CXAGVMetersGUI(std::function<bool()> inGainOn, std::function<void()> inSwitchOn)
    : mGainOn(std::move(inGainOn)), mSwitchOn(std::move(inSwitchOn))
{
}

OSStatus CXAGVMetersGUI::SetManagerSelf()
{
    if (GetManager() == nullptr)
        return kStatusNoErr;
    CAudioGeneratorGUI::SetManagerSelf();
    return CXAudioGeneratorGainCtrlGUI::SetManagerSelf();
}

OSStatus CXAGVMetersGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if ((inMessage == kMsgGainSliderLeft || inMessage == kMsgGainSliderRight) && !mGainOn())
        mSwitchOn();
    return CXAudioGeneratorGainCtrlGUI::ListenToMessageFromController(inMessage, inParam);
}

void CXAGVMetersGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // The zero gains of a switched-off strip leave its sliders where they are.
    if ((inMessage == kMsgGainSliderLeft || inMessage == kMsgGainSliderRight) && !mGainOn())
        return;
    CXAudioGeneratorGainCtrlGUI::ListenFromManager(inMessage, inParam);
}
