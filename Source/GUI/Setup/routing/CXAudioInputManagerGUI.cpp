/*
 * Answers the common selector's requests for channel names and redirection by forwarding them to
 * the bound input manager.
 */
#include "CXAudioInputManagerGUI.h"

#include "CAudioInputManager.h"
#include "StatusCodes.h"

CXAudioInputManagerGUI::CXAudioInputManagerGUI()
    : CAudioIOManagerGUI(kSignature, kFirstButtonID, "CXAudioInputManagerGUI")
{
}

CAudioInputManager* CXAudioInputManagerGUI::Manager() const
{
    // The cast gives null when no manager is bound and also when the bound one is not an input
    // manager; both callers turn that into kStatusNilPointer.
    return dynamic_cast<CAudioInputManager*>(GetManager());
}

OSStatus CXAudioInputManagerGUI::GetChannelNames(AudioNameList& outNames)
{
    CAudioInputManager* manager = Manager();
    return manager != nullptr ? manager->GetInputChannelsList(outNames) : kStatusNilPointer;
}

OSStatus CXAudioInputManagerGUI::GetRedirection(std::uint32_t inChannel, std::int32_t& outDeviceChannel) const
{
    CAudioInputManager* manager = Manager();
    return manager != nullptr ? manager->GetInputRedirection(inChannel, &outDeviceChannel) : kStatusNilPointer;
}
