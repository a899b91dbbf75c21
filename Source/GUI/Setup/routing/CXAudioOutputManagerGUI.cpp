/*
 * Answers the common selector's requests for channel names and redirection by forwarding them to
 * the bound output manager.
 */
#include "CXAudioOutputManagerGUI.h"

#include "CAudioOutputManager.h"
#include "StatusCodes.h"

CXAudioOutputManagerGUI::CXAudioOutputManagerGUI()
    : CAudioIOManagerGUI(kSignature, kFirstButtonID, "CXAudioOutputManagerGUI")
{
}

CAudioOutputManager* CXAudioOutputManagerGUI::Manager() const
{
    // Null means either that no manager is bound or that it is of another type; the two callers
    // report both cases as kStatusNilPointer.
    return dynamic_cast<CAudioOutputManager*>(GetManager());
}

OSStatus CXAudioOutputManagerGUI::GetChannelNames(AudioNameList& outNames)
{
    CAudioOutputManager* manager = Manager();
    return manager != nullptr ? manager->GetOutputChannelsList(outNames) : kStatusNilPointer;
}

OSStatus CXAudioOutputManagerGUI::GetRedirection(std::uint32_t inChannel, std::int32_t& outDeviceChannel) const
{
    CAudioOutputManager* manager = Manager();
    return manager != nullptr ? manager->GetOutputRedirection(inChannel, &outDeviceChannel) : kStatusNilPointer;
}
