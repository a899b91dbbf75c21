#pragma once
// The second editor preferences pane: dithering (on save, for 24-bit files,
// for the PlayList's CD image, on recording), the format of new recordings,
// the extensions of new AIFF, WAVE and Sound Designer II files and the
// defaults of new CD tracks (default pause, pre-emphasis, copy permission).
// Every change goes to the editor group as its command; the group's record
// is applied only when the dialog is confirmed.

#include <cstdint>

#include "CXPrefPaneGUI.h"

class CVELMOEditorPref;
class CXEditNumCntrl;
class CXTextControl;

class CXVELMOEditor2PrefGUI : public CXPrefPaneGUI {
public:
    static constexpr OSType kSignature = TypeCode("ed2G");
    static constexpr std::int32_t kPaneID = 6010;
    static constexpr std::int32_t kDitherOnSave = 3100, kNoDitherOn24Bit = 3102, kDitherCDImage = 3103,
                                  kDitherRecord = 3104, kRecFormatMenu = 3200, kRecResolutionMenu = 3201,
                                  kRecChannelsMenu = 3202, kRecAskPrms = 3203, kAIFFExtension = 3400,
                                  kWAVEExtension = 3401, kSDIIExtension = 3402, kUseDefaultPause = 3500,
                                  kDefaultPause = 3501, kEmphasisDefault = 3502, kCopyProtDefault = 3503;
    static constexpr std::int32_t kMaxPause = 100000;

    CXVELMOEditor2PrefGUI();
    ~CXVELMOEditor2PrefGUI() override;

    // Wraps the standard controls and makes the three text fields and the
    // pause field in place of their placeholders; 'nilP' for a missing one.
    OSStatus FinishCreate(QWidget* inPane);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    CXTextControl* GetExtensionField(std::int32_t inID) const;
    CXEditNumCntrl* GetPauseField() const { return mPause; }

protected:
    OSStatus SetManagerSelf() override;

private:
    CVELMOEditorPref* Group() const;

    CXTextControl* mExtensions[3] = {};
    CXEditNumCntrl* mPause = nullptr;
};
