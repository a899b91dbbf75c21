#pragma once
// CAudioRecorder: records audio into a new recording file. It is a file
// player whose file is the recording, so a finished recording can be played,
// marked and measured at once. Its subclasses decide where the audio comes
// from (the live input, the master output) and hand it over on the audio
// thread through FillAudioBuffToWrite, which appends it to the file with the
// file's asynchronous writes. Record markers dropped while recording become
// generic markers when the recording ends; a stop is finished on the main
// thread's next tick.
//
// Mono/stereo formats for buffers of two or more channels: 1 all channels,
// 2 one channel (first + second) x 0.5, 3 the first, 4 the second. Formats 2
// to 4 make a mono recording file; the mix of format 2 is made in the
// recorder's own buffer, never in the buffers it is handed.
//
// FillAudioBuffToWrite never allocates, locks, throws or does I/O. A block the
// file cannot take whole is counted as lost and reported on the next tick; the
// file keeps what was written.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "CAudioFilePlayer.h"
#include "CAudioMasterOutTap.h"
#include "CAudioMarker.h"
#include "CXFileNavigationClient.h"
#include "CXString.h"

class CAudioFilePrms;

constexpr std::int32_t kRecorderCmdEndRecording = 196;
constexpr std::int32_t kRecorderCmdNewFile = 201;
constexpr std::int32_t kRecorderCmdNextFile = 202;
constexpr std::int32_t kRecorderCmdSetMonitor = 203;      // std::uint32_t*
constexpr std::int32_t kRecorderCmdSetMonoStereo = 206;   // std::uint32_t*
constexpr std::int32_t kRecorderCmdReleaseFile = 207;
constexpr std::int32_t kRecorderMsgFileInfo = 197;        // the recording file changed
constexpr std::int32_t kRecorderMsgRecording = 199;
constexpr std::int32_t kRecorderMsgWritingPosition = 200; // std::uint32_t*
constexpr OSStatus kStatusRecorderFileShared = -9370;
constexpr OSStatus kStatusNoRecordingFile = -10245;

class CAudioRecorder : public CAudioFilePlayer, public CAudioMasterOutTap, public CXFileNavigationClient {
public:
    // A record marker.
    struct Marker {
        std::int16_t id = 0;
        std::uint32_t position = 0;
        CXString name;
    };

    static constexpr OSType kRecorderIDCode = TypeCode("aRec");
    static constexpr float kRecorderProjectVersion = 1.1f;

    CAudioRecorder() = default;
    ~CAudioRecorder() override;

    // ---- Module settings of new recording files ------------------------------
    static std::int16_t GetNewRecAudioFileFormat();
    static void SetNewRecAudioFileFormat(std::int16_t inID);
    static std::int16_t GetNewRecSampleResolution();
    static void SetNewRecSampleResolution(std::int16_t inID);
    static std::int16_t GetNewRecStereoMonoID();
    static void SetNewRecStereoMonoID(std::int16_t inID);
    static std::uint8_t GetDitherApplyOnRecord();
    static void SetDitherApplyOnRecord(std::uint8_t inOn);

    OSStatus Initialize(std::uint32_t inSlots, std::uint32_t inBufferFrames, std::uint8_t inDisposeFirst) override;
    void Dispose() override;

    // ---- Audio thread --------------------------------------------------------
    OSStatus FillAudioBuffToWrite(float* const* inBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                  std::uint32_t* outWritten, float inSampleRate) override;
    bool IsMasterOutTapOn() const override { return IsAudioGeneratorOn(); }
    void RetainTap(void* inHolder) override { AddRef(inHolder); }
    void ReleaseTap(void* inHolder) override { Release(inHolder); }

    // ---- Settings and state --------------------------------------------------
    virtual bool IsAudioMonitorOn() const { return mMonitorOn.load() != 0; }
    virtual void SetAudioMonitorOn(std::uint8_t inOn) { mMonitorOn.store(inOn != 0 ? 1 : 0); }
    virtual std::int16_t GetAudioFormatID();
    virtual const char* GetMonoStereoCodeText(std::int32_t inCode) const;
    std::int32_t GetMonoStereoFormat() const { return mMonoStereo.load(); }
    virtual float GetRecSampleRate() const;
    virtual std::uint32_t GetCurrentWritingPosition();
    virtual std::uint32_t GetLastRecMarkerPosition() const { return mLastRecMarkerPosition; }
    virtual OSStatus GetNewAudioFileDefaults(CAudioFilePrms* outPrms, CXString* outName);
    // Stops the transport and asks for a new recording file through the
    // save dialog (a sheet of inWindow when given), offering a name that does
    // not exist yet in the current file's folder. The chosen file replaces
    // the recording file (DoSaveAs); -128 when cancelled.
    virtual OSStatus DoNewFile(void* inWindow);
    // Stops the transport and goes on in a fresh recording file under the
    // next free name of the recordings folder, without asking; a take the
    // current file holds stays on disk. Nothing changes while the file
    // holds no take.
    virtual OSStatus DoNextFile();
    // The save dialog's answer: the recording file is made at inURL.
    OSStatus DoSaveAs(const std::string& inURL, bool inReplacing) override;
    using CXFileNavigationClient::DoSaveAs;
    virtual OSStatus ReleaseAudioFile(std::uint8_t inFlag);
    virtual OSStatus DeleteAudioFile();
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    virtual OSStatus DoEndRecording();
    virtual OSStatus DoSetMonoStereoFormat(std::int32_t inCode);
    virtual OSStatus DoRecMrksToGenericMrkrs();
    virtual OSStatus DoAddRecMarker(MarkerPositionParams* ioParams);
    virtual OSStatus DoSetInputSampleRate(float) { return 0; }
    virtual OSStatus DoSetOutputSampleRate(float) { return 0; }
    const std::vector<Marker>& GetRecMarkers() const { return mRecMarkers; }
    bool IsEndOfRecordingPending() const { return mEndPending.load() != 0; }
    // Frames handed over while recording that the file could not take, and
    // the last failure of a write (0 when none); both cleared by a new
    // recording.
    std::uint64_t GetLostFrames() const { return mLostFrames.load(); }
    OSStatus GetLastWriteStatus() const { return mLastWriteStatus.load(); }
    // Where the last take whose file was deleted during the recording was
    // saved again (empty when none was).
    const std::string& GetRescuedTakePath() const { return mRescuedTakePath; }

    // ---- Transport and commands ----------------------------------------------
    using CAudioFilePlayer::DoStop;
    OSStatus DoStop(std::uint8_t inReturnToStart) override;
    OSStatus DoRec() override;
    void DoTimePoll(EventRecord* inEvent) override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;

protected:
    // 1 when the recording rate is the driver's input rate.
    void SetRecordsInput(std::uint8_t inFlag) { mRecordsInput = inFlag; }
    bool RecordsInput() const { return mRecordsInput != 0; }
    // Channels of new recording files for the current settings and format.
    std::uint16_t GetNewFileChannels() const;
    // Makes a fresh recording file in place of the current one, at inFile
    // when given, else under a new name in the recordings folder.
    OSStatus MakeRecordingFile(const FSRef* inFile = nullptr);
    // A fresh recording file made in place of the current one, under the
    // lock; the current one is deleted only when it holds no take, and
    // keeps the markers of its takes.
    OSStatus ReplaceRecordingFile(const FSRef* inFile = nullptr);
    // The markers recorded so far into the take's file (its application
    // chunk); a failure is logged, the audio stays.
    void SaveMarkersInto(CAudioFile& ioTake);

private:
    // Whether the recording file has lost its last name while the recorder
    // holds it open: the file, or its folder, was deleted. Its audio stays
    // readable through the open file until the recorder lets go of it.
    bool HasLostItsName() const;
    // Copies a take whose file has lost its name, from the open file, into a
    // new file (in its folder when that is still there, else the recordings
    // folder, else the temporary folder; nothing is overwritten), tells the
    // user where it is, and goes on in a fresh recording file.
    OSStatus RescueTakeWithoutName();

    static OSStatus NewFileCallback(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                                    std::int32_t* ioUnused);

    std::atomic<std::uint8_t> mMonitorOn{0};
    std::atomic<std::int32_t> mMonoStereo{1};
    std::atomic<std::uint8_t> mEndPending{0};
    std::vector<Marker> mRecMarkers;
    std::uint32_t mLastRecMarkerPosition = 0;
    std::uint8_t mRecordsInput = 1;
    CXString mName;
    std::vector<float> mMonoBuffer;        // the recorder's own channel for formats 2 to 4
    std::atomic<std::uint64_t> mLostFrames{0};
    std::atomic<OSStatus> mLastWriteStatus{0};
    std::uint64_t mReportedLost = 0;
    // The most frames the recording file's format holds, set when a recording
    // starts; the recording stops there instead of writing a file whose
    // header cannot count its samples.
    std::atomic<std::uint64_t> mMaxFrames{0xFFFFFFFFu};
    std::atomic<std::uint8_t> mFileFull{0};
    // The failure of a write that the disk refused (a full disk, a vanished
    // folder): the recording ends there on the next tick.
    std::atomic<OSStatus> mWriteFailure{0};
    // A full disk ended the take: told on the tick that has finished it.
    bool mDiskFullToTell = false;
    // The device the take came from went away, which ended it: told on the
    // tick that has finished it.
    bool mDeviceGoneToTell = false;
    bool mJoinedDrivers = false;
    std::string mRescuedTakePath;
    // A take ended because its device changed rate: the new rate and the
    // rate of the take's file, told to the user on the next tick (0: nothing
    // to tell). The file may be replaced by one at the new rate meanwhile.
    float mTakeEndedAtRate = 0.0f;
    float mTakeEndedFileRate = 0.0f;
};
