#pragma once
// The base of every view that edits one effect (the panels of the program's
// own effects, the plug-in editor views, the generic parameter view): a
// custom view that is also a view of the effect it is bound to. It turns the
// balance slider (message 130) and the bypass button (message 4300) into the
// effect's commands 130 and 129, and follows the announcements every effect
// view shares: 115 (reset), 129 (bypass), 130 (balance), 133 and 138 (show
// every parameter again), 137 (redraw). Main thread only.

#include <cstdint>

#include "CAudioGeneratorGUI.h"
#include "CXView.h"

class CAudioEffect;
class CXSlider;

constexpr std::int32_t kMsgEfxBalanceSlider = 130;
constexpr std::int32_t kMsgEfxBypassButton = 4300;
constexpr std::int32_t kEfxAnnounceReset = 115;
constexpr std::int32_t kEfxAnnounceBypass = 129;
constexpr std::int32_t kEfxAnnounceBalance = 130;
constexpr std::int32_t kEfxAnnounceProgram = 133;
constexpr std::int32_t kEfxAnnounceParameterInside = 137;
constexpr std::int32_t kEfxAnnounceBankLoaded = 138;
constexpr std::int32_t kEfxAnnounceEditorResize = 139;

class CXAudioEffectGUI : public CXView, public CAudioGeneratorGUI {
public:
    static constexpr OSType kKind = TypeCode("aefG");

    explicit CXAudioEffectGUI(QWidget* inParent = nullptr);
    ~CXAudioEffectGUI() override;

    OSType GetKind() const override { return kKind; }

    // The balance slider of the view or its host (not owned); null changes
    // nothing. The slider's value message becomes 130 and the view listens.
    virtual void SetEfxBalanceSlider(CXSlider* inSlider);
    // The two-state bypass button (not owned); the view listens to it.
    void SetBypassButton(CXView* inButton);
    CXSlider* GetEfxBalanceSlider() const { return mBalanceSlider; }
    CXView* GetBypassButton() const { return mBypassButton; }

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    // Shows every parameter of the effect again; the base redraws.
    virtual void DoUpdateAllParameters();

    CAudioEffect* GetEffect() const;

protected:
    // Sends a command to the bound effect with this view's ID; the views of
    // the effect are told, this one only with inIncludeCaller.
    OSStatus SendEffectCommand(std::int32_t inCommand, void* inRecord, bool inIncludeCaller);

private:
    CXSlider* mBalanceSlider = nullptr;
    CXView* mBypassButton = nullptr;
};
