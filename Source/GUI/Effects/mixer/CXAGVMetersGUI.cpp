#include "CXAGVMetersGUI.h"

#include "CAudioGenerator.h"
#include "CNumericalUtilities.h"
#include "CXMessageSlider.h"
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
    if ((inMessage == kMsgGainSliderLeft || inMessage == kMsgGainSliderRight) && !mGainOn()) {
        mSwitchOn();
        // The channel whose slider did not move gets back the gain its slider
        // shows, as when the button is switched on; the moved one follows.
        RestoreChannelGain(inMessage == kMsgGainSliderLeft ? 1 : 0);
    }
    return CXAudioGeneratorGainCtrlGUI::ListenToMessageFromController(inMessage, inParam);
}

void CXAGVMetersGUI::RestoreChannelGain(std::uint16_t inChannel)
{
    CAudioGenerator* generator = GetGenerator();
    const CXMessageSlider* slider = inChannel == 0 ? GetLeftSlider() : GetRightSlider();
    if (generator == nullptr || slider == nullptr)
        return;
    float amplitude = slider->GetSliderNormValue() > 0.0
                          ? CNumericalUtilities::dBToAmp(static_cast<float>(slider->GetSliderTableValue()))
                          : 0.0f;
    generator->DoCommand(GetViewID(), inChannel == 0 ? kMsgGainSliderLeft : kMsgGainSliderRight, &amplitude, 1, 1);
}

void CXAGVMetersGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // The zero gains of a switched-off strip leave its sliders where they are.
    if ((inMessage == kMsgGainSliderLeft || inMessage == kMsgGainSliderRight) && !mGainOn())
        return;
    CXAudioGeneratorGainCtrlGUI::ListenFromManager(inMessage, inParam);
}
