/*
 * Finds the three transport buttons by ID and makes this object their listener, each with the
 * transport command it stands for as its message.
 */
#include "CXEfxPreviewTransportGUI.h"

#include "CTransportUser.h"
#include "CXButton.h"
#include "CXToggleButton.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

OSStatus CXEfxPreviewTransportGUI::FinishCreate(QWidget* inRoot)
{
    if (inRoot == nullptr)
        return kErrNilPointer;
    mPlayButton = CXViewCreator::FindOrCreate<CXToggleButton>(inRoot, 10105);
    mStopButton = CXViewCreator::FindOrCreate<CXButton>(inRoot, 10104);
    mCycleButton = CXViewCreator::FindOrCreate<CXToggleButton>(inRoot, 10111);
    const std::pair<CXButton*, std::int32_t> buttons[] = {
        {mPlayButton, kTransportCmdPlay}, {mStopButton, kTransportCmdStop}, {mCycleButton, kTransportCmdSetCycle}};
    // The mixed button types are handled through their common base CXButton, and a null entry is
    // passed over.
    for (const auto& [button, message] : buttons)
        if (button != nullptr) {
            button->AddListener(this);
            button->SetValueMessage(message);
        }
    return kStatusNoErr;
}
