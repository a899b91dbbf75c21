#pragma once
// The editor preferences ('edpD', version 4.1, 1040 bytes): display modes,
// the playback marker's follow mode, trim offsets, waveform colours, dither,
// new recordings, file extensions and the PlayList's CD-track defaults. Any
// stored version loads; the fields an older layout lacked keep the running
// program's values.

#include "CAppPreference.h"

struct RGBColor;

class CVELMOEditorPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 1040;
    static constexpr float kVersion = 4.1f;
    // Application command that redraws every waveform in the default colours.
    static constexpr std::int32_t kCmdWaveformColorsChanged = 1303;
    // Commands of the panes: each stores one field.
    static constexpr std::int32_t kCmdFirst = 4021;
    static constexpr std::int32_t kCmdLast = 4054;
    // Fields of the record.
    static constexpr std::uint32_t kLevelMode = 0, kTimeMode = 2, kFollowMode = 4, kAutoZero = 6, kModKey = 7,
                                   kTrimBefore = 8, kTrimAfter = 12, kWaveformColor = 16, kSelectionColor = 22,
                                   kXAxisColor = 28, kBackColor = 34, kSelectionBackColor = 40, kCycle = 46,
                                   kSetCreator = 47, kClipboardMarkers = 48, kReturnToStart = 49,
                                   kTempSameResolution = 50, kTempResolution = 52, kDitherOnSave = 54,
                                   kNoDitherOn24Bit = 56, kDitherTempFiles = 58, kDitherCDImage = 60,
                                   kDitherRecord = 62, kRecFormat = 64, kRecResolution = 66, kRecStereoMono = 68,
                                   kRecAskPrms = 70, kAIFFExtension = 76, kWAVEExtension = 92, kSDIIExtension = 108,
                                   kUseDefaultPause = 124, kDefaultPause = 126, kEmphasisDefault = 128,
                                   kCopyProtDefault = 130;
    // kEmphasisDefault and kCopyProtDefault hold the pre-emphasis default
    // and whether copying new CD tracks is permitted, as the PlayList keeps
    // them (CPlayList::GetPLCDTrackCPDefaultValue).
    static constexpr std::uint32_t kExtensionSize = 16;
    // The default pause keeps its low 16 bits in its stored field and its
    // whole value here, in the record's reserved tail; a tail that does not
    // match the field (a record written before) is not used.
    static constexpr std::uint32_t kDefaultPauseWhole = 1032;

    CVELMOEditorPref();

    OSStatus CollectData() override;
    OSStatus BroadcastData() override;
    // The pane edits only the record: nothing to refresh before it is applied.
    OSStatus CollectDataToBroadcast() override { return 0; }
    OSStatus LoadDataFromFile(CXStream* inFile) override;

    // The display modes of new editor windows (16-bit fields).
    std::int16_t GetLevelDisplayMode() const { return static_cast<std::int16_t>(Get16(kLevelMode)); }
    std::int16_t GetTimeDisplayMode() const { return static_cast<std::int16_t>(Get16(kTimeMode)); }
    std::int16_t GetPlaybackMarkerMode() const { return static_cast<std::int16_t>(Get16(kFollowMode)); }
    // The default pause of new CD tracks in milliseconds.
    std::int32_t GetDefaultPause() const;
    RGBColor GetColor(std::uint32_t inOffset) const;
    void SetColor(std::uint32_t inOffset, const RGBColor& inColor);
    // A length-prefixed extension of at most 15 characters.
    std::string GetExtension(std::uint32_t inOffset) const;
    void SetExtension(std::uint32_t inOffset, ConstStringPtr inExtension);

protected:
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

private:
    void CollectReturnToStart();
    void CollectFilesAndRecordings();
    void CollectDefaultPause();
    void CollectExtensions();
    void CollectCDTrackFlags();
    void KeepRecordingFormatUsable();
    void KeepExtensionsUsable();
    void SetDefaultPause(std::int32_t inPause);
};
