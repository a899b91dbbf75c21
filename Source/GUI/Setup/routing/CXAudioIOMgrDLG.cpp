/*
 * Runs a routing dialog on a manager in a fixed order. Execute calls Initialize, which first has
 * FinishCreate attach the selector to the window's controls and only then hands it the manager;
 * the modal loop starts last.
 */
#include "CXAudioIOMgrDLG.h"

#include "CAppError.h"
#include "CAudioIOManagerGUI.h"
#include "StatusCodes.h"

// inName is kept as a bare pointer, so it must outlive the dialog, as a string literal does.
CXAudioIOMgrDLG::CXAudioIOMgrDLG(const std::string& inWindowName, std::unique_ptr<CAudioIOManagerGUI> inSelector,
                                 const char* inName)
    : CXDialog(inWindowName, "Setup"), mSelector(std::move(inSelector)), mName(inName)
{
}

CXAudioIOMgrDLG::~CXAudioIOMgrDLG()
{
    // The selector leaves its buttons before the window goes.
    mSelector.reset();
}

OSStatus CXAudioIOMgrDLG::FinishCreate()
{
    // A window that did not load reports its own status, or kStatusNilPointer if that status reads
    // as no error, so the failure still reaches the caller.
    if (!IsLoaded())
        return GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kStatusNilPointer;
    CXDialog::FinishCreate();
    return mSelector ? mSelector->FinishCreate(GetRootControl()) : kStatusNilPointer;
}

OSStatus CXAudioIOMgrDLG::Initialize(CManager* inManager)
{
    OSStatus status = inManager != nullptr ? FinishCreate() : kStatusNilPointer;
    if (status == kStatusNoErr)
        mSelector->SetManager(inManager);
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug((std::string(mName) + "::Initialize() failed").c_str(), status);
    return status;
}

std::uint8_t CXAudioIOMgrDLG::Execute(CXAudioIOMgrDLG& ioDialog, CManager* inManager)
{
    if (ioDialog.Initialize(inManager) != kStatusNoErr)
        return 0;
    return ioDialog.RunModal();
}
