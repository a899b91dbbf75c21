/*
 * Builds the mix panel out of two copies of one sub-panel and gives each its own envelope.
 * FinishCreate takes the panel's view, then loads the halves side by side; SetManagerSelf later
 * hands them the two envelopes of the bound CEfxMix. A half that could not be made stays null, and
 * both steps go on without it.
 */
#include "CXEfxMixGUI.h"

#include <memory>

#include <QWidget>

#include "CAppError.h"
#include "CEfxMix.h"
#include "CXEfxInOutGainGUI.h"
#include "CXInterfaceFile.h"
#include "CXViewCreator.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr const char* kInterfaceFile = "AudioEditor";

} // namespace

CXEfxMixGUI::CXEfxMixGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

CXEfxInOutGainGUI* CXEfxMixGUI::MakeSubPanel(int inX, int* outWidth)
{
    *outWidth = 0;
    OSStatus status = kStatusNoErr;
    std::unique_ptr<QWidget> window(CXInterfaceFile::Load(kInterfaceFile, kSubWindow, nullptr, &status));
    if (window == nullptr)
        return nullptr;
    QWidget* loaded = FindHIViewByID(window.get(), {CXEfxInOutGainGUI::kKind, CXEfxInOutGainGUI::kViewID});
    if (loaded == nullptr)
        return nullptr;
    *outWidth = loaded->width();
    // The half is made in its own window, where its controls find their
    // value fields by ID without meeting the other half's; then it moves
    // into the panel and the emptied view goes with its window.
    auto* half = CXViewCreator::Create<CXEfxInOutGainGUI>(loaded, nullptr, true, &status);
    if (half == nullptr)
        return nullptr;
    // This has to come before the return: window deletes whatever is still its child when it goes
    // out of scope.
    half->setParent(this);
    half->PlaceInSuperviewAt(static_cast<float>(inX), 0.0f, true);
    // QWidget::setParent hides the widget, so it has to be shown again.
    half->show();
    return half;
}

OSStatus CXEfxMixGUI::FinishCreate(QWidget* inView)
{
    if (const OSStatus status = TakeSubviews(inView); status != kStatusNoErr)
        return status;
    int width = 0;
    mFirst = MakeSubPanel(0, &width);
    int unused = 0;
    // With a first half 300 wide the second starts at x = 300; when the first one's view was not
    // found the width is still 0 and the second takes the left edge.
    mSecond = MakeSubPanel(width, &unused);
    return kStatusNoErr;
}

OSStatus CXEfxMixGUI::SetManagerSelf()
{
    if (const OSStatus bound = CAudioGeneratorGUI::SetManagerSelf(); bound != kStatusNoErr)
        return bound;
    auto* mix = dynamic_cast<CEfxMix*>(GetManager());
    if (mix == nullptr) {
        DoErrorDebug("CXEfxMixGUI::SetManagerSelf", kErrNilPointer);
        return kErrNilPointer;
    }
    OSStatus status = kStatusNoErr;
    if (mFirst != nullptr)
        status = mFirst->SetManager(mix->GetEnvelope1());
    // The second envelope is bound only if the first half was bound or is absent, so the status
    // returned is that of the first failure.
    if (status == kStatusNoErr && mSecond != nullptr)
        status = mSecond->SetManager(mix->GetEnvelope2());
    if (status != kStatusNoErr)
        DoErrorDebug("CXEfxMixGUI::SetManagerSelf", status);
    update();
    return status;
}
