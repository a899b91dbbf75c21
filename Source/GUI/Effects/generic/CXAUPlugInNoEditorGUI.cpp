#include "CXAUPlugInNoEditorGUI.h"

#include <memory>

#include "CAUPlugIn.h"
#include "CAudioEffect.h"
#include "CXAEffxParamCheckBoxGUI.h"
#include "CXAEffxParamMenuGUI.h"
#include "CXAEffxParamSliderGUI.h"
#include "CXInterfaceFile.h"
#include "CXViewCreator.h"
#include "CXViewRegistry.h"
#include "StatusCodes.h"

namespace {

constexpr ControlID kTemplatePlaceholder{TypeCode("aefP"), 1401};

// The template class of parameter inIndex: indexed first, then boolean.
const char* TemplateOf(const CAudioEffect& inEffect, std::uint32_t inIndex)
{
    if (const auto* unit = dynamic_cast<const CAUPlugIn*>(&inEffect); unit != nullptr) {
        if (unit->IsIndexedParameter(inIndex))
            return CXAEffxParamMenuGUI::kClassName;
        if (unit->IsBooleanParameter(inIndex))
            return CXAEffxParamCheckBoxGUI::kClassName;
    }
    return CXAEffxParamSliderGUI::kClassName;
}

} // namespace

CXAUPlugInNoEditorGUI::CXAUPlugInNoEditorGUI(QWidget* inParent) : CXAudioEffectGUI(inParent)
{
    CXViewRegistry::RegisterClass<CXAEffxParamSliderGUI>();
    CXViewRegistry::RegisterClass<CXAEffxParamMenuGUI>();
    CXViewRegistry::RegisterClass<CXAEffxParamCheckBoxGUI>();
}

CXAUPlugInNoEditorGUI::~CXAUPlugInNoEditorGUI() = default;

void CXAUPlugInNoEditorGUI::RemoveParameterViews()
{
    for (CXAudioEffectParamGUI* view : mViews)
        delete view;
    mViews.clear();
}

OSStatus CXAUPlugInNoEditorGUI::SetManagerSelf()
{
    CAudioEffect* effect = GetEffect();
    if (effect == nullptr)
        return kErrNilPointer;
    RemoveParameterViews();
    const std::uint32_t count = effect->GetNumOfParameters();
    const int width = this->width();
    int y = 0;
    OSStatus status = kStatusNoErr;
    for (std::uint32_t i = 0; i < count && status == kStatusNoErr; ++i) {
        const char* className = TemplateOf(*effect, i);
        std::unique_ptr<QWidget> window(CXInterfaceFile::Load(kTemplateFile, className, nullptr, &status));
        QWidget* placeholder = window != nullptr ? FindHIViewByID(window.get(), kTemplatePlaceholder) : nullptr;
        if (placeholder == nullptr) {
            status = kErrNilPointer;
            break;
        }
        const int height = placeholder->height();
        // The placeholder comes into this view at its place in the stack; the
        // view made there takes its controls, then the placeholder goes.
        placeholder->setParent(this);
        placeholder->setGeometry(0, y, width > 0 ? width : placeholder->width(), height);
        auto* view = dynamic_cast<CXAudioEffectParamGUI*>(
            CXViewCreator::CreateInPlace(className, placeholder, this, false, &status));
        delete placeholder;
        if (view == nullptr) {
            status = status != kStatusNoErr ? status : kErrNilPointer;
            break;
        }
        view->show();
        y += height;
        const auto index = static_cast<std::int32_t>(i);
        const float value = effect->GetParameterValue(i);
        const std::string label = CXAudioEffectParamGUI::ParameterLabel(*effect, index);
        const std::string display = CXAudioEffectParamGUI::ParameterDisplay(*effect, index, nullptr);
        const std::string name = CXAudioEffectParamGUI::ParameterName(*effect, index);
        view->Initialize(index, name, label, display, value, effect);
        mViews.push_back(view);
    }
    resize(width, y);
    return status;
}

void CXAUPlugInNoEditorGUI::DoUpdateAllParameters()
{
    for (CXAudioEffectParamGUI* view : mViews)
        view->RefreshParameters();
    update();
}

void CXAUPlugInNoEditorGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // A value changed inside the plug-in (automation): show it.
    if (inMessage == kEfxAnnounceParameterInside) {
        DoUpdateAllParameters();
        return;
    }
    CXAudioEffectGUI::ListenFromManager(inMessage, inParam);
}
