#include "CXAudioEffectDLG.h"

#include <cmath>

#include "CAudioEffect.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXAudioEffectGUI.h"
#include "CXPlugInEditorGUI.h"
#include "StatusCodes.h"

namespace {
constexpr int kGenericWidth = 420;
constexpr int kMinimumHeight = 40;
} // namespace

CXAudioEffectDLG::CXAudioEffectDLG(CAudioEffect* inEffect, Kind inKind) : QWidget(nullptr, Qt::Window)
{
    setObjectName("CXAudioEffectDLG");
    const bool wantsEditor = inKind == Kind::kVSTEditor || inKind == Kind::kUnitEditor;
    if (wantsEditor && inEffect != nullptr && inEffect->HasCustomEditor() && CXPlugInEditorGUI::EditorsAvailable()) {
        auto* editor = new CXPlugInEditorGUI(this);
        if (editor->SetManager(inEffect) == kStatusNoErr) {
            mView = editor;
            mHoldsEditor = true;
        } else {
            delete editor;
        }
    }
    if (mView == nullptr) {
        auto* generic = new CXAUPlugInNoEditorGUI(this);
        generic->resize(kGenericWidth, kMinimumHeight);
        generic->SetManager(inEffect);
        mView = generic;
    }
    mView->move(0, 0);
    mView->show();
    SetManager(inEffect);
    FitToView();
}

CXAudioEffectDLG::~CXAudioEffectDLG()
{
    // The editor closes while its window still exists.
    delete mView;
    mView = nullptr;
}

CEffectSlotWindow::Factory CXAudioEffectDLG::Install()
{
    return CEffectSlotWindow::SetFactory(&CXAudioEffectDLG::Make);
}

CEffectSlotWindow* CXAudioEffectDLG::Make(CAudioEffectControl*, CAudioEffect* inEffect, Kind inKind)
{
    if (inEffect == nullptr)
        return nullptr;
    return new CXAudioEffectDLG(inEffect, inKind);
}

void CXAudioEffectDLG::FitToView()
{
    const int width = std::max(1, mView->width());
    const int height = std::max(kMinimumHeight, mView->height());
    resize(width, height);
}

bool CXAudioEffectDLG::IsVisible() const
{
    return isVisible();
}

void CXAudioEffectDLG::Show()
{
    show();
    raise();
    activateWindow();
    if (auto* editor = dynamic_cast<CXPlugInEditorGUI*>(mView))
        editor->OpenEditor();
}

void CXAudioEffectDLG::Close()
{
    hide();
}

void CXAudioEffectDLG::SetTitle(const char* inTitle)
{
    setWindowTitle(QString::fromUtf8(inTitle != nullptr ? inTitle : ""));
}

Rect CXAudioEffectDLG::GetBounds() const
{
    const QRect frame = geometry();
    return Rect{static_cast<std::int16_t>(frame.top()), static_cast<std::int16_t>(frame.left()),
                static_cast<std::int16_t>(frame.bottom() + 1), static_cast<std::int16_t>(frame.right() + 1)};
}

void CXAudioEffectDLG::MoveTo(std::int16_t inLeft, std::int16_t inTop)
{
    move(inLeft, inTop);
}

void CXAudioEffectDLG::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kEfxAnnounceProgram:
    case kEfxAnnounceBankLoaded:
        if (mView != nullptr)
            mView->DoUpdateAllParameters();
        break;
    case kEfxAnnounceParameterInside:
        update();
        break;
    case kEfxAnnounceEditorResize:
        if (inParam != nullptr) {
            const auto* size = static_cast<const float*>(inParam);
            const auto width = static_cast<std::int16_t>(std::trunc(size[0]));
            const auto height = static_cast<std::int16_t>(std::trunc(size[1]));
            if (width > 0 && height > 0) {
                if (mView != nullptr)
                    mView->resize(width, height);
                if (auto* editor = dynamic_cast<CXPlugInEditorGUI*>(mView); editor && editor->GetEditorHost())
                    editor->GetEditorHost()->resize(width, height);
                resize(width, height);
            }
        }
        break;
    default:
        break;
    }
}
