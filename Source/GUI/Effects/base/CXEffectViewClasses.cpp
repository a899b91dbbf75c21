/*
 * Links effect numbers to panel records, and panel records to live views. BuiltInPanel turns a
 * number into a record of kind, ID, window and file, which LoadEffectView can take as it is.
 * Loading registers the view classes, reads the window from its interface file, finds or makes the
 * view in it and moves that view to the host. The loaded window is only a temporary carrier and is
 * destroyed before the load returns.
 */
#include "CXEffectViewClasses.h"

#include <memory>

#include <QWidget>

#include "CXAEffxParamCheckBoxGUI.h"
#include "CXAEffxParamMenuGUI.h"
#include "CXAEffxParamSliderGUI.h"
#include "CXAUPlugInEditorGUI.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXEfx7BandsEQGUI.h"
#include "CXEfxChorusGUI.h"
#include "CXEfxDelayWFbkGUI.h"
#include "CXEfxDualDelayWFbkGUI.h"
#include "CXEfxMultiTapDelayWFbkGUI.h"
#include "CXEfxParametricFilterGUI.h"
#include "CXEfxReverbGUI.h"
#include "CXEfxSendGUI.h"
#include "CXEfxStereoizerGUI.h"
#include "CXEfxSVFilterGUI.h"
#include "CXEfxFadeInGUI.h"
#include "CXEfxFadeInOutGUI.h"
#include "CXEfxFadeOutGUI.h"
#include "CXEfxFadeOutInGUI.h"
#include "CXEfxInOutGainGUI.h"
#include "CXEfxNormalizeToGUI.h"
#include "CXEfxPitchChangerGUI.h"
#include "CXEfxRTFreqShifterGUI.h"
#include "CXEfxRTTimeStretcherGUI.h"
#include "CXEfxMixGUI.h"
#include "CXEfxXFadeGUI.h"
#include "CXEfxXFadeLoopGUI.h"
#include "CXEfxXPasteGUI.h"
#include "CXEfxXRepeatGUI.h"
#include "CXInterfaceFile.h"
#include "CXVSTPlugInEditorGUI.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "CXViewNibInfoID.h"
#include "CXViewRegistry.h"
#include "StatusCodes.h"

namespace {

// The panels of the program's own effects, by effect number.
struct BuiltInPanelRow {
    // The number may differ between rows that share one panel: 11 to 15 all open the
    // CXEfxSVFilterGUI window, 8 and 20 the CXEfxReverbGUI one, and 37 and 38 the CXEfxSendGUI
    // one.
    std::int32_t effectID;
    OSType kind;
    std::int32_t viewID;
    const char* window;
};
// Numbers are not contiguous, so the table is searched and never indexed. Each class named here
// must also be registered in RegisterAll, so that its placeholder can be turned into a view by
// kind.
constexpr BuiltInPanelRow kBuiltInPanels[] = {
    {6, CXEfxParametricFilterGUI::kKind, CXEfxParametricFilterGUI::kViewID, CXEfxParametricFilterGUI::kWindowName},
    {7, CXEfx7BandsEQGUI::kKind, CXEfx7BandsEQGUI::kViewID, CXEfx7BandsEQGUI::kWindowName},
    {8, CXEfxReverbGUI::kKind, CXEfxReverbGUI::kViewID, CXEfxReverbGUI::kWindowName},
    {9, CXEfxChorusGUI::kKind, CXEfxChorusGUI::kViewID, CXEfxChorusGUI::kWindowName},
    {11, CXEfxSVFilterGUI::kKind, CXEfxSVFilterGUI::kViewID, CXEfxSVFilterGUI::kWindowName},
    {12, CXEfxSVFilterGUI::kKind, CXEfxSVFilterGUI::kViewID, CXEfxSVFilterGUI::kWindowName},
    {13, CXEfxSVFilterGUI::kKind, CXEfxSVFilterGUI::kViewID, CXEfxSVFilterGUI::kWindowName},
    {14, CXEfxSVFilterGUI::kKind, CXEfxSVFilterGUI::kViewID, CXEfxSVFilterGUI::kWindowName},
    {15, CXEfxSVFilterGUI::kKind, CXEfxSVFilterGUI::kViewID, CXEfxSVFilterGUI::kWindowName},
    {16, CXEfxStereoizerGUI::kKind, CXEfxStereoizerGUI::kViewID, CXEfxStereoizerGUI::kWindowName},
    {17, CXEfxDelayWFbkGUI::kKind, CXEfxDelayWFbkGUI::kViewID, CXEfxDelayWFbkGUI::kWindowName},
    {18, CXEfxDualDelayWFbkGUI::kKind, CXEfxDualDelayWFbkGUI::kViewID, CXEfxDualDelayWFbkGUI::kWindowName},
    {19, CXEfxMultiTapDelayWFbkGUI::kKind, CXEfxMultiTapDelayWFbkGUI::kViewID, CXEfxMultiTapDelayWFbkGUI::kWindowName},
    {20, CXEfxReverbGUI::kKind, CXEfxReverbGUI::kViewID, CXEfxReverbGUI::kWindowName},
    {37, CXEfxSendGUI::kKind, CXEfxSendGUI::kViewID, CXEfxSendGUI::kWindowName},
    {38, CXEfxSendGUI::kKind, CXEfxSendGUI::kViewID, CXEfxSendGUI::kWindowName},
};

} // namespace

// With a null outView this only tests whether the effect has a panel. Number 12 fills the record
// from the CXEfxSVFilterGUI row and answers true; number 10 has no row, so the answer is false and
// the record is left untouched.
bool CXEffectViewClasses::BuiltInPanel(std::int32_t inEffectID, CXViewNibInfoID* outView)
{
    for (const BuiltInPanelRow& row : kBuiltInPanels) {
        if (row.effectID != inEffectID)
            continue;
        if (outView != nullptr) {
            outView->kind = row.kind;
            outView->id = row.viewID;
            outView->window = row.window;
            outView->file = "Effx";
        }
        return true;
    }
    return false;
}

// LoadEffectView calls this on each load, so it has to stay harmless when repeated. A new effect
// view class needs its line here before an interface file can make it by kind or class name.
void CXEffectViewClasses::RegisterAll()
{
    CXViewRegistry::RegisterClass<CXEfxFadeInOutGUI>();
    CXViewRegistry::RegisterClass<CXEfxInOutGainGUI>();
    CXViewRegistry::RegisterClass<CXEfxFadeInGUI>();
    CXViewRegistry::RegisterClass<CXEfxFadeOutGUI>();
    CXViewRegistry::RegisterClass<CXEfxFadeOutInGUI>();
    CXViewRegistry::RegisterClass<CXEfxNormalizeToGUI>();
    CXViewRegistry::RegisterClass<CXEfxPitchChangerGUI>();
    CXViewRegistry::RegisterClass<CXEfxRTFreqShifterGUI>();
    CXViewRegistry::RegisterClass<CXEfxRTTimeStretcherGUI>();
    CXViewRegistry::RegisterClass<CXEfxXFadeLoopGUI>();
    CXViewRegistry::RegisterClass<CXEfxXRepeatGUI>();
    CXViewRegistry::RegisterClass<CXEfxXPasteGUI>();
    CXViewRegistry::RegisterClass<CXEfxXFadeGUI>();
    CXViewRegistry::RegisterClass<CXEfxMixGUI>();
    CXViewRegistry::RegisterClass<CXAUPlugInNoEditorGUI>();
    CXViewRegistry::RegisterClass<CXVSTPlugInEditorGUI>();
    CXViewRegistry::RegisterClass<CXAUPlugInEditorGUI>();
    CXViewRegistry::RegisterClass<CXAEffxParamSliderGUI>();
    CXViewRegistry::RegisterClass<CXAEffxParamMenuGUI>();
    CXViewRegistry::RegisterClass<CXAEffxParamCheckBoxGUI>();
    CXViewRegistry::RegisterClass<CXEfx7BandsEQGUI>();
    CXViewRegistry::RegisterClass<CXEfxSVFilterGUI>();
    CXViewRegistry::RegisterClass<CXEfxParametricFilterGUI>();
    CXViewRegistry::RegisterClass<CXEfxDelayWFbkGUI>();
    CXViewRegistry::RegisterClass<CXEfxDualDelayWFbkGUI>();
    CXViewRegistry::RegisterClass<CXEfxMultiTapDelayWFbkGUI>();
    CXViewRegistry::RegisterClass<CXEfxReverbGUI>();
    CXViewRegistry::RegisterClass<CXEfxChorusGUI>();
    CXViewRegistry::RegisterClass<CXEfxSendGUI>();
    CXViewRegistry::RegisterClass<CXEfxStereoizerGUI>();
}

CXAudioEffectGUI* CXEffectViewClasses::LoadEffectView(const CXViewNibInfoID& inView, QWidget* inParent,
                                                      OSStatus* outStatus)
{
    // Registration comes first because both the interface file and the placeholder step below may
    // need to make a view by its kind.
    RegisterAll();
    OSStatus status = kStatusNoErr;
    // Stores the status if the caller wants one and returns null, so that a failing path can
    // report and leave in a single return statement.
    auto answer = [outStatus](OSStatus inStatus) {
        if (outStatus != nullptr)
            *outStatus = inStatus;
        return nullptr;
    };
    // The unique_ptr owns the whole window, so each early return below also frees every widget
    // loaded with it.
    std::unique_ptr<QWidget> window(CXInterfaceFile::Load(inView.file, inView.window, nullptr, &status));
    if (window == nullptr)
        return answer(status != kStatusNoErr ? status : kErrNilPointer);
    QWidget* found = CXView::FindHIViewByID(window.get(), {inView.kind, inView.id});
    if (found == nullptr)
        return answer(kErrNilPointer);
    // The loaded widget may already be the view itself; only when it is not an effect view is one
    // created in place of the placeholder.
    auto* view = dynamic_cast<CXAudioEffectGUI*>(CXView::GetXViewRef(found));
    if (view == nullptr)
        view = dynamic_cast<CXAudioEffectGUI*>(CXViewCreator::CreateForPlaceholder(found, &status));
    // The view is also null when the object created is not a CXAudioEffectGUI, and the status may
    // then still say no error. kErrNilPointer replaces it, so a null result does not come with a
    // success status.
    if (view == nullptr)
        return answer(status != kStatusNoErr ? status : kErrNilPointer);
    // The view must leave the window before the unique_ptr destroys the window and its children.
    // Qt hides a widget when its parent changes, so the host has to show it; with a null inParent
    // the caller becomes its owner.
    view->setParent(inParent);
    view->move(0, 0);
    // Only the status matters here; the null that the lambda returns is dropped.
    answer(kStatusNoErr);
    return view;
}
