/*
 * Keeps at most one mixer window for its region and creates it the first time it is asked to show
 * or hide it. The region is reached through GetManager, the window through the installed maker.
 * Rename messages from the region update the title, and other messages go on to the base class.
 */
#include "CXPlayListRegionGUI.h"

#include "CAppError.h"
#include "CAudioGenerator.h"
#include "CPlayListRegion.h"
#include "CXString.h"
#include "StatusCodes.h"

CXPlayListRegionGUI::~CXPlayListRegionGUI()
{
    // The QPointer turns null if Qt has already destroyed the window, for instance with its
    // parent, and deleting null does nothing.
    delete mMixerWnd.data();
}

CReferenceable* CXPlayListRegionGUI::MakeForRegion(CPlayListRegion* inRegion)
{
    // A new object holds the caller's reference already.
    auto* view = new CXPlayListRegionGUI();
    view->SetManager(inRegion);
    return view;
}

std::string CXPlayListRegionGUI::TitleFor(const std::string& inName)
{
    return inName + " - Effx";
}

OSStatus CXPlayListRegionGUI::CreateAudioSendsMixerWnd()
{
    auto* region = dynamic_cast<CPlayListRegion*>(GetManager());
    if (mMixerWnd != nullptr || region == nullptr)
        return kStatusNoErr;
    QWidget* window = sMaker != nullptr ? sMaker(this, region) : nullptr;
    if (window == nullptr) {
        DoErrorDebug("CXPlayListRegionGUI::CreateAudioSendsMixerWnd FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    mMixerWnd = window;
    mMixerWnd->setWindowTitle(QString::fromStdString(TitleFor(region->GetItemName().GetUTF8())));
    return kStatusNoErr;
}

bool CXPlayListRegionGUI::IsMixerWndVisible() const
{
    return mMixerWnd != nullptr && mMixerWnd->isVisible();
}

OSStatus CXPlayListRegionGUI::ShowHideMixerWnd(bool inShow)
{
    if (mMixerWnd == nullptr)
        CreateAudioSendsMixerWnd();
    // Still null when there is no region or the maker gave nothing; the caller gets no error for
    // either.
    if (mMixerWnd == nullptr)
        return kStatusNoErr;
    if (!inShow) {
        mMixerWnd->hide();
        return kStatusNoErr;
    }
    if (!mMixerWnd->isVisible())
        mMixerWnd->show();
    mMixerWnd->raise();
    mMixerWnd->activateWindow();
    return kStatusNoErr;
}

OSStatus CXPlayListRegionGUI::ShowHideMixerWnd()
{
    // A window not yet made counts as hidden, so the first toggle creates and shows it.
    return ShowHideMixerWnd(!IsMixerWndVisible());
}

void CXPlayListRegionGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (inMessage != kRegionCmdSetName) {
        CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
        return;
    }
    // A rename before the window exists needs no action, as the title is read from the region at
    // creation.
    if (inParam != nullptr && mMixerWnd != nullptr)
        mMixerWnd->setWindowTitle(
            QString::fromStdString(TitleFor(static_cast<const CXString*>(inParam)->GetUTF8())));
}
