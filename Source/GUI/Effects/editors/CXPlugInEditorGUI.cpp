/*
 * Keeps a plug-in's editor inside a native child widget of this view. SetManagerSelf comes first
 * because it makes mHost, without which OpenEditor returns an error. OpenEditor then hands the
 * host's window id to the effect, and later activation changes go to the windows the plug-in put
 * there. Editor sizes arrive in screen pixels and pass through ToViewSize before they reach a
 * widget.
 */
#include "CXPlugInEditorGUI.h"

#include <cmath>

#include <QEvent>
#include <QGuiApplication>

#include "CAudioEffect.h"
#include "CXEmbedder.h"
#include "StatusCodes.h"

CXPlugInEditorGUI::CXPlugInEditorGUI(QWidget* inParent) : CXAudioEffectGUI(inParent) {}

CXPlugInEditorGUI::~CXPlugInEditorGUI()
{
    // Qt deletes child widgets in the base destructor, after this body, so the editor closes while
    // the host window it sits in still exists.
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
    // An empty rectangle leaves the view's size alone; OpenEditor deals with that case once the
    // plug-in has made its window.
    if (editorWidth > 0 && editorHeight > 0)
        resize(ToViewSize(QSize(editorWidth, editorHeight)));
    if (mHost == nullptr) {
        mHost = new QWidget(this);
        mHost->setAttribute(Qt::WA_NativeWindow);
        // Without this, giving the host a window id would also turn its parent widgets into native
        // windows.
        mHost->setAttribute(Qt::WA_DontCreateNativeAncestors);
    }
    mHost->setGeometry(rect());
    mHost->show();
    return kStatusNoErr;
}

QSize CXPlugInEditorGUI::SizeOf(const float* inSize)
{
    // The comparisons are negated so that NaN fails them too, and the upper bound keeps the casts
    // to int in range. For example, 640.9 becomes 640, while 0.5 gives an invalid size.
    if (inSize == nullptr || !(inSize[0] >= 1.0f && inSize[0] < 32768.0f) ||
        !(inSize[1] >= 1.0f && inSize[1] < 32768.0f))
        return {};
    return {static_cast<int>(std::trunc(inSize[0])), static_cast<int>(std::trunc(inSize[1]))};
}

QSize CXPlugInEditorGUI::ToViewSize(const QSize& inPixels) const
{
    const qreal ratio = devicePixelRatioF();
    if (!(ratio > 1.0))
        return inPixels;
    // Rounded up, so that a fractional scale never cuts the editor's last
    // row or column; a whole number of pixels is not rounded up by the
    // error of the division.
    const auto toView = [ratio](int inLength) {
        // At a ratio of 1.5, 800 pixels give 533.33 and so 534 units, which cover 801 pixels.
        return static_cast<int>(std::ceil(static_cast<qreal>(inLength) / ratio - 1e-6));
    };
    return {toView(inPixels.width()), toView(inPixels.height())};
}

void CXPlugInEditorGUI::SetEditorSize(const QSize& inSize)
{
    const QSize size = ToViewSize(inSize);
    resize(size);
    if (mHost != nullptr)
        mHost->resize(size);
}

OSStatus CXPlugInEditorGUI::OpenEditor()
{
    CAudioEffect* effect = GetEffect();
    if (effect == nullptr || mHost == nullptr)
        return kErrNilPointer;
    // Having no custom editor, or one already open, counts as success, so a repeated call does
    // nothing.
    if (!effect->HasCustomEditor() || effect->IsEditorOpen())
        return kStatusNoErr;
    const WId window = mHost->winId();
    const OSStatus status = effect->EditorOpen(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)));
    if (status != kStatusNoErr)
        return status;
    // This follows EditorOpen because the notice goes to the host's children, which the plug-in
    // adds while opening.
    CXEmbedder::NotifyEmbedded(window, isActiveWindow());
    // An editor that gives no rectangle (an LV2 editor that did not ask for
    // a size) is as large as the window it made: the views take that size.
    Rect bounds{};
    int width = 0;
    int height = 0;
    if (effect->GetEditorRect(&bounds) == kStatusNoErr && (bounds.right <= bounds.left || bounds.bottom <= bounds.top) &&
        CXEmbedder::FirstChildSize(window, width, height)) {
        float size[2] = {static_cast<float>(width), static_cast<float>(height)};
        // The measured size goes to the effect as a resize command; this method does not resize
        // the views itself.
        effect->DoCommand(kEffCmdEditorResize, size);
    }
    return kStatusNoErr;
}

void CXPlugInEditorGUI::CloseEditor()
{
    if (CAudioEffect* effect = GetEffect(); effect != nullptr && effect->IsEditorOpen())
        effect->EditorClose();
}

void CXPlugInEditorGUI::changeEvent(QEvent* inEvent)
{
    CXAudioEffectGUI::changeEvent(inEvent);
    if (inEvent->type() != QEvent::ActivationChange || mHost == nullptr)
        return;
    if (CAudioEffect* effect = GetEffect(); effect != nullptr && effect->IsEditorOpen())
        CXEmbedder::SendActivation(mHost->winId(), isActiveWindow());
}
