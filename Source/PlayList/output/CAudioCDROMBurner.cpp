/*
 * Burns a list of tracks from one image file to a blank audio CD, by polling the device. DoBurn
 * leads: it picks a device, reserves its media, waits for a blank disc and the user's Start, has
 * MakeLayout turn frame positions into sectors, and hands the layout to RunBurn, which watches the
 * device until it reports an end. The dialogs answer through DoCommand, whose flags mWaitEnded and
 * mLoopResult the waiting loops check. The EAN/UPC code, the CD-Text switch and the disc's CD-Text
 * record are file-level variables, so all burner objects share them.
 */
#include "CAudioCDROMBurner.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "CAppError.h"
#include "CBurnDialogs.h"
#include "CCDTextEncoder.h"
#include "CDCodeCheck.h"
#include "CDDPFileManager.h"
#include "CDDPImageWriter.h"
#include "DeveloperLog.h"
#include "FileSystem.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

std::string gEANCode;
std::uint8_t gBurnCDText = 1;
CDTextRecord gDiscCDText;

// A sector is 588 frames of 4 bytes, 2352 bytes; at 44100 frames a second, 75 sectors make one
// second and 150 make two.
constexpr std::uint32_t kFramesPerSector = 588;
constexpr std::uint32_t kBytesPerFrame = 4;

// The image file, read by position from the device's thread.
class FileImageSource : public CDBurnImageSource {
public:
    // A failed open leaves mFile negative, so callers must ask IsOpen before they use the source.
    // O_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
    explicit FileImageSource(const std::string& inPath) : mFile(::open(inPath.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileImageSource() override
    {
        if (mFile >= 0)
            ::close(mFile);
    }
    bool IsOpen() const { return mFile >= 0; }
    std::int64_t ReadAt(std::uint64_t inOffset, std::uint8_t* outBytes, std::size_t inCount) override
    {
        // pread may return fewer bytes than asked, so the loop goes on until the block is full.
        // End of file or an error ends it early, and the caller sees this only as a count smaller
        // than inCount.
        std::size_t done = 0;
        while (done < inCount) {
            const ssize_t got = ::pread(mFile, outBytes + done, inCount - done, static_cast<off_t>(inOffset + done));
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return static_cast<std::int64_t>(done);
    }
    std::uint64_t GetSize() const override
    {
        // This moves the descriptor's file position, which does not disturb ReadAt because pread
        // takes its own offset. A failed seek returns -1 and is reported as size 0.
        const off_t size = ::lseek(mFile, 0, SEEK_END);
        return size > 0 ? static_cast<std::uint64_t>(size) : 0;
    }

private:
    int mFile;
};

} // namespace

CAudioCDROMBurner::CAudioCDROMBurner()
{
    gDiscCDText.genreCode = CAudioCDTrackInfo::kDefaultGenreCode;
}

CAudioCDROMBurner::~CAudioCDROMBurner() = default;

void CAudioCDROMBurner::SetDialogs(CBurnDialogs* inDialogs)
{
    // The previous dialogs are detached first, so that they no longer send commands to this
    // burner; setting the same dialogs again skips this step.
    if (mDialogs != nullptr && mDialogs != inDialogs)
        mDialogs->SetBurner(nullptr);
    mDialogs = inDialogs;
    if (mDialogs != nullptr)
        mDialogs->SetBurner(this);
}

OSStatus CAudioCDROMBurner::DoCommand(std::int32_t inCommand, void* inParam)
{
    switch (inCommand) {
    case kBurnerCmdSetSpeed: {
        if (inParam == nullptr)
            return kStatusNilPointer;
        const std::int32_t speed = *static_cast<const std::int32_t*>(inParam);
        // The speed is stored unsigned, so a negative value would turn into a huge one.
        if (speed < 0)
            return kStatusBadArgument;
        mSpeed = static_cast<std::uint32_t>(speed);
        return kStatusNoErr;
    }
    case kBurnerCmdStart:
        mWaitEnded = true;
        return kStatusNoErr;
    case kBurnerCmdCancel:
        // Cancel sets both flags: mWaitEnded ends the wait for Start, and mLoopResult lets DoBurn
        // tell it from a real Start and also stops the disc wait and the burn loop.
        mLoopResult = kStatusUserCanceled;
        mWaitEnded = true;
        return kStatusNoErr;
    default:
        return kStatusBadArgument;
    }
}

OSStatus CAudioCDROMBurner::Initialize()
{
    mDevices = CDBurnerDeviceList::Scan();
    // The old index belongs to the list just replaced and might lie past the end of the new one.
    mCurrentDevice = 0;
    mStatus = kIdle;
    return kStatusNoErr;
}

// ---- Disc-level data --------------------------------------------------------------------------------------

std::string CAudioCDROMBurner::GetEAN_UPCCode()
{
    return gEANCode;
}

OSStatus CAudioCDROMBurner::SetEAN_UPCCode(const std::string& inCode, bool inCheck)
{
    // Anything past 13 characters is dropped before the check. An empty code skips the check and
    // clears the stored one; a refused code leaves the stored one as it was.
    const std::string code = inCode.substr(0, 13);
    if (!code.empty() && inCheck && !CheckEANCode(code, true))
        return kStatusAssertion;
    gEANCode = code;
    return kStatusNoErr;
}

bool CAudioCDROMBurner::CheckEANCode(const std::string& inCode, bool inAlert)
{
    // Looks only at length and digits: 12 digits (UPC) or 13 (EAN) pass. MakeLayout also puts the
    // code to CDCodeCheck::IsValidEAN before it enters the layout.
    const char* problem = nullptr;
    if (inCode.size() < 12)
        problem = "WARNING: this EAN/UPC code is too short. ";
    else if (inCode.size() > 13)
        problem = "WARNING: this EAN/UPC code is too long. ";
    else if (!std::all_of(inCode.begin(), inCode.end(), [](char c) { return c >= '0' && c <= '9'; }))
        problem = "WARNING: this is an invalid EAN/UPC code. You should enter only numerical digits.";
    if (problem != nullptr && inAlert) {
        const LStr255 text(problem);
        DoError(text.GetStringPtr(), kStatusNoErr, 0);
    }
    return problem == nullptr;
}

bool CAudioCDROMBurner::CheckISRCCode(const std::string& inCode, bool inAlert)
{
    // Length is tested first so that the user gets the more exact message; only a code of 12
    // characters reaches the format check.
    const char* problem = nullptr;
    if (inCode.size() < 12)
        problem = "WARNING: this ISRC code is too short. It should be 12 characters long.";
    else if (inCode.size() > 12)
        problem = "WARNING: this ISRC code is too long. It should be 12 characters long.";
    else if (!CDCodeCheck::IsValidISRC(inCode))
        problem = "WARNING: this is an invalid ISRC code. Please enter 2 letters for the country code, 3 letters or "
                  "digits for the owner code, 2 digits for the year of recording and 5 digits for the serial number.";
    if (problem != nullptr && inAlert) {
        const LStr255 text(problem);
        DoError(text.GetStringPtr(), kStatusNoErr, 0);
    }
    return problem == nullptr;
}

std::uint8_t CAudioCDROMBurner::GetBurnCDTextOnOff() { return gBurnCDText; }
void CAudioCDROMBurner::SetBurnCDTextOnOff(std::uint8_t inOn) { gBurnCDText = inOn; }
CDTextRecord* CAudioCDROMBurner::GetDiscCDTextRecord() { return &gDiscCDText; }

OSStatus CAudioCDROMBurner::DoEditDiscInfo()
{
    if (mDialogs == nullptr)
        return kStatusNilPointer;
    mDialogs->EditDiscInfo(this);
    return kStatusNoErr;
}

OSStatus CAudioCDROMBurner::SetDiscCDTextRecord(const CDTextRecord* inRecord)
{
    if (inRecord == nullptr)
        return kStatusBadArgument;
    gDiscCDText = *inRecord;
    return kStatusNoErr;
}

// Describes the disc as a track info without a file, with the EAN/UPC code in the place where a
// track has its ISRC. The caller owns the result and must Release it.
CAudioCDTrackInfo* CAudioCDROMBurner::NewDiscDescription()
{
    const LStr255 ean(gEANCode.c_str());
    const CDTextRecord& t = gDiscCDText;
    return new CAudioCDTrackInfo(nullptr, 0, 0, 0, ean.GetStringPtr(), 0, 0, &t.title, &t.performer, &t.songwriter,
                                 &t.composer, &t.arranger, &t.message, t.genreCode);
}

void CAudioCDROMBurner::Warn(std::string inText)
{
    Log_Message(-1, "%s", inText.c_str());
    mWarnings.push_back(std::move(inText));
}

// ---- Layout ---------------------------------------------------------------------------------------------------

OSStatus CAudioCDROMBurner::MakeLayout(const TPPArray<CAudioCDTrackInfo*>& inTracks, std::uint64_t inImageFrames,
                                       CDBurnLayout& outLayout)
{
    outLayout = CDBurnLayout{};
    const auto count = static_cast<std::size_t>(inTracks.GetCount());
    if (count == 0 || count > 99)
        return kStatusAssertion;
    // Rounds up, so a last partial sector still counts: 589 frames take 2 sectors.
    const std::uint64_t imageSectors = (inImageFrames + kFramesPerSector - 1) / kFramesPerSector;
    std::vector<std::uint64_t> froms(count), starts(count);
    for (std::size_t i = 0; i < count; ++i) {
        const CAudioCDTrackInfo* info = inTracks[static_cast<std::int32_t>(i + 1)];
        if (info == nullptr)
            return kStatusNilPointer;
        // A pause longer than the track's start is cut to it, which keeps the subtraction below
        // from passing zero.
        const std::uint64_t pause = std::min(info->GetPause(), info->GetStart());
        starts[i] = info->GetStart() / kFramesPerSector;
        froms[i] = (info->GetStart() - pause) / kFramesPerSector;
        if (i == 0 && starts[0] < CDBurnerDevice::kFirstPregapSectors)
            return kStatusGeneralFailure; // the image must hold the first 150 sectors of silence
        // A pause may not reach back before the previous track's start, and each track must start
        // inside the image.
        if ((i > 0 && froms[i] < starts[i - 1]) || starts[i] >= imageSectors)
            return kStatusGeneralFailure;
    }
    // A second pass is needed because a track ends where the next one's pause begins. With starts
    // at frames 88200 and 588000, a pause of 88200 before track 2 and 1176000 image frames, track
    // 1 runs from sector 150 for 700 sectors with index 1 at 0; track 2 runs from 850 for 1150
    // sectors with index 1 at 150.
    for (std::size_t i = 0; i < count; ++i) {
        const CAudioCDTrackInfo* info = inTracks[static_cast<std::int32_t>(i + 1)];
        CDBurnTrack track;
        // Before LBA 0 the drive writes its own 150 sectors of silence.
        track.firstSector = i == 0 ? CDBurnerDevice::kFirstPregapSectors : froms[i];
        const std::uint64_t end = i + 1 < count ? froms[i + 1] : imageSectors;
        track.sectors = static_cast<std::uint32_t>(end - track.firstSector);
        track.index01Sector = static_cast<std::uint32_t>(starts[i] - track.firstSector);
        // An invalid code is left out; the records below say so.
        if (const std::string isrc = info->GetISRC().GetUTF8(); CDCodeCheck::IsValidISRC(isrc))
            track.isrc = isrc;
        track.preEmphasis = info->GetPreEmphasis() != 0;
        track.copyPermitted = info->GetCopyPermitted() != 0;
        outLayout.tracks.push_back(track);
    }
    // Pads to 13 digits with leading zeros, so a 12-digit UPC gets one. The subtraction cannot
    // wrap because SetEAN_UPCCode stores at most 13 characters.
    if (!gEANCode.empty() && CDCodeCheck::IsValidEAN(gEANCode))
        outLayout.mcn = std::string(13 - gEANCode.size(), '0') + gEANCode;
    // The disc's records as a DDP image holds them: what they leave out or
    // change (an invalid code, a track shorter than 4 seconds, a CD-Text
    // text cut or with characters CD-Text lacks) is told once the disc is
    // burned.
    CDDPFileManager manager;
    CDDPImageWriter writer;
    CAudioCDTrackInfo* disc = NewDiscDescription();
    const OSStatus built = writer.BuildRecords(manager, *disc, inTracks, inImageFrames, gBurnCDText != 0);
    disc->Release(nullptr);
    // Failed records stop the burn only when CD-Text is on, since the encoder below reads them
    // from the manager; with CD-Text off, the layout stands without them.
    if (built == kStatusNoErr)
        for (const std::string& warning : writer.GetWarnings())
            Warn(warning);
    if (gBurnCDText != 0) {
        if (built != kStatusNoErr)
            return built;
        CCDTextEncoder encoder;
        if (const OSStatus encoded = encoder.Encode(manager.CDTextManager()); encoded != kStatusNoErr)
            return encoded;
        for (const auto& pack : encoder.Packs())
            outLayout.cdTextPacks.insert(outLayout.cdTextPacks.end(), pack.begin(), pack.end());
    }
    outLayout.speed = mSpeed;
    return kStatusNoErr;
}

// ---- Burning ---------------------------------------------------------------------------------------------------

void CAudioCDROMBurner::ShowFailure(OSStatus inStatus)
{
    // These outcomes get no alert here: a missing device and reserved media were already reported
    // where they were found, and a cancel is the user's own choice. mErrorText is filled by
    // RunBurn, so it is shown only for a failed burn.
    if (mDialogs == nullptr || inStatus == kStatusNoErr || inStatus == kStatusUserCanceled || inStatus == kStatusBurnMediaReserved ||
        inStatus == kStatusBurnNoDevice)
        return;
    if (inStatus == kStatusBurnFailed)
        mDialogs->Alert(mErrorText, inStatus);
    else
        mDialogs->Alert("ERROR: it was not possible to complete the Audio CDROM burning procedure.", inStatus);
}

OSStatus CAudioCDROMBurner::WaitForBlankDisc(CDBurnerDevice& ioDevice)
{
    // The media is checked before the dialogs are asked, so a blank disc already in the drive is
    // accepted at once. A written disc is ejected and the wait goes on; it ends only with a blank
    // disc or a cancel.
    mStatus = kWaitingForDisc;
    for (;;) {
        switch (ioDevice.GetMedia()) {
        case CDBurnerDevice::Media::kBlank:
            mStatus = kBlankDisc;
            return kStatusNoErr;
        case CDBurnerDevice::Media::kNotBlank:
            ioDevice.Eject();
            break;
        default:
            break;
        }
        if (mDialogs == nullptr || !mDialogs->Idle() || mLoopResult == kStatusUserCanceled)
            return kStatusUserCanceled;
    }
}

OSStatus CAudioCDROMBurner::RunBurn(CDBurnerDevice& ioDevice, const CDBurnLayout& inLayout,
                                    std::shared_ptr<CDBurnImageSource> inImage)
{
    mStatus = kBurning;
    mErrorText.clear();
    if (mDialogs != nullptr)
        mDialogs->SetTexts("Burning...", "");
    // StartBurn only sets the burn going; the loop below follows it through GetProgress. A refused
    // start leaves its reason in the progress record.
    if (!ioDevice.StartBurn(inLayout, std::move(inImage))) {
        mStatus = kFailed;
        mErrorText = ioDevice.GetProgress().error;
        return kStatusBurnFailed;
    }
    bool cancelled = false;
    for (;;) {
        const CDBurnerDevice::Progress progress = ioDevice.GetProgress();
        switch (progress.state) {
        case CDBurnerDevice::State::kDone:
            mStatus = kDone;
            return kStatusNoErr;
        case CDBurnerDevice::State::kFailed:
            mStatus = kFailed;
            mErrorText = progress.error;
            return kStatusBurnFailed;
        case CDBurnerDevice::State::kCancelled:
            mStatus = kFailed;
            if (mDialogs != nullptr)
                mDialogs->Alert("Audio CDROM burning procedure aborted.", kStatusUserCanceled);
            return kStatusUserCanceled;
        case CDBurnerDevice::State::kWriting:
            if (mDialogs != nullptr) {
                mDialogs->SetTexts("Burning...", "Writing track " + std::to_string(progress.track) + "...");
                mDialogs->SetProgress(progress.fraction);
            }
            break;
        case CDBurnerDevice::State::kClosing:
            if (mDialogs != nullptr)
                mDialogs->SetTexts("Burning...", "Closing...");
            break;
        default:
            break;
        }
        // Cancel is sent once, and the loop then keeps polling until the device reports a final
        // state, because the drive may still be at work. If it finishes first, the result is still
        // success.
        if (!cancelled && (mDialogs == nullptr || !mDialogs->Idle() || mLoopResult == kStatusUserCanceled)) {
            cancelled = true;
            ioDevice.Cancel();
        }
    }
}

OSStatus CAudioCDROMBurner::CheckForDevices()
{
    // A drive plugged in after the start is found at the next burn.
    if (!HasBeenInitialized() || mDevices.empty())
        Initialize();
    if (!mDevices.empty())
        return kStatusNoErr;
    if (mDialogs != nullptr) {
        const std::string missing = CDBurnerDeviceList::WhatIsMissing();
        mDialogs->Alert(!missing.empty() ? missing
                                         : "Sorry, the application was unable to find devices to burn Audio CDROMs "
                                           "on this configuration.",
                        kStatusBurnNoDevice);
    }
    return kStatusBurnNoDevice;
}

OSStatus CAudioCDROMBurner::DoBurn(const TPPArray<CAudioCDTrackInfo*>& inTracks)
{
    if (inTracks.GetCount() == 0)
        return kStatusNilPointer;
    // Clears what an earlier run left, since an old cancel would end this burn at its first wait.
    mLoopResult = kStatusNoErr;
    mWaitEnded = false;
    if (const OSStatus status = CheckForDevices(); status != kStatusNoErr)
        return status;
    if (mDevices.size() > 1 && mDialogs != nullptr) {
        std::vector<std::string> names;
        for (const auto& device : mDevices)
            names.push_back(device->GetName());
        const int chosen = mDialogs->ChooseDevice(names, mCurrentDevice);
        // A negative or out-of-range answer counts as a cancel. The choice is kept in
        // mCurrentDevice and offered as the current one at the next burn.
        if (chosen < 0 || chosen >= static_cast<int>(mDevices.size()))
            return kStatusUserCanceled;
        mCurrentDevice = chosen;
    } else {
        mCurrentDevice = 0;
    }
    CDBurnerDevice& device = *mDevices[static_cast<std::size_t>(mCurrentDevice)];
    // The list counts from 1. All tracks are read from the first track's file, so their positions
    // must refer to that one image.
    const FSRef image = inTracks[1]->GetFile();
    auto source = std::make_shared<FileImageSource>(image.path);
    if (!source->IsOpen())
        return kStatusNilPointer;
    OSStatus status = kStatusNoErr;
    // From here on the media is held, so later failures must leave through the end of the do
    // block, not by a direct return.
    if (!device.AcquireMedia()) {
        if (mDialogs != nullptr)
            mDialogs->Alert("Sorry, the media in the selected device is reserved for use by another application.",
                            kStatusBurnMediaReserved);
        return kStatusBurnMediaReserved;
    }
    if (mDialogs != nullptr) {
        mDialogs->Show(device.GetName());
        mDialogs->SetTexts("Please insert a blank disc.", "Waiting...");
    }
    // The block runs once; a break jumps to the eject, release and hide steps, which follow every
    // outcome.
    do {
        status = WaitForBlankDisc(device);
        if (status != kStatusNoErr)
            break;
        if (mDialogs != nullptr) {
            mDialogs->SetTexts("Please set the burning speed and click on Start", "Ready.");
            // Both are reset before the speeds are offered, so that neither an old speed nor an
            // old Start counts for this disc.
            mSpeed = 0;
            mWaitEnded = false;
            mDialogs->OfferSpeeds(device.GetBurnSpeeds());
            // Runs until Start or Cancel arrives through DoCommand; a false Idle is turned into a
            // Cancel. As Cancel ends the wait too, mLoopResult must be checked afterwards.
            while (!mWaitEnded && mLoopResult != kStatusUserCanceled)
                if (!mDialogs->Idle())
                    DoCommand(kBurnerCmdCancel, nullptr);
            if (mLoopResult == kStatusUserCanceled) {
                status = kStatusUserCanceled;
                break;
            }
        }
        CDBurnLayout layout;
        // The whole file counts as audio from its first byte: 705600 bytes give 176400 frames, or
        // 300 sectors. The layout is made only now because it takes over mSpeed, which the user
        // has just set.
        const std::uint64_t frames = source->GetSize() / kBytesPerFrame;
        status = MakeLayout(inTracks, frames, layout);
        if (status != kStatusNoErr)
            break;
        // Removes what the drive cannot write, so that the burn goes on without it instead of
        // being refused. The disc's catalogue number goes together with the track codes.
        if (!device.CanWriteISRC()) {
            layout.mcn.clear();
            for (CDBurnTrack& track : layout.tracks)
                track.isrc.clear();
        }
        if (!device.CanWriteCDText())
            layout.cdTextPacks.clear();
        status = RunBurn(device, layout, source);
        if (status == kStatusNoErr && mDialogs != nullptr)
            mDialogs->SetProgress(0.0f);
    } while (false);
    // The disc is ejected while the media is still reserved, then the reservation is given back.
    // The window is hidden before ShowFailure puts up its alert.
    device.Eject();
    device.ReleaseMedia();
    if (mDialogs != nullptr)
        mDialogs->Hide();
    ShowFailure(status == kStatusUserCanceled && mStatus == kFailed ? kStatusUserCanceled : status);
    return status;
}
