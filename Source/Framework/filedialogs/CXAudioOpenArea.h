#pragma once
// CXAudioOpenArea: the panel of the audio open and choose dialogs. For one
// selected audio file it shows the format, sample rate, length, channels,
// sample size and file size (the header is read only for that file) and
// enables pre-listen, which plays the file through the preview player; for
// several files it enables opening them at once without closing the dialog.
// Its option checkbox travels with each opened file. Every change of
// selection, and the start and end of the dialog, stop the preview.
// Qt-free: the dialogs show it.

#include <cstdint>
#include <functional>
#include <string>

#include "FileDialogArea.h"
#include "MacTypes.h"

class CAudioSamplePlayer;

class CXAudioOpenArea : public FileDialogArea {
public:
    // Control IDs (signature 'afFu').
    static constexpr std::int32_t kFormatText = 1000;
    static constexpr std::int32_t kSampleRateText = 1001;
    static constexpr std::int32_t kLengthText = 1002;
    static constexpr std::int32_t kChannelsText = 1003;
    static constexpr std::int32_t kSampleSizeText = 1004;
    static constexpr std::int32_t kFileSizeText = 1005;
    static constexpr std::int32_t kOptionCheckbox = 2000;
    static constexpr std::int32_t kPreListenButton = 3000;
    static constexpr std::int32_t kOpenNowButton = 3001;

    // Opens one file with the option; a non-zero status stops an open-now run.
    using OpenNow = std::function<OSStatus(const std::string& inPath, std::uint8_t inOption)>;

    // inPlayer (not owned) may be null: pre-listen then does nothing.
    CXAudioOpenArea(std::string inWindowName, CAudioSamplePlayer* inPlayer, std::uint8_t inOption, OpenNow inOpenNow);

    std::string GetInterfaceFile() const override { return "CXNavResources"; }
    std::string GetWindowName() const override { return mWindowName; }

    void Start(FileDialogHost& ioHost) override;
    void SelectionChanged(FileDialogHost& ioHost, const std::vector<std::string>& inPaths) override;
    void ControlChanged(FileDialogHost& ioHost, std::int32_t inID) override;
    void Finished() override;

    std::uint8_t GetOption() const { return mOption; }

    // Clears the information and disables the buttons; stops the preview.
    void DisableAllControls();
    // Shows one file's information; 'asrt' for a folder or a file that is
    // not a supported audio file, whose information stays cleared.
    OSStatus UpdateAudioFileInfo(const std::string& inPath);
    // Starts or stops playing the one selected file.
    OSStatus PreListen(FileDialogHost& ioHost, bool inPlay);

    // "1023 Bytes", "1 kBytes", "3.00 MBytes", "1.50 GBytes".
    static std::string FileSizeText(std::uint64_t inBytes);
    // "AIFF Audio File", "WAVE Audio File", "SoundDesigner II Audio File",
    // "Unknown format Audio File".
    static std::string FormatText(OSType inFileType);

private:
    OSStatus OpenSelectionNow(FileDialogHost& ioHost);

    std::string mWindowName;
    CAudioSamplePlayer* mPlayer;
    std::uint8_t mOption;
    OpenNow mOpenNow;
};
