/*
 * Fills the information panel of an open dialog, plays the selected file and opens files while the
 * dialog stays up. Each change of selection first resets the panel through DisableAllControls,
 * then shows one file's data or the state for several files. The buttons act on the selection the
 * host reports at the moment of the click, not on a stored path. The option starts from the
 * constructor's value, follows the checkbox and is passed with each file opened from here.
 */
#include "CXAudioOpenArea.h"

#include <cmath>

#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CAudioSamplePlayer.h"
#include "CXString.h"
#include "FSRef.h"
#include "FileSystem.h"
#include "LException.h"
#include "RoundedNumbers.h"
#include "StatusCodes.h"

namespace {

constexpr const char* kCleared = "--";

// The empty path is refused before the file system is asked.
bool IsFile(const std::string& inPath)
{
    return !inPath.empty() && FileSystem::Exists(inPath) && !FileSystem::IsFolder(inPath);
}

} // namespace

CXAudioOpenArea::CXAudioOpenArea(std::string inWindowName, CAudioSamplePlayer* inPlayer, std::uint8_t inOption,
                                 OpenNow inOpenNow)
    : mWindowName(std::move(inWindowName)), mPlayer(inPlayer), mOption(inOption), mOpenNow(std::move(inOpenNow))
{
    // The loop relies on the text IDs running without a gap from kFormatText to kFileSizeText,
    // 1000 to 1005; DisableAllControls clears them the same way.
    for (std::int32_t id = kFormatText; id <= kFileSizeText; ++id)
        AddControl(id, FileDialogAreaControl::Kind::kText, 0, kCleared);
    // The checkbox shows any non-zero option as 1, while mOption keeps the value passed in until
    // the user clicks the box.
    AddControl(kOptionCheckbox, FileDialogAreaControl::Kind::kCheckbox, inOption != 0 ? 1 : 0);
    AddControl(kPreListenButton, FileDialogAreaControl::Kind::kButton);
    AddControl(kOpenNowButton, FileDialogAreaControl::Kind::kButton);
}

void CXAudioOpenArea::Start(FileDialogHost&)
{
    SetValue(kOptionCheckbox, mOption != 0 ? 1 : 0);
    DisableAllControls();
}

// Leaves the checkbox value and mOption alone, so the option survives a change of selection.
void CXAudioOpenArea::DisableAllControls()
{
    if (mPlayer != nullptr && mPlayer->IsPlaying())
        mPlayer->DoStopPlay();
    SetEnabled(kOptionCheckbox, false);
    SetEnabled(kPreListenButton, false);
    SetEnabled(kOpenNowButton, false);
    for (std::int32_t id = kFormatText; id <= kFileSizeText; ++id)
        SetText(id, kCleared);
}

void CXAudioOpenArea::SelectionChanged(FileDialogHost&, const std::vector<std::string>& inPaths)
{
    // Resetting first means that a file refused below simply leaves the panel cleared; the status
    // of UpdateAudioFileInfo is not needed here.
    DisableAllControls();
    if (inPaths.size() == 1) {
        UpdateAudioFileInfo(inPaths.front());
    } else if (inPaths.size() > 1) {
        // Pre-listen stays disabled, since PreListen plays only a single selected file.
        SetText(kFormatText, "Multiple Selections");
        SetEnabled(kOptionCheckbox, true);
        SetEnabled(kOpenNowButton, true);
    }
}

OSStatus CXAudioOpenArea::UpdateAudioFileInfo(const std::string& inPath)
{
    FSRef file;
    file.path = inPath;
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (!IsFile(inPath) || factory == nullptr || !CAudioFileFactory::IsAudioFileFormatSupported(&file))
        return kErrAssertion;
    CAudioFilePrms prms;
    OSStatus status = kStatusNoErr;
    try {
        status = factory->GetAudioFileInfo(&file, &prms);
    } catch (const LException& inError) {
        status = inError.GetErrorCode();
    }
    // The size is looked up before any text is set, so a failure in either query never leaves the
    // panel half filled.
    FileSystem::CatalogInfo info;
    if (status == kStatusNoErr)
        status = FileSystem::GetCatalogInfo(inPath, info);
    if (status != kStatusNoErr)
        return status;

    SetText(kFormatText, FormatText(prms.GetAudioFileType()));
    // A rate below 1 gives length 0 instead of a division by zero or a huge value. For example,
    // 66150 frames at 44100 give 1500 milliseconds.
    const double rate = prms.GetSamplingFreq();
    SetText(kSampleRateText, FormatSampleRate(rate));
    // To the nearest millisecond, as the editor's file line and the file
    // information sheet show the same file.
    const std::int64_t milliseconds =
        rate >= 1.0 ? std::llround(static_cast<double>(prms.GetNumOfFrames()) * 1000.0 / rate) : 0;
    CXString length;
    length.AssignTime(static_cast<long>(milliseconds));
    SetText(kLengthText, length.GetUTF8());
    SetText(kChannelsText, std::to_string(prms.GetNumOfChannels()));
    // The float flag counts only at 32 bits: a 24-bit file with the flag set still reads "24 Bits
    // - Integers".
    const bool floats = prms.GetBitPerSample() == 32 && prms.GetAre32BitsFloats() != 0;
    SetText(kSampleSizeText, std::to_string(prms.GetBitPerSample()) + " Bits - " + (floats ? "Floats" : "Integers"));
    SetText(kFileSizeText, FileSizeText(static_cast<std::uint64_t>(info.dataLogicalSize)));
    SetEnabled(kPreListenButton, true);
    SetEnabled(kOptionCheckbox, true);
    SetEnabled(kOpenNowButton, true);
    return kStatusNoErr;
}

void CXAudioOpenArea::ControlChanged(FileDialogHost& ioHost, std::int32_t inID)
{
    switch (inID) {
    case kPreListenButton:
        // The one button toggles: it asks for a stop while the player runs, else for a start. With
        // no player it asks for a start, which PreListen answers with kStatusNilPointer.
        PreListen(ioHost, mPlayer == nullptr || !mPlayer->IsPlaying());
        break;
    case kOpenNowButton:
        OpenSelectionNow(ioHost);
        break;
    case kOptionCheckbox:
        mOption = ValueOf(kOptionCheckbox) != 0 ? 1 : 0;
        break;
    default:
        break;
    }
}

void CXAudioOpenArea::Finished()
{
    if (mPlayer != nullptr && mPlayer->IsPlaying())
        mPlayer->DoStopPlay();
}

OSStatus CXAudioOpenArea::PreListen(FileDialogHost& ioHost, bool inPlay)
{
    if (mPlayer == nullptr)
        return kStatusNilPointer;
    // The selection is checked before a stop as well as a start; no file, several files or a
    // folder answer kStatusNoErr and do nothing.
    const std::vector<std::string> selection = ioHost.GetSelection();
    if (selection.size() != 1 || !IsFile(selection.front()))
        return kStatusNoErr;
    if (!inPlay)
        return mPlayer->DoStopPlay();
    FSRef file;
    file.path = selection.front();
    return mPlayer->DoStartPlay(&file);
}

OSStatus CXAudioOpenArea::OpenSelectionNow(FileDialogHost& ioHost)
{
    if (!mOpenNow)
        return kStatusNilPointer;
    OSStatus status = kStatusNoErr;
    // Folders and missing files in the selection are skipped without an error; the first failing
    // open ends the loop.
    for (const std::string& path : ioHost.GetSelection()) {
        if (!IsFile(path))
            continue;
        status = mOpenNow(path, mOption);
        if (status != kStatusNoErr)
            break;
    }
    // Reached after a failed open too, because the loop breaks instead of returning.
    ioHost.BringToFront();
    return status;
}

// Kilobytes are cut by integer division, so 2047 bytes give "1 kBytes"; the larger units keep two
// decimals, so 1572864 bytes give "1.50 MBytes".
std::string CXAudioOpenArea::FileSizeText(std::uint64_t inBytes)
{
    constexpr std::uint64_t kKilo = 1024;
    constexpr std::uint64_t kMega = 1048576;
    constexpr std::uint64_t kGiga = 1073741824;
    if (inBytes < kKilo)
        return std::to_string(inBytes) + " Bytes";
    if (inBytes < kMega)
        return std::to_string(inBytes / kKilo) + " kBytes";
    if (inBytes < kGiga)
        return FormatFixed(static_cast<double>(inBytes) / static_cast<double>(kMega), 2) + " MBytes";
    return FormatFixed(static_cast<double>(inBytes) / static_cast<double>(kGiga), 2) + " GBytes";
}

std::string CXAudioOpenArea::FormatText(OSType inFileType)
{
    if (inFileType == TypeCode("AIFF"))
        return "AIFF Audio File";
    if (inFileType == TypeCode("WAVE"))
        return "WAVE Audio File";
    if (inFileType == TypeCode("Sd2f"))
        return "SoundDesigner II Audio File";
    return "Unknown format Audio File";
}
