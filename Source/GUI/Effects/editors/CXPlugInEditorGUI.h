#pragma once
// The effect view that carries a plug-in's own editor in the off-line sheet:
// at binding it takes the size of the editor's rectangle and makes a native
// child window of that size; the sheet opens the editor in that window when
// it shows (the window's X11 id goes to the plug-in) and closes it when it
// hides. Editors exist only on a window system with native windows (X11).
// The plug-in's window is told it is embedded once the editor opened, and
// follows the activation of the window the view is in.

#include <QPointer>

#include "CXAudioEffectGUI.h"
#include "CXViewPrms.h"

class CXPlugInEditorGUI : public CXAudioEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr std::int32_t kViewID = 6203;

    explicit CXPlugInEditorGUI(QWidget* inParent = nullptr);
    ~CXPlugInEditorGUI() override;

    // True where plug-in editors can be shown (the X11 platform).
    static bool EditorsAvailable();
    // Opens the bound plug-in's editor in the native child (once).
    OSStatus OpenEditor();
    // Closes the bound plug-in's editor when it is open.
    void CloseEditor();
    QWidget* GetEditorHost() const { return mHost; }
    // The size a plug-in asked for (the width and height of command 139),
    // truncated to whole pixels; invalid for a size that is not positive.
    static QSize SizeOf(const float* inSize);
    // The view and its native window take the size of an editor of
    // inSize pixels.
    void SetEditorSize(const QSize& inSize);
    // The view's size for an editor of inPixels: a plug-in's window counts
    // the screen's pixels, which on a scaled screen are smaller than the
    // view's own units.
    QSize ToViewSize(const QSize& inPixels) const;

protected:
    OSStatus SetManagerSelf() override;
    void changeEvent(QEvent* inEvent) override;

private:
    QPointer<QWidget> mHost;
};
