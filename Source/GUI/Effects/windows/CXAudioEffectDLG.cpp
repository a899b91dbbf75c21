#include "CXAudioEffectDLG.h"

#include <cmath>

#include <QCloseEvent>
#include <QHideEvent>

#include "CAudioEffect.h"
#include "CAudioEffectControl.h"
#include "CXEffectViewClasses.h"
#include "CXViewNibInfoID.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXAudioEffectGUI.h"
#include "CXPlugInEditorGUI.h"
#include "StatusCodes.h"

namespace {

constexpr int kGenericWidth = 420;
constexpr int kMinimumHeight = 40;

CXAudioEffectGUI* LoadBuiltInPanel(std::int32_t inEffectID, QWidget* inParent)
{
    CXViewNibInfoID view;
    if (!CXEffectViewClasses::BuiltInPanel(inEffectID, &view))
        return nullptr;
    return CXEffectViewClasses::LoadEffectView(view, inParent, nullptr);
}

} // namespace

CXAudioEffectDLG::CXAudioEffectDLG(CAudioEffect* inEffect, Kind inKind, std::int32_t inBuiltInID)
    : QWidget(nullptr, Qt::Window)
{
    setObjectName("CXAudioEffectDLG");
    if (inKind == Kind::kBuiltIn && inEffect != nullptr) {
        if (CXAudioEffectGUI* panel = LoadBuiltInPanel(inBuiltInID, this)) {
            if (panel->SetManager(inEffect) == kStatusNoErr)
                mView = panel;
            else
                delete panel;
        }
    }
    const bool wantsEditor = inKind == Kind::kVSTEditor || inKind == Kind::kUnitEditor;
    if (mView == nullptr && wantsEditor && inEffect != nullptr && inEffect->HasCustomEditor() && CXPlugInEditorGUI::EditorsAvailable()) {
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

CEffectSlotWindow* CXAudioEffectDLG::Make(CAudioEffectControl* inSlot, CAudioEffect* inEffect, Kind inKind)
{
    if (inEffect == nullptr)
        return nullptr;
    return new CXAudioEffectDLG(inEffect, inKind, inSlot != nullptr ? inSlot->GetAudioEffectID() : 0);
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
    // Without a place asked for, a window shown again is placed by the
    // window manager as a new one.
    if (!isVisible() && mHiddenAt)
        setGeometry(QRect(*mHiddenAt, size()));
    mHiddenAt.reset();
    show();
    raise();
    activateWindow();
    if (auto* editor = dynamic_cast<CXPlugInEditorGUI*>(mView))
        editor->OpenEditor();
}

void CXAudioEffectDLG::Close()
{
    // As the close box does: a window merely hidden keeps its native window,
    // which the window manager maps again where it put it back on the root
    // window, a title bar higher than the user left it.
    close();
}

void CXAudioEffectDLG::closeEvent(QCloseEvent* inEvent)
{
    // Closing destroys the window's native windows and the editor's window
    // inside them; an editor left open would stay blank when shown again.
    if (auto* editor = dynamic_cast<CXPlugInEditorGUI*>(mView))
        editor->CloseEditor();
    QWidget::closeEvent(inEvent);
}

void CXAudioEffectDLG::hideEvent(QHideEvent* inEvent)
{
    // Before a close takes the native window and with it the window's place.
    if (!inEvent->spontaneous())
        mHiddenAt = geometry().topLeft();
    QWidget::hideEvent(inEvent);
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
    mHiddenAt.reset();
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
        if (const QSize size = CXPlugInEditorGUI::SizeOf(static_cast<const float*>(inParam)); size.isValid()) {
            if (auto* editor = dynamic_cast<CXPlugInEditorGUI*>(mView); editor != nullptr) {
                editor->SetEditorSize(size);
                resize(editor->size());
            } else {
                if (mView != nullptr)
                    mView->resize(size);
                resize(size);
            }
        }
        break;
    default:
        break;
    }
}
