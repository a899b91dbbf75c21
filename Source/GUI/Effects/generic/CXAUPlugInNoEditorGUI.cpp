#include "CXAUPlugInNoEditorGUI.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>

#include "CAUPlugIn.h"
#include "CAudioEffect.h"
#include "CResourceUtilities.h"
#include "CWindowPlacement.h"
#include "CXAEffxParamCheckBoxGUI.h"
#include "CXAEffxParamMenuGUI.h"
#include "CXAEffxParamSliderGUI.h"
#include "CXInterfaceFile.h"
#include "CXInterfaceTemplate.h"
#include "CXViewCreator.h"
#include "CXViewRegistry.h"
#include "ParamBag.h"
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
    delete mScroller;
    mScroller = nullptr;
    delete mEmptyText;
    mEmptyText = nullptr;
}

int CXAUPlugInNoEditorGUI::MostHeight() const
{
    // The window holds this view alone (the off-line sheet puts its column
    // beside it): the view may take the screen's available height but the
    // window's frame.
    const QWidget* window = this->window();
    const QMargins frame = CWindowPlacement::FrameMargins(window);
    return std::max(1, CWindowPlacement::AvailableArea(window).height() - frame.top() - frame.bottom());
}

void CXAUPlugInNoEditorGUI::ScrollRows(int inWidth, int inHeight)
{
    // Made inside this view, in the same window as the rows: moving them
    // into it, then it into the scroller, keeps the window's focus chain.
    mScroller = new QScrollArea(this);
    auto* stack = new QWidget(this);
    stack->resize(inWidth, inHeight);
    for (CXAudioEffectParamGUI* view : mViews)
        view->setParent(stack);
    mScroller->setFrameShape(QFrame::NoFrame);
    mScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mScroller->setWidget(stack);
    QScrollBar* bar = mScroller->verticalScrollBar();
    if (!mViews.empty())
        bar->setSingleStep(std::max(1, mViews.front()->height()));
    // The bar goes beside the rows: they keep their whole width.
    const QSize size(inWidth + bar->sizeHint().width(), MostHeight());
    mScroller->setGeometry(QRect(QPoint(0, 0), size));
    mScroller->show();
    resize(size);
}

void CXAUPlugInNoEditorGUI::ShowWhyEmpty(const CAudioEffect& inEffect, int inWidth)
{
    // An LV2 plug-in may declare its parameters as properties it takes in
    // messages; only control ports become rows.
    const auto* unit = dynamic_cast<const CAUPlugIn*>(&inEffect);
    const char* key = unit != nullptr && unit->HasMessageParameters()
                          ? "This plug-in takes its parameters as messages, which cannot be shown here. "
                            "It runs with its own settings."
                          : "This plug-in has no parameters to set.";
    mEmptyText = new QLabel(QString::fromStdString(CResourceUtilities::GetStringByID("Localizable", key).GetUTF8()),
                            this);
    mEmptyText->setWordWrap(true);
    mEmptyText->setAlignment(Qt::AlignCenter);
    constexpr int kMargin = 12;
    const int width = inWidth > 2 * kMargin ? inWidth : mEmptyText->sizeHint().width() + 2 * kMargin;
    const int textHeight = mEmptyText->heightForWidth(width - 2 * kMargin);
    mEmptyText->setGeometry(kMargin, kMargin, width - 2 * kMargin, textHeight);
    mEmptyText->show();
    resize(width, textHeight + 2 * kMargin);
}

// One row made from the window of its class in a file kept as a template:
// the view is made here and the controls of the template's placeholder are
// built straight into it (no window around them, no placeholder to move),
// hidden until the whole stack is made.
CXAudioEffectParamGUI* CXAUPlugInNoEditorGUI::MakeRowFromTemplate(const char* inClassName,
                                                                  const CXInterfaceTemplate& inTemplate, int inY,
                                                                  int inWidth, OSStatus* outStatus)
{
    const CXViewRegistry::Entry* entry = CXViewRegistry::Find(inClassName);
    if (entry == nullptr) {
        *outStatus = kStatusUnsupported;
        return nullptr;
    }
    std::unique_ptr<CXView> made(entry->make(this));
    auto* view = dynamic_cast<CXAudioEffectParamGUI*>(made.get());
    if (view == nullptr) {
        *outStatus = kErrNilPointer;
        return nullptr;
    }
    view->hide();
    QSize size;
    *outStatus = view->Initialize(ParamBag());
    if (*outStatus == kStatusNoErr)
        *outStatus = CXInterfaceFile::BuildPart(kTemplateFile, inClassName, inTemplate,
                                                kTemplatePlaceholder.ToString(), view, &size);
    if (*outStatus == kStatusNoErr) {
        view->SetHIViewID(kTemplatePlaceholder);
        view->setGeometry(0, inY, inWidth > 0 ? inWidth : size.width(), size.height());
        *outStatus = CXView::FinishCreateByCreator(view, view);
    }
    if (*outStatus != kStatusNoErr)
        return nullptr;
    made.release();
    return view;
}

// One row made from its window loaded whole: the placeholder comes into this
// view at its place in the stack, the view made there takes its controls,
// then the placeholder goes.
CXAudioEffectParamGUI* CXAUPlugInNoEditorGUI::MakeRowFromFile(const char* inClassName, int inY, int inWidth,
                                                              OSStatus* outStatus)
{
    std::unique_ptr<QWidget> window(CXInterfaceFile::Load(kTemplateFile, inClassName, nullptr, outStatus));
    QWidget* placeholder = window != nullptr ? FindHIViewByID(window.get(), kTemplatePlaceholder) : nullptr;
    if (placeholder == nullptr) {
        *outStatus = kErrNilPointer;
        return nullptr;
    }
    placeholder->setParent(this);
    placeholder->setGeometry(0, inY, inWidth > 0 ? inWidth : placeholder->width(), placeholder->height());
    auto* view = dynamic_cast<CXAudioEffectParamGUI*>(
        CXViewCreator::CreateInPlace(inClassName, placeholder, this, false, outStatus));
    delete placeholder;
    if (view == nullptr && *outStatus == kStatusNoErr)
        *outStatus = kErrNilPointer;
    return view;
}

OSStatus CXAUPlugInNoEditorGUI::SetManagerSelf()
{
    CAudioEffect* effect = GetEffect();
    if (effect == nullptr)
        return kErrNilPointer;
    RemoveParameterViews();
    const std::uint32_t count = effect->GetNumOfParameters();
    const int width = this->width();
    // Each class's file is read once for the whole stack.
    std::map<std::string, std::shared_ptr<const CXInterfaceTemplate>> templates;
    int y = 0;
    OSStatus status = kStatusNoErr;
    for (std::uint32_t i = 0; i < count && status == kStatusNoErr; ++i) {
        const char* className = TemplateOf(*effect, i);
        const auto known = templates.find(className);
        const std::shared_ptr<const CXInterfaceTemplate> kept =
            known != templates.end()
                ? known->second
                : templates.emplace(className, CXInterfaceTemplate::Get(CXInterfaceFile::PathOf(kTemplateFile, className)))
                      .first->second;
        CXAudioEffectParamGUI* view = kept != nullptr && kept->FindNode(kTemplatePlaceholder.ToString()) != nullptr
                                          ? MakeRowFromTemplate(className, *kept, y, width, &status)
                                          : MakeRowFromFile(className, y, width, &status);
        if (view == nullptr)
            break;
        y += view->height();
        const auto index = static_cast<std::int32_t>(i);
        const float value = effect->GetParameterValue(i);
        const std::string label = CXAudioEffectParamGUI::ParameterLabel(*effect, index);
        const std::string display = CXAudioEffectParamGUI::ParameterDisplay(*effect, index, nullptr);
        const std::string name = CXAudioEffectParamGUI::ParameterName(*effect, index);
        view->Initialize(index, name, label, display, value, effect);
        mViews.push_back(view);
    }
    // Rows that would run past the screen's bottom scroll.
    if (count == 0)
        ShowWhyEmpty(*effect, width);
    else if (y > MostHeight())
        ScrollRows(width, y);
    else
        resize(width, y);
    // Shown together, once every row is made.
    for (CXAudioEffectParamGUI* view : mViews)
        view->show();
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
