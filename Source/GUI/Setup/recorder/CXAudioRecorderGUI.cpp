/*
 * Shows a recorder's file, format and times and passes the display's buttons on to it as commands.
 * FinishCreate looks up the controls, binding a manager fills them through DoUpdateFileInfo, and
 * after that ListenFromManager sends each recorder message to the update method for its part of
 * the display. The update methods read the recorder afresh and accept absent controls. They share
 * two values: the marker origin, from which the partial time counts, and the tick of the last
 * free-space query, which spaces out disk queries.
 */
#include "CXAudioRecorderGUI.h"

#include <cmath>
#include <limits>

#include <QWidget>

#include "CAudioMarker.h"
#include "CAudioRecorder.h"
#include "CTransportUser.h"
#include "CXButton.h"
#include "CXMultiEditNumCntrl.h"
#include "CXTextControl.h"
#include "CXToggleButton.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {

// Milliseconds of inFrames at inRate, truncated, kept inside the field's range.
std::int32_t Milliseconds(double inFrames, double inRate)
{
    // For example, 66150 frames at 44100 Hz give 1500 ms. The callers make sure that the rate is
    // above zero.
    const double ms = std::trunc(inFrames * 1000.0 / inRate);
    // Written as a negated test so that NaN, which fails every comparison, also ends up as 0.
    if (!(ms >= 0.0))
        return 0;
    // Converting a double beyond the range of int32 is undefined, so longer times stay at
    // 2147483647 ms, a little under 25 days.
    return ms >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(ms);
}

void SetField(CXMultiEditNumCntrl* inField, std::int32_t inValue)
{
    if (inField != nullptr)
        inField->SetValue(inValue, false);
}

} // namespace

CXAudioRecorderGUI::~CXAudioRecorderGUI() = default;

CAudioRecorder* CXAudioRecorderGUI::GetRecorder() const
{
    // The cast gives null both without a manager and with one that is not a recorder, so callers
    // test the result before using it.
    return dynamic_cast<CAudioRecorder*>(GetManager());
}

OSStatus CXAudioRecorderGUI::FinishCreate(QWidget* inRoot)
{
    if (inRoot == nullptr) {
        CXViewCreator::ReportFailure("CXAudioRecorderGUI::FinishCreate() FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    if (auto* onOff = CXViewCreator::FindOrCreate<CXToggleButton>(inRoot, kOnOffID); onOff != nullptr) {
        SetOnOffBtnGUI(onOff);
        onOff->AddListener(this);
    }
    mMonitor = CXViewCreator::FindOrCreate<CXToggleButton>(inRoot, kMonitorID);
    mNewFile = CXViewCreator::FindOrCreate<CXButton>(inRoot, kNewFileID);
    mStopToNextFile = CXViewCreator::FindOrCreate<CXButton>(inRoot, kStopToNextFileID);
    for (CXButton* button : {static_cast<CXButton*>(mMonitor), mNewFile, mStopToNextFile}) {
        if (button == nullptr)
            continue;
        button->AddListener(this);
        // A button without a value message gets its own control ID, which is what the cases of
        // ListenToMessageFromController expect. A message that was set earlier is kept.
        if (button->GetValueMessage() == 0) {
            ControlID id;
            button->GetHIViewID(id);
            button->SetValueMessage(id.id);
        }
    }
    mPath = CXViewCreator::FindOrCreate<CXTextControl>(inRoot, kPathID);
    if (mPath != nullptr) {
        ThemeTextInfo info;
        mPath->GetTextThemeInfo(&info);
        info.horizontalFlush = 0;
        info.verticalFlush = 0;
        info.truncationMaxLines = 2;
        mPath->SetTextThemeInfo(&info);
        mPath->SetTextColor(&kTextColor);
    }
    mFormat = CXViewCreator::FindOrCreate<CXTextControl>(inRoot, kFormatID);
    if (mFormat != nullptr) {
        ThemeTextInfo info;
        mFormat->GetTextThemeInfo(&info);
        info.horizontalFlush = 0;
        mFormat->SetTextThemeInfo(&info);
        mFormat->SetTextColor(&kTextColor);
    }
    CXMultiEditNumCntrl** fields[] = {&mTotalTime, &mPartialTime, &mDiskTime};
    const std::int32_t ids[] = {kTotalTimeID, kPartialTimeID, kDiskTimeID};
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        *fields[i] = CXViewCreator::FindOrCreate<CXMultiEditNumCntrl>(inRoot, ids[i]);
        if (*fields[i] != nullptr) {
            (*fields[i])->SetMaximum(std::numeric_limits<std::int32_t>::max());
            (*fields[i])->SetValue(1, false);
        }
    }
    return kStatusNoErr;
}

OSStatus CXAudioRecorderGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CAudioRecorder* recorder = GetRecorder();
    switch (inMessage) {
    case kNewFileID:
        if (recorder == nullptr)
            return kStatusNoErr;
        return recorder->DoNewFile(mNewFile != nullptr ? mNewFile->window() : nullptr);
    case kStopToNextFileID: {
        if (recorder == nullptr)
            return kStatusNoErr;
        // The stop goes out before the next-file command. Its status is dropped, so the caller
        // learns only how the next-file command went.
        recorder->DoCommand(GetViewID(), kTransportCmdStop, nullptr, 1, 1);
        const OSStatus status = recorder->DoCommand(GetViewID(), kCmdNextFile, nullptr, 1, 0);
        if (mStopToNextFile != nullptr) {
            QWidget* window = mStopToNextFile->window();
            window->raise();
            window->activateWindow();
        }
        return status;
    }
    case kMonitorID: {
        if (recorder == nullptr)
            return kStatusNoErr;
        // The parameter is reduced to 0 or 1, and a null one means off.
        std::int32_t on = inParam != nullptr && *static_cast<const std::int32_t*>(inParam) != 0 ? 1 : 0;
        return recorder->DoCommand(GetViewID(), kRecorderCmdSetMonitor, &on, 1, 0);
    }
    case kMsgOnOffButton:
        // The on/off toggle is shown only: the recorder stays on while its window is open.
        return kStatusNoErr;
    default:
        return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXAudioRecorderGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kTransportCmdStop:
        // With the origin back at 0, the partial time counts from the start of the file again
        // until another marker arrives.
        mMarkerOrigin = 0;
        CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
        break;
    case kMsgFileInfo:
        DoUpdateFileInfo();
        break;
    case kMsgFreeSpace:
        DoUpdateFreeHDSpace(false);
        break;
    case kMsgPartialTime:
        DoUpdatePartialRecTime();
        break;
    case kMsgTotalTime:
        if (inParam != nullptr)
            DoUpdateTotalRecTime(*static_cast<const std::uint32_t*>(inParam));
        break;
    case kRecorderCmdSetMonitor:
        if (inParam != nullptr && mMonitor != nullptr)
            mMonitor->SetValue(*static_cast<const std::int32_t*>(inParam) != 0 ? 1 : 0, false);
        CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
        break;
    case kCmdAddPositionMarker:
        // Only the origin moves here; the partial time field changes with the next kMsgPartialTime
        // or file update.
        if (inParam != nullptr)
            mMarkerOrigin = static_cast<const MarkerPositionParams*>(inParam)->position;
        break;
    default:
        CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
        break;
    }
}

OSStatus CXAudioRecorderGUI::SetManagerSelf()
{
    // Binding fills the whole display at once instead of waiting for the first message. If the
    // manager is not a recorder, the answer is kErrNilPointer.
    return DoUpdateFileInfo();
}

// Builds the line from left to right: format, channels, bits, rate. For example, format 2, one
// channel, mono ID 3, 24 bits and 48000.0 give "WAVE - Mono L - 24 Bits - 48000 Hz". The mono ID
// matters only for one channel and the float flag only for 32 bits.
std::string CXAudioRecorderGUI::FormatDescription(std::int16_t inFormatID, std::uint16_t inChannels,
                                                  std::int16_t inMonoID, std::uint16_t inBits, bool inFloats,
                                                  double inRate)
{
    std::string text;
    switch (inFormatID) {
    case 1:
        text = "AIFF - ";
        break;
    case 2:
        text = "WAVE - ";
        break;
    case 3:
        text = "SDII - ";
        break;
    default:
        text = "Unknown Format -";
        break;
    }
    if (inChannels == 1)
        text += inMonoID == 3 ? "Mono L - " : inMonoID == 4 ? "Mono R - " : "Mono - ";
    else if (inChannels == 2)
        text += "Stereo - ";
    else
        text += std::to_string(inChannels) + "channels - ";
    text += std::to_string(inBits) + (inBits == 32 && inFloats ? " Bits (float) - " : " Bits - ");
    // An infinite or NaN rate becomes 0 first, because casting it to an integer would be
    // undefined.
    const double rate = std::isfinite(inRate) ? std::trunc(inRate) : 0.0;
    text += std::to_string(static_cast<std::int64_t>(rate)) + " Hz";
    return text;
}

OSStatus CXAudioRecorderGUI::DoUpdateFileInfo()
{
    CAudioRecorder* recorder = GetRecorder();
    if (recorder == nullptr)
        return kErrNilPointer;
    if (mPath != nullptr)
        mPath->SetDescriptor(recorder->GetFullPathName().GetUTF8());
    if (mFormat != nullptr)
        mFormat->SetDescriptor(FormatDescription(recorder->GetAudioFormatID(), recorder->GetNumOfChannels(),
                                                 CAudioRecorder::GetNewRecStereoMonoID(),
                                                 recorder->GetNumOfBitsPerSample(), recorder->GetAre32BitsFloats() != 0,
                                                 recorder->GetSamplingFreq()));
    DoUpdateTotalRecTime(recorder->GetNumOfFrames());
    DoUpdatePartialRecTime();
    // Forced, because the remaining time depends on the rate, sample size and channel count as
    // well as on the free bytes, and a new file may change them.
    return DoUpdateFreeHDSpace(true);
}

OSStatus CXAudioRecorderGUI::DoUpdateTotalRecTime(std::uint32_t inFrames)
{
    CAudioRecorder* recorder = GetRecorder();
    if (recorder == nullptr)
        return kErrNilPointer;
    const double rate = recorder->GetSamplingFreq();
    // Without a positive rate there is nothing to divide by, so the field keeps its last value.
    if (rate > 0.0)
        SetField(mTotalTime, Milliseconds(inFrames, rate));
    return DoUpdateFreeHDSpace(false);
}

OSStatus CXAudioRecorderGUI::DoUpdatePartialRecTime()
{
    CAudioRecorder* recorder = GetRecorder();
    if (recorder == nullptr)
        return kErrNilPointer;
    const double rate = recorder->GetSamplingFreq();
    if (mPartialTime == nullptr || !(rate > 0.0))
        return kStatusNoErr;
    const std::uint32_t position = recorder->GetCurrentWritingPosition();
    // Both positions are unsigned, so a position behind the marker has to be caught before
    // subtracting: 100 - 200 would wrap to 4294967196 frames. Such a position shows 0.
    SetField(mPartialTime, position > mMarkerOrigin ? Milliseconds(position - mMarkerOrigin, rate) : 0);
    return kStatusNoErr;
}

OSStatus CXAudioRecorderGUI::DoUpdateFreeHDSpace(bool inForce)
{
    // A stored tick of 0 makes the test below skip the wait.
    if (inForce)
        mLastHDSpaceTick = 0;
    const std::uint32_t now = TickCount();
    // The unsigned difference stays right when the tick counter wraps: with 4294967290 stored and
    // 50 now, it is 56, still under 120, so no query is made.
    if (mLastHDSpaceTick != 0 && now - mLastHDSpaceTick < kHDSpacePollTicks)
        return kStatusNoErr;
    CAudioRecorder* recorder = GetRecorder();
    if (recorder == nullptr)
        return kErrNilPointer;
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
    const OSStatus status = recorder->GetCurrentHDFreeSpace(&freeBytes, &totalBytes);
    if (status == kStatusNoErr && mDiskTime != nullptr) {
        // Bytes and bytes per second take the place of frames and rate in Milliseconds. At 44100
        // Hz with 2 bytes and 2 channels the rate is 176400, so 1764000000 free bytes show as
        // 10000000 ms. A rate below one byte per second shows 0. After a failed query the old
        // value stays, and the next unforced query still has to wait.
        const double bytesPerSecond = static_cast<double>(recorder->GetSamplingFreq()) *
                                      recorder->GetNumOfBytesPerSample() * recorder->GetNumOfChannels();
        SetField(mDiskTime, bytesPerSecond >= 1.0 ? Milliseconds(static_cast<double>(freeBytes), bytesPerSecond) : 0);
    }
    // A zero tick would read as "never": the next call must wait too.
    mLastHDSpaceTick = now != 0 ? now : 1;
    return status;
}
