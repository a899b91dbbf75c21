#pragma once
// The sheet of an off-line effect on the editor window: the effect's own
// view (a panel, the plug-in's editor or the generic parameter view) on the
// left, and on a 250-point column at its right the program, preset and bank
// control, the balance slider and the preview transport, with OK and Cancel.
// The sheet is w + 250 wide and at least 244 high for a view w by h, moved
// half the view's width to the left. OK sends its owner 2054 and Cancel 2055
// with the sheet's copy of the processing message; the preview is stopped
// and no audio cycle still runs the effect by then, so the owner may process
// with the same effect at once.

#include <cstdint>
#include <memory>

#include "CAudioGeneratorGUI.h"
#include "CEditorProcessing.h"
#include "CXSheetDLG.h"
#include "CXViewNibInfoID.h"

class CAEPreviewer;
class CAudioEffect;
class CAudioEffectPrgControl;
class CXAudioEffectGUI;
class CXAudioEffectPrgCntrlGUI;
class CXEfxPreviewTransportGUI;
class CXSliderController;

constexpr std::int32_t kCmdConfirmOffLineEffect = 2054;
constexpr std::int32_t kCmdCancelOffLineEffect = 2055;

class CXOffLineEfxPlugDLG : public CXSheetDLG, public CAudioGeneratorGUI {
public:
    static constexpr const char* kWindowName = "CXOffLineEfxPlugDLG";
    static constexpr const char* kInterfaceFile = "AudioEditor";
    static constexpr int kSideWidth = 250;
    static constexpr int kMinimumHeight = 244;

    CXOffLineEfxPlugDLG(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXOffLineEfxPlugDLG() override;

    // Makes the sheet, initialises it and shows it: 0, or the failure (the
    // sheet is then gone). The answer comes later as 2054 or 2055. A null
    // previewer leaves the transport off.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, const CXViewNibInfoID& inView,
                                  CAudioEffect* inEffect, CAEPreviewer* inPreviewer, bool inBalance, bool inPrograms,
                                  const CEditorProcessing::ProcessEfxMsg& inMessage,
                                  CXOffLineEfxPlugDLG** outSheet = nullptr);

    OSStatus Initialize(const CXViewNibInfoID& inView, CAudioEffect* inEffect, CAEPreviewer* inPreviewer,
                        bool inBalance, bool inPrograms, const CEditorProcessing::ProcessEfxMsg& inMessage);
    // The sheet takes the effect view's size with its column beside it; as
    // it is laid out (inMoveBack) it also moves left by half the view's
    // width, while a later change of a plug-in editor's size keeps its place.
    void UpdateWindowSize(bool inMoveBack = true);
    OSStatus DoResizeEffectViewTo(std::int16_t inWidth, std::int16_t inHeight);

    void Show() override;
    void Hide() override;
    OSStatus DoClose() override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CXAudioEffectGUI* GetAudioEffectGUI() const { return mEffectView; }
    CXAudioEffectPrgCntrlGUI* GetProgramControl() const { return mProgramView.get(); }
    CXSliderController* GetBalanceSlider() const { return mBalance.get(); }
    CXEfxPreviewTransportGUI* GetTransport() const { return mTransport.get(); }
    const CEditorProcessing::ProcessEfxMsg& GetMessage() const { return mMessage; }

private:
    OSStatus EmbedEffectView(const CXViewNibInfoID& inView);
    void StopPreview();

    CXAudioEffectGUI* mEffectView = nullptr; // a child of the sheet
    std::unique_ptr<CAudioEffectPrgControl> mProgramModel;
    std::unique_ptr<CXAudioEffectPrgCntrlGUI> mProgramView;
    std::unique_ptr<CXSliderController> mBalance;
    std::unique_ptr<CXEfxPreviewTransportGUI> mTransport;
    CAEPreviewer* mPreviewer = nullptr; // one reference
    CEditorProcessing::ProcessEfxMsg mMessage;
};
