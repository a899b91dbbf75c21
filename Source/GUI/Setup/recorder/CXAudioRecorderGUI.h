#pragma once
// The recorder display: the path and format of the file being recorded, the
// total time recorded, the time since the last record marker and the
// recording time the disk still holds (all in milliseconds), the on/off and
// monitor toggles and the new-file and stop-to-next-file buttons. Bound to a
// recorder, it follows the recorder's messages: it has no tick of its own
// (the recorder reports 199 and 200 on its tick while it records). The free
// space is asked at most every two seconds unless forced.
// Main thread only.

#include <cstdint>
#include <string>

#include "CAudioGeneratorGUI.h"
#include "RGBColor.h"

class CAudioRecorder;
class CXButton;
class CXMultiEditNumCntrl;
class CXTextControl;
class CXToggleButton;
class QWidget;

class CXAudioRecorderGUI : public CAudioGeneratorGUI {
public:
    // Control IDs (and value messages) of the display's controls.
    enum : std::int32_t {
        kOnOffID = 9001,
        kTotalTimeID = 9004,
        kPartialTimeID = 9005,
        kDiskTimeID = 9006,
        kPathID = 9007,
        kFormatID = 9008,
        kNewFileID = 9012,
        kStopToNextFileID = 9013,
        kMonitorID = 9020,
    };
    // Recorder messages the display follows.
    enum : std::int32_t {
        kMsgFileInfo = 197,
        kMsgFreeSpace = 198,
        kMsgPartialTime = 199,
        kMsgTotalTime = 200,
        kCmdNextFile = 202,
    };
    // Ticks between two free-space queries.
    static constexpr std::uint32_t kHDSpacePollTicks = 120;
    static constexpr RGBColor kTextColor{65280, 65280, 65280};

    CXAudioRecorderGUI() = default;
    ~CXAudioRecorderGUI() override;

    // Finds and makes the controls below inRoot; absent ones stay null.
    virtual OSStatus FinishCreate(QWidget* inRoot);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    OSStatus DoUpdateFileInfo();
    OSStatus DoUpdateTotalRecTime(std::uint32_t inFrames);
    OSStatus DoUpdatePartialRecTime();
    OSStatus DoUpdateFreeHDSpace(bool inForce);

    // The format line, e.g. "AIFF - Stereo - 16 Bits - 44100 Hz".
    static std::string FormatDescription(std::int16_t inFormatID, std::uint16_t inChannels, std::int16_t inMonoID,
                                         std::uint16_t inBits, bool inFloats, double inRate);

    CAudioRecorder* GetRecorder() const;
    std::uint32_t GetMarkerOrigin() const { return mMarkerOrigin; }
    CXMultiEditNumCntrl* GetTotalTimeField() const { return mTotalTime; }
    CXMultiEditNumCntrl* GetPartialTimeField() const { return mPartialTime; }
    CXMultiEditNumCntrl* GetDiskTimeField() const { return mDiskTime; }
    CXTextControl* GetPathText() const { return mPath; }
    CXTextControl* GetFormatText() const { return mFormat; }
    CXButton* GetNewFileButton() const { return mNewFile; }
    CXButton* GetStopToNextFileButton() const { return mStopToNextFile; }
    CXToggleButton* GetMonitorButton() const { return mMonitor; }

protected:
    OSStatus SetManagerSelf() override;

private:
    CXMultiEditNumCntrl* mTotalTime = nullptr;
    CXMultiEditNumCntrl* mPartialTime = nullptr;
    CXMultiEditNumCntrl* mDiskTime = nullptr;
    CXTextControl* mPath = nullptr;
    CXTextControl* mFormat = nullptr;
    CXButton* mNewFile = nullptr;
    CXButton* mStopToNextFile = nullptr;
    CXToggleButton* mMonitor = nullptr;
    std::uint32_t mLastHDSpaceTick = 0;
    std::uint32_t mMarkerOrigin = 0;
};
