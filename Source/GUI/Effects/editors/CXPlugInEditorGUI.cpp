#include "CXPlugInEditorGUI.h"

#include <QEvent>
#include <QGuiApplication>

#include "CAudioEffect.h"
#include "CXEmbedder.h"
#include "StatusCodes.h"

CXPlugInEditorGUI::CXPlugInEditorGUI(QWidget* inParent) : CXAudioEffectGUI(inParent) {}

CXPlugInEditorGUI::~CXPlugInEditorGUI()
{
    if (CAudioEffect* effect = GetEffect(); effect != nullptr && effect->IsEditorOpen())
        effect->EditorClose();
}

bool CXPlugInEditorGUI::EditorsAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

OSStatus CXPlugInEditorGUI::SetManagerSelf()
{
    CAudioEffect* effect = GetEffect();
    if (effect == nullptr)
        return kErrNilPointer;
    Rect bounds{};
    if (const OSStatus status = effect->GetEditorRect(&bounds); status != kStatusNoErr)
        return status;
    const int editorWidth = bounds.right - bounds.left;
    const int editorHeight = bounds.bottom - bounds.top;
    if (editorWidth > 0 && editorHeight > 0)
        resize(editorWidth, editorHeight);
    if (mHost == nullptr) {
        mHost = new QWidget(this);
        mHost->setAttribute(Qt::WA_NativeWindow);
        mHost->setAttribute(Qt::WA_DontCreateNativeAncestors);
    }
    mHost->setGeometry(rect());
    mHost->show();
    return kStatusNoErr;
}

OSStatus CXPlugInEditorGUI::OpenEditor()
{
    CAudioEffect* effect = GetEffect();
    if (effect == nullptr || mHost == nullptr)
        return kErrNilPointer;
    if (!effect->HasCustomEditor() || effect->IsEditorOpen())
        return kStatusNoErr;
    const WId window = mHost->winId();
    const OSStatus status = effect->EditorOpen(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)));
    if (status == kStatusNoErr)
        CXEmbedder::NotifyEmbedded(window, isActiveWindow());
    return status;
}

void CXPlugInEditorGUI::changeEvent(QEvent* inEvent)
{
    CXAudioEffectGUI::changeEvent(inEvent);
    if (inEvent->type() != QEvent::ActivationChange || mHost == nullptr)
        return;
    if (CAudioEffect* effect = GetEffect(); effect != nullptr && effect->IsEditorOpen())
        CXEmbedder::SendActivation(mHost->winId(), isActiveWindow());
}
