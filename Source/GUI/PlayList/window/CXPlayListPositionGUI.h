#pragma once
// The position display of the PlayList window: the playback position (with
// a sign field beside it), the start and end of the region or CD track under
// it, that item's name, and two toggles that count the position from the
// region or from the CD track (the PlayList's transport time display mode).
// Values follow the application-wide time display mode; a typed position
// counts as the shown one does (from the start of the region or CD track
// under the playback position, before it while the sign shows "-") and moves
// the PlayList there. Main thread only.

#include <cstdint>
#include <string>

#include "CManagerGUI.h"
#include "CTimeDisplayer.h"

class CPlayList;
class CXMultiEditNumCntrl;
class CXTextControl;
class CXToggleButton;
class QWidget;

class CXPlayListPositionGUI : public CManagerGUI, public CTimeDisplayer {
public:
    static constexpr std::int32_t kMsgPositionField = 3672;
    static constexpr std::int32_t kMsgRegionToggle = 1240;
    static constexpr std::int32_t kMsgCDTrackToggle = 1241;

    CXPlayListPositionGUI() = default;
    ~CXPlayListPositionGUI() override = default;

    // Makes the fields 'cMec' 1221, 1230, 1231, the sign 'TxCT' 1227, the
    // name 'TxCT' 1225 (optional) and the toggles 'tBtn' 1240, 1241 below
    // inRoot; 'nilP' for a missing root or required control.
    virtual OSStatus FinishCreate(QWidget* inRoot);
    // The PlayList's transport time display mode, 0 without a PlayList.
    virtual std::int32_t GetTimeDisplayMode() const;

    OSStatus RefreshTimeDisplay();
    OSStatus RefreshTrackData();

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CPlayList* GetPlayList() const;
    CXMultiEditNumCntrl* GetPositionField() const { return mPosition; }
    CXMultiEditNumCntrl* GetStartField() const { return mStart; }
    CXMultiEditNumCntrl* GetEndField() const { return mEnd; }
    CXTextControl* GetSignField() const { return mSign; }
    CXTextControl* GetNameField() const { return mName; }
    CXToggleButton* GetRegionToggle() const { return mRegionToggle; }
    CXToggleButton* GetCDTrackToggle() const { return mCDTrackToggle; }

    // A typed value of the fields as a PlayList frame: milliseconds (unless
    // the mode is 1) times rate / 1000 in 64 bits, clamped to 32 bits.
    static std::uint32_t TypedValueToFrame(std::int64_t inValue, std::int16_t inTimeMode, double inRate);
    // The PlayList frame inOffset frames after inStart, or before it when
    // inBefore is set; clamped to 0 and to 32 bits.
    static std::uint32_t TypedOffsetToFrame(std::uint32_t inStart, std::uint32_t inOffset, bool inBefore);
    // Frames as the fields show them in a time display mode (milliseconds
    // to the nearest unless the mode is 1 or the rate is 0).
    static std::int64_t FramesToShown(std::int64_t inFrames, std::int16_t inTimeMode, float inRate);

protected:
    OSStatus SetDisplayModeSelf() override;
    OSStatus SetManagerSelf() override;

private:
    // The position and the start, end and name of the item under it in the
    // transport mode; false when nothing is under it.
    bool ItemUnderPosition(std::uint32_t inPosition, std::int64_t& outRelative, std::uint32_t& outStart,
                           std::uint32_t& outEnd, std::string& outName) const;
    // Whether the playback position has moved onto another item (or off
    // every item) than the one whose start, end and name are shown.
    bool ItemUnderPositionChanged() const;
    void ApplyFieldMode();

    CXTextControl* mName = nullptr;
    CXTextControl* mSign = nullptr;
    CXToggleButton* mRegionToggle = nullptr;
    CXToggleButton* mCDTrackToggle = nullptr;
    CXMultiEditNumCntrl* mPosition = nullptr;
    CXMultiEditNumCntrl* mStart = nullptr;
    CXMultiEditNumCntrl* mEnd = nullptr;
    // The item whose start and end the fields show.
    struct ShownItem {
        bool found = false;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
    };
    ShownItem mShownItem;
};
