#pragma once
// CXAudioPutArea: the panel of the audio save dialogs, where the user picks
// the file format, the sample format, the channels and the sample rate of
// the file to be written. It starts from a parameter record and the file
// type, gives the name in the name field the extension of the chosen format,
// keeps Sound Designer II away from floating-point samples, and on accept
// writes the choices back into the record (a name typed with the extension
// of another format chooses that format). Qt-free: the dialogs show it.

#include <cstdint>
#include <string>
#include <vector>

#include "FileDialogArea.h"
#include "MacTypes.h"

class CAudioFilePrms;

class CXAudioPutArea : public FileDialogArea {
public:
    // Control IDs (signature 'afFu').
    static constexpr std::int32_t kFormatPopup = 1000;
    static constexpr std::int32_t kSampleFormatPopup = 1001;
    static constexpr std::int32_t kChannelsPopup = 1002;
    static constexpr std::int32_t kSampleRateEdit = 1003;

    // Items of the format pop-up.
    static constexpr std::int32_t kFormatAIFF = 1;
    static constexpr std::int32_t kFormatSD2 = 2;
    static constexpr std::int32_t kFormatWAVE = 3;
    // Items of the sample format pop-up.
    static constexpr std::int32_t kSample8 = 1;
    static constexpr std::int32_t kSample16 = 2;
    static constexpr std::int32_t kSample24 = 3;
    static constexpr std::int32_t kSample32 = 4;
    static constexpr std::int32_t kSample32Float = 5;
    // Items of the channels pop-up: the files written are stereo or mono.
    static constexpr std::int32_t kChannelsStereo = 1;
    static constexpr std::int32_t kChannelsMono = 2;

    static constexpr std::int32_t kMinSampleRate = 8000;
    static constexpr std::int32_t kMaxSampleRate = 192000;

    // ioPrms (not owned) is read at the start and written on accept; the
    // extensions are those the name swap knows, indexed by format - 1.
    CXAudioPutArea(std::string inWindowName, CAudioFilePrms* ioPrms, OSType inFileType,
                   std::vector<std::string> inExtensions);

    std::string GetInterfaceFile() const override { return "CXNavResources"; }
    std::string GetWindowName() const override { return mWindowName; }

    void Start(FileDialogHost& ioHost) override;
    void ControlChanged(FileDialogHost& ioHost, std::int32_t inID) override;
    void Accepting(FileDialogHost& ioHost) override;

    // The format item a file name's extension names (".aif", ".aiff",
    // ".sd2", ".sd2f", ".wav", ".wave", in any case); 0 for another name.
    static std::int32_t FormatItemOfName(const std::string& inName);
    // The sample format item of a record (other sizes than 1, 3 and 4
    // bytes give 16-bit).
    static std::int32_t SampleFormatItemOf(const CAudioFilePrms& inPrms);
    // Sets the bits of a sample format item; the 32-bit items set the
    // floating-point flag, the others leave it; an unknown item changes
    // nothing.
    static void ApplySampleFormatItem(std::int32_t inItem, CAudioFilePrms& ioPrms);
    // The text with what the key filter refuses taken out.
    static std::string DigitsOf(std::string inText);
    // Whether the sample rate field takes the character: digits only.
    static bool KeyFilter(char inCharacter);
    // The sample rate text as hertz, limited to 8000 to 192000.
    static std::int32_t ReadSampleRate(const std::string& inText);

private:
    void SwapExtension(FileDialogHost& ioHost);
    void KeepSD2FromFloats();

    std::string mWindowName;
    CAudioFilePrms* mPrms;
    OSType mFileType;
    std::vector<std::string> mExtensions;
    // The rate text the start showed for the record: left as it is, the
    // record keeps its own rate when the program plays it, even one outside
    // the field's limits or with a fraction (a sound saved under another
    // rate would play at another speed).
    std::string mStartRateText;
};
