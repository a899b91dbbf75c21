#pragma once
// The editor window's time display: a caption and a field that normally
// show the playback position, and two fields with the cycle's start and end.
// While a marker is dragged they follow that marker; while a selection is
// dragged they show its length and bounds; while a region marker is dragged,
// the selected region's. Values follow the application-wide time display
// mode (1 frames; 0, 2 and 3 milliseconds shown as h:m:s:ms, seconds with
// decimals or a plain number). Typing a value moves the playback position.
// Main thread only.

#include <cstdint>

#include "CManagerGUI.h"
#include "CTimeDisplayer.h"

class CAudioFilePlayer;
class CAudioMarker;
class CXMultiEditNumCntrl;
class CXTextControl;
class QWidget;

constexpr std::int32_t kMsgPositionField = 3672;

class CXPlaybackPositionGUI : public CManagerGUI, public CTimeDisplayer {
public:
    // What the fields show.
    static constexpr std::int16_t kFocusMarker = 0;
    static constexpr std::int16_t kFocusSelection = 1;
    static constexpr std::int16_t kFocusRegion = 2;

    CXPlaybackPositionGUI() = default;
    ~CXPlaybackPositionGUI() override;

    // Makes the position field 'cMec' 1221, the cycle fields 'cMec' 1230 and
    // 1231 and the caption 'TxCT' 1225 below inRoot; each must exist.
    virtual OSStatus FinishCreate(QWidget* inRoot);
    virtual OSStatus RefreshTimeDisplay();
    virtual OSStatus RefreshCyclePoints();
    virtual OSStatus SetFocusOnMarker(CAudioMarker* inMarker);
    virtual OSStatus SetFocusOffMarker(CAudioMarker* inMarker);
    virtual OSStatus SetSelectionFocus(bool inOn);
    virtual OSStatus SetRegionFocus(bool inOn);
    virtual void StartDisplayBroadcasting();
    virtual void StopDisplayBroadcasting();

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    std::int16_t GetFocusKind() const { return mFocusKind; }
    CAudioMarker* GetFocusedMarker() const { return mFocusedMarker; }
    CXTextControl* GetCaption() const { return mCaption; }
    CXMultiEditNumCntrl* GetPositionField() const { return mPositionField; }
    CXMultiEditNumCntrl* GetFirstCycleField() const { return mFirstCycleField; }
    CXMultiEditNumCntrl* GetSecondCycleField() const { return mSecondCycleField; }

    // The field display mode (0 number, 1 seconds, 2 h:m:s:ms) of a time
    // display mode; -1 for a mode outside 0 to 3.
    static std::int16_t FieldModeOf(std::int16_t inTimeMode);

protected:
    OSStatus SetDisplayModeSelf() override;
    OSStatus SetupSetManager(CManager* inManager) override;
    OSStatus SetManagerSelf() override;
    OSStatus DetachManagerSelf() override;

private:
    CAudioFilePlayer* GetPlayer() const;
    // Frames as shown in the current mode (double-precision milliseconds,
    // truncated); a rate of 0 leaves frames and reports inWhere.
    std::int64_t Convert(std::uint32_t inFrames, const char* inWhere) const;
    // The cycle fields' conversion (single precision, as stored values
    // have always been shown).
    std::int64_t ConvertCycle(std::uint32_t inFrames) const;
    void SetFocusedMarker(CAudioMarker* inMarker);
    // Focus inKind on, or off when it is the one shown.
    OSStatus SwitchFocus(std::int16_t inKind, bool inOn);
    void ShowCaption();
    // The fields' maximum: the file's length in frames, as shown.
    void SetFieldsMaximum(std::uint32_t inFrames);
    static void SetField(CXMultiEditNumCntrl* inField, std::int64_t inValue);

    std::int16_t mFocusKind = kFocusMarker;
    CXTextControl* mCaption = nullptr;
    CAudioMarker* mFocusedMarker = nullptr;
    CXMultiEditNumCntrl* mPositionField = nullptr;
    CXMultiEditNumCntrl* mFirstCycleField = nullptr;
    CXMultiEditNumCntrl* mSecondCycleField = nullptr;
};
