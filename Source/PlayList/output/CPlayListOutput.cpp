// What leaves the PlayList: its CD image, the layout of its CD tracks on that
// image, the DDP 2.00 image, the track listing and the burnt CD.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "CAudioCDROMBurner.h"
#include "CDDPImageWriter.h"
#include "CFile.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CXDataUtilities.h"
#include "CXStream.h"
#include "FileSystem.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

constexpr std::uint32_t kCDRate = 44100;
constexpr std::uint32_t kImageBlock = 8192;
constexpr std::uint32_t kFramesPerSector = 588;

OSStatus WriteAll(CXStream& ioStream, const void* inBytes, std::int64_t inCount)
{
    std::int64_t count = inCount;
    const OSStatus status = ioStream.PutBytes(inBytes, count);
    return status != kStatusNoErr ? status : (count == inCount ? kStatusNoErr : kStatusGeneralFailure);
}

OSStatus OpenNewFile(const std::string& inPath, std::unique_ptr<CFile>& outFile)
{
    if (!FileSystem::Exists(inPath))
        if (const OSStatus status = FileSystem::CreateFile(inPath, nullptr, false); status != kStatusNoErr)
            return status;
    outFile = std::make_unique<CFile>(FSRef{inPath});
    OSStatus status = outFile->OpenDataFork(3);
    if (status == kStatusNoErr)
        status = outFile->SetLength(0);
    return status;
}

// "%02ld:%02ld:%02ld:%03ld" of a millisecond count; hours are not wrapped.
std::string Clock(std::uint64_t inMilliseconds)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02lu:%02lu:%02lu:%03lu", static_cast<unsigned long>(inMilliseconds / 3600000),
                  static_cast<unsigned long>(inMilliseconds / 60000 % 60),
                  static_cast<unsigned long>(inMilliseconds / 1000 % 60),
                  static_cast<unsigned long>(inMilliseconds % 1000));
    return text;
}

// A text in Mac Roman, at most 255 characters.
std::string MacRoman(const CXString& inText)
{
    const LStr255 text = inText.ToStr255();
    return std::string(reinterpret_cast<const char*>(text.GetStringPtr()) + 1, text.GetStringPtr()[0]);
}

} // namespace

OSStatus CPlayList::RenderCDImage(CXStream* ioStream, std::uint32_t inLeadFrames, std::uint64_t* outFrames)
{
    if (outFrames != nullptr)
        *outFrames = 0;
    if (ioStream == nullptr)
        return kStatusNilPointer;
    if (static_cast<std::uint32_t>(GetCurrentSampleRate()) != kCDRate)
        return kStatusUnsupported;
    // The audio thread leaves the regions alone while the image is made.
    StLockableLocker locker(*this);
    const float rate = GetCurrentSampleRate();
    std::vector<float> left(kImageBlock), right(kImageBlock);
    std::vector<char> bytes(static_cast<std::size_t>(kImageBlock) * 4);
    std::uint64_t written = 0;
    const std::uint64_t total = static_cast<std::uint64_t>(inLeadFrames) + GetTotalLength();
    for (std::uint64_t frame = 0; frame < total;) {
        const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(kImageBlock, total - frame));
        std::fill(left.begin(), left.begin() + frames, 0.0f);
        std::fill(right.begin(), right.begin() + frames, 0.0f);
        float* block[2] = {left.data(), right.data()};
        const std::int64_t timeline = static_cast<std::int64_t>(frame) - inLeadFrames;
        for (CPlayListRegionPrms* prms : mRegions) {
            const std::int64_t relative = timeline - prms->GetTrackOffset();
            if (relative >= static_cast<std::int64_t>(prms->GetTrackLength()) || relative + frames <= 0)
                continue;
            std::uint32_t produced = 0;
            prms->GetPlayListRegionRef()->FillAudioBuffers(static_cast<std::int32_t>(relative), block, 2, frames,
                                                           &produced, 1, rate, 0);
        }
        CXDataUtilities::FloatToInt16Interleaved2(left.data(), right.data(), frames, bytes.data(),
                                                  CXDataUtilities::kLittleEndian);
        if (const OSStatus status = WriteAll(*ioStream, bytes.data(), static_cast<std::int64_t>(frames) * 4);
            status != kStatusNoErr)
            return status;
        frame += frames;
        written += frames;
    }
    if (outFrames != nullptr)
        *outFrames = written;
    return kStatusNoErr;
}

OSStatus CPlayList::GetCDImageLayout(const FSRef* inImage, std::uint32_t inLeadFrames, CAudioCDTrackInfo** outDisc,
                                     TPPArray<CAudioCDTrackInfo*>* ioTracks) const
{
    if (ioTracks == nullptr)
        return kStatusNilPointer;
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(ioTracks);
    for (std::size_t i = 0; i < mCDTracks.size(); ++i) {
        const CPlayListCDTrackPrms* track = mCDTracks[i];
        const std::uint64_t start = static_cast<std::uint64_t>(inLeadFrames) + track->GetCDTrackStart();
        const std::uint64_t pause = i == 0 ? inLeadFrames : track->GetCDTrackPause();
        const LStr255 isrc(track->GetCDTrackISRCCode().c_str());
        const CDTextRecord texts = track->GetCDTextRecord();
        ioTracks->AddItem(new CAudioCDTrackInfo(
            inImage, pause, start, static_cast<std::uint64_t>(inLeadFrames) + track->GetCDTrackTo(),
            isrc.GetStringPtr(), track->HasCDTrackEmphasis(),
            static_cast<std::uint8_t>(track->IsCDTrackCopyProtected() != 0 ? 0 : 1), &texts.title, &texts.performer,
            &texts.songwriter, &texts.composer, &texts.arranger, &texts.message, texts.genreCode));
    }
    if (outDisc != nullptr)
        *outDisc = CAudioCDROMBurner::NewDiscDescription();
    return kStatusNoErr;
}

OSStatus CPlayList::DoExportAsDDP(const std::string& inFolder, std::vector<std::string>* outWarnings)
{
    if (mCDTracks.empty())
        return kStatusAssertion;
    if (const OSStatus status = FileSystem::CreateFolders(inFolder); status != kStatusNoErr)
        return status;
    const std::string imagePath = (std::filesystem::path(inFolder) / ".velmora-image.tmp").string();
    std::unique_ptr<CFile> image;
    OSStatus status = OpenNewFile(imagePath, image);
    std::uint64_t frames = 0;
    if (status == kStatusNoErr)
        status = RenderCDImage(image.get(), mFirstTrackPause, &frames);
    if (status == kStatusNoErr) {
        TPPArray<CAudioCDTrackInfo*> tracks;
        CAudioCDTrackInfo* disc = nullptr;
        status = GetCDImageLayout(nullptr, mFirstTrackPause, &disc, &tracks);
        if (status == kStatusNoErr) {
            image->SetMarker(0, 0);
            CDDPImageWriter writer;
            status = writer.WriteImage(inFolder, image.get(), *disc, tracks, frames,
                                       CAudioCDROMBurner::GetBurnCDTextOnOff() != 0);
            if (outWarnings != nullptr)
                *outWarnings = writer.GetWarnings();
        }
        if (disc != nullptr)
            disc->Release(nullptr);
        CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    }
    if (image)
        image->CloseDataFork();
    FileSystem::Delete(imagePath);
    return status;
}

OSStatus CPlayList::DoBurnAudioCDROM(const std::string& inImagePath)
{
    if (mBurner == nullptr)
        return kStatusNilPointer;
    if (mCDTracks.empty())
        return kStatusAssertion;
    // Track 1's index 01 never before 00:02:00: a shorter first pause is lengthened.
    const std::uint32_t lead = std::max<std::uint32_t>(mFirstTrackPause, 150 * kFramesPerSector);
    mBurner->ClearWarnings();
    if (lead != mFirstTrackPause)
        mBurner->Warn("WARNING: The first track's pause is shorter than 2 seconds: it was lengthened to 2 seconds.");
    std::unique_ptr<CFile> image;
    OSStatus status = OpenNewFile(inImagePath, image);
    std::uint64_t frames = 0;
    if (status == kStatusNoErr)
        status = RenderCDImage(image.get(), lead, &frames);
    if (status == kStatusNoErr) {
        // The image ends on a whole sector: the last frames are never cut.
        const std::uint64_t padded = (frames + kFramesPerSector - 1) / kFramesPerSector * kFramesPerSector;
        static const char kZeros[kFramesPerSector * 4] = {};
        if (padded > frames)
            status = WriteAll(*image, kZeros, static_cast<std::int64_t>(padded - frames) * 4);
    }
    if (image)
        image->CloseDataFork();
    if (status != kStatusNoErr)
        return status;
    TPPArray<CAudioCDTrackInfo*> tracks;
    const FSRef file{inImagePath};
    status = GetCDImageLayout(&file, lead, nullptr, &tracks);
    if (status == kStatusNoErr)
        status = mBurner->DoBurn(tracks);
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    return status;
}

OSStatus CPlayList::PrintOnTextFile(CXStream* inFile, const CXString& inFileName)
{
    if (inFile == nullptr)
        return kStatusNilPointer;
    const auto rate = static_cast<std::uint64_t>(GetCurrentSampleRate());
    std::string text = "Velmora PlayList\n\n";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    text += "Title:            \t" + MacRoman(inFileName) + "\n";
    text += "Date (YY-MM-DAY): \t" + std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) +
            "-" + std::to_string(local.tm_mday) + "\n";
    text += "Time:             \t" + std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) + "\n\n\n";
    text += "CD-Tracks:        \n";
    text += "ID \tPause       \tStart       \tLength      \tCP\tPE\tISRC        \tTitle       \tComments\n";
    const auto time = [&](std::uint64_t inFrames) { return Clock(inFrames * 1000 / rate); };
    const auto index = [](std::size_t inPlace) {
        char number[24];
        std::snprintf(number, sizeof number, "%03zu", inPlace);
        return std::string(number);
    };
    const auto write = [&]() {
        const OSStatus status = WriteAll(*inFile, text.data(), static_cast<std::int64_t>(text.size()));
        text.clear();
        return status;
    };
    if (rate == 0) {
        write();
        return kStatusAssertion;
    }
    for (std::size_t i = 0; i < mCDTracks.size(); ++i) {
        const CPlayListCDTrackPrms* track = mCDTracks[i];
        const std::string isrc = track->GetCDTrackISRCCode().empty() ? std::string(12, ' ') : track->GetCDTrackISRCCode();
        text += index(i + 1) + "\t" + time(track->GetCDTrackPause()) + "\t" + time(track->GetCDTrackStart()) + "\t" +
                time(track->GetCDTrackLength()) + "\t" + (track->IsCDTrackCopyProtected() != 0 ? "Y" : "N") + "\t" +
                (track->HasCDTrackEmphasis() != 0 ? "Y" : "N") + "\t" + isrc + "\t" +
                MacRoman(track->GetCDTrackTitle()) + "\t";
        if (!track->GetCDTrackComment().IsEmpty())
            text += MacRoman(track->GetCDTrackComment());
        text += "\n";
    }
    text += "\n\n\nRegion List:      \n";
    text += "ID \tStart       \tLength      \tGain\tFadeIn      \tFadeOut     \tTitle       \tComments\n";
    for (std::size_t i = 0; i < mRegions.size(); ++i) {
        const CPlayListRegion* region = mRegions[i]->GetPlayListRegionRef();
        if (region == nullptr) {
            write();
            return kStatusNilPointer;
        }
        const float gain = region->GetPlayListItemGain();
        char decibels[32];
        std::snprintf(decibels, sizeof decibels, "%0.2lf", gain > 0.0f ? 20.0 * std::log10(gain) : -400.0);
        const std::string name = region->GetItemName().IsEmpty() ? std::string(12, ' ') : MacRoman(region->GetItemName());
        text += index(i + 1) + "\t" + time(mRegions[i]->GetTrackStart()) + "\t" + time(mRegions[i]->GetTrackLength()) +
                "\t" + decibels + "\t" + time(region->GetItemFadeLength(CPlayListRegion::kFadeIn)) + "\t" +
                time(region->GetItemFadeLength(CPlayListRegion::kFadeOut)) + "\t" + name + "\t";
        if (!region->GetItemComment().IsEmpty())
            text += MacRoman(region->GetItemComment());
        text += "\n";
    }
    return write();
}
