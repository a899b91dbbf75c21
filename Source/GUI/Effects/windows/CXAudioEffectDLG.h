#pragma once
// CXAudioEffectDLG: the window in which the effect of a slot is edited, made
// by the slot through the window factory that Install puts in place. It holds
// one effect view: the plug-in's own editor in a native child window where
// the window system has native windows (X11) and the plug-in has an editor,
// else the generic parameter view, which also serves the program's own
// effects. The window is a view of the effect: programs and banks loaded
// show every parameter again, and an editor's size request (message 139,
// width and height as floats) resizes the window to whole pixels. Closing
// the window hides it; the slot deletes it with its effect. A closed window
// (by its close box or by the slot) loses its native windows, the plug-in's
// editor window among them: the editor closes then and opens again when the
// window is shown, and the window comes back where the user left it, not
// where the window manager would place a new window. Main thread only.

#include <cstdint>
#include <optional>

#include <QPoint>
#include <QWidget>

#include "CEffectSlotWindow.h"
#include "CManagerGUI.h"

class CAudioEffect;
class CXAudioEffectGUI;

class CXAudioEffectDLG : public QWidget, public CEffectSlotWindow, public CManagerGUI {
public:
    // inBuiltInID: the built-in effect's number for kind kBuiltIn (its panel).
    CXAudioEffectDLG(CAudioEffect* inEffect, Kind inKind, std::int32_t inBuiltInID = 0);
    ~CXAudioEffectDLG() override;

    // Installs the factory of these windows for every slot; answers the
    // factory it replaced.
    static Factory Install();
    static CEffectSlotWindow* Make(CAudioEffectControl* inSlot, CAudioEffect* inEffect, Kind inKind);

    // Whether the window shows the plug-in's own editor.
    bool HoldsEditor() const { return mHoldsEditor; }
    CXAudioEffectGUI* GetAudioEffectGUI() const { return mView; }

    // ---- CEffectSlotWindow --------------------------------------------------
    bool IsVisible() const override;
    void Show() override;
    void Close() override;
    void SetTitle(const char* inTitle) override;
    Rect GetBounds() const override;
    void MoveTo(std::int16_t inLeft, std::int16_t inTop) override;

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    void closeEvent(QCloseEvent* inEvent) override;
    void hideEvent(QHideEvent* inEvent) override;

private:
    void FitToView();

    CXAudioEffectGUI* mView = nullptr; // a child of the window
    bool mHoldsEditor = false;
    // The inside's place on the screen when the window was hidden; the window
    // is shown again there.
    std::optional<QPoint> mHiddenAt;
};
