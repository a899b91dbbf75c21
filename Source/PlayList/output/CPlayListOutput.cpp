// What leaves the PlayList: its CD image, the layout of its CD tracks on that
// image, the DDP 2.00 image, the track listing and the burnt CD.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CAudioCDROMBurner.h"
#include "CAudioFileFactory.h"
#include "CDDPImageWriter.h"
#include "CDither.h"
#include "CFile.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CProgressBarUser.h"
#include "CSampleRateConverter.h"
#include "CTempFileNames.h"
#include "CXDataUtilities.h"
#include "CXStream.h"
#include "FileSystem.h"
#include "ResamplingQuality.h"
#include "RoundedNumbers.h"
#include "LString.h"
#include "ProcessorBlocks.h"
#include "StatusCodes.h"
#include "UserFolders.h"

namespace {

constexpr std::uint32_t kCDRate = 44100;
constexpr std::uint32_t kImageBlock = 8192;
// The converter's answer when input is left over for the next call.
constexpr OSStatus kStatusSRCInputLeft = -10890;

// PutBytes gets the count by reference and leaves in it what was moved. A short write that reports
// no error becomes kStatusGeneralFailure, so callers need to test just the status.
OSStatus WriteAll(CXStream& ioStream, const void* inBytes, std::int64_t inCount)
{
    std::int64_t count = inCount;
    const OSStatus status = ioStream.PutBytes(inBytes, count);
    return status != kStatusNoErr ? status : (count == inCount ? kStatusNoErr : kStatusGeneralFailure);
}

// An existing file is kept and cut to length 0. When the file cannot be created, outFile stays
// null; when opening or cutting fails it is already set, which is why callers test the pointer
// before they close it.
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

// The image is made by the filtered converter: the linear quality takes
// the shortest filter.
ResamplingQuality ImageQuality(std::int32_t inQualityID)
{
    const ResamplingQuality quality = ResamplingQualityFor(inQualityID);
    return quality.linear ? ResamplingQualityFor(2) : quality;
}

// "%02ld:%02ld:%02ld:%03ld" of a millisecond count; hours are not wrapped.
std::string Clock(std::uint64_t inMilliseconds)
{
    // 3723004 ms gives 1 hour, 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 4 ms:
    // "01:02:03:004".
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
    // The first byte of the Pascal string is its length, so the characters start one byte further
    // on.
    const LStr255 text = inText.ToStr255();
    return std::string(reinterpret_cast<const char*>(text.GetStringPtr()) + 1, text.GetStringPtr()[0]);
}

} // namespace

// The ratio depends on the quality as well as on the rate. RenderResampledTimeline builds its
// converter from this ratio and the same quality, so positions and audio are scaled alike. False
// means that no ratio was found.
bool CPlayList::FindCDImageRatio(std::uint32_t* outL, std::uint32_t* outM) const
{
    const ResamplingQuality quality = ImageQuality(GetSampleRateConverterQualityID());
    return CSampleRateConverter::FindRatio(GetCurrentSampleRate(), kCDRate, quality.attenuation,
                                           kCDRate * quality.transition, outL, outM);
}

std::uint64_t CPlayList::ToCDImageFrames(std::uint64_t inFrames) const
{
    // By the converter's own factor: the image and its track positions keep
    // the fraction of a rate such as 22254.545 Hz.
    std::uint32_t up = 1, down = 1;
    if (GetCurrentSampleRate() == static_cast<float>(kCDRate) || !FindCDImageRatio(&up, &down))
        return inFrames;
    // Whole multiples of down are scaled first and just the remainder is rounded, to the nearest
    // frame, which keeps the products small on long timelines. With 147/160, frame 1000 gives 6 *
    // 147 = 882 plus (40 * 147 + 80) / 160 = 37, so 919 (exactly 918.75).
    return inFrames / down * up + (inFrames % down * up + down / 2) / down;
}

// Writes the lead as silence and then the timeline at 44.1 kHz, from the stream's current
// position. outFrames counts the lead too and stays 0 on failure, although part of the image may
// already be in the stream.
OSStatus CPlayList::RenderCDImage(CXStream* ioStream, std::uint32_t inLeadFrames, std::uint64_t* outFrames)
{
    if (outFrames != nullptr)
        *outFrames = 0;
    if (ioStream == nullptr)
        return kStatusNilPointer;
    const float rate = GetCurrentSampleRate();
    // Written as a negation so that a rate that is not a number is refused as well.
    if (!(rate >= 1.0f))
        return kStatusUnsupported;
    // The audio thread leaves the regions alone while the image is made.
    StLockableLocker locker(*this);
    // A frame takes 4 bytes: two channels of 16 bits.
    std::vector<char> bytes(static_cast<std::size_t>(kImageBlock) * 4);
    std::uint64_t written = 0;
    // Writes frames of 44.1 kHz audio (null buffers: silence) as 16-bit
    // stereo little-endian samples.
    const auto write = [&](const float* inLeft, const float* inRight, std::uint64_t inFrames) -> OSStatus {
        // The resampler may hand over more than kImageBlock frames at once, and the lead can be
        // longer still, so the data goes out in pieces that fit the byte buffer.
        for (std::uint64_t done = 0; done < inFrames;) {
            const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(kImageBlock, inFrames - done));
            if (inLeft == nullptr) {
                std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(frames) * 4, 0);
            } else {
                CXDataUtilities::FloatToInt16Interleaved2(inLeft + done, inRight + done, frames, bytes.data(),
                                                          CXDataUtilities::kLittleEndian);
            }
            if (const OSStatus status = WriteAll(*ioStream, bytes.data(), static_cast<std::int64_t>(frames) * 4);
                status != kStatusNoErr)
                return status;
            done += frames;
            written += frames;
        }
        return kStatusNoErr;
    };
    if (const OSStatus status = write(nullptr, nullptr, inLeadFrames); status != kStatusNoErr)
        return status;
    // At 44.1 kHz the rendered blocks go straight to the 16-bit conversion, with neither
    // resampling nor dither.
    if (rate == static_cast<float>(kCDRate)) {
        if (const OSStatus status = RenderTimeline(write, false); status != kStatusNoErr)
            return status;
    } else {
        // Converted frames lie between the 16-bit steps: with the setting on
        // they are dithered before they are cut to 16 bits.
        CDither dither[2];
        // The setting is read once, so a change during the render cannot leave an image that is
        // dithered in part. The two CDither objects live across all blocks, one for each channel.
        const bool dithered = GetPLDitherOnCDImage() != 0;
        if (dithered)
            for (CDither& channel : dither)
                channel.Initialize(CDither::kDitherHighPassed, 16);
        std::vector<float> noisy[2];
        // Silence, passed as null buffers, goes through undithered. Other blocks are copied first,
        // because the input is const and the dither works in place. After dithering, a sample
        // worth 0.6 of a step becomes 1 step instead of 0, and the clamp keeps the result within
        // the 16-bit range, -32768 to 32767.
        const auto ditherAndWrite = [&](const float* inLeft, const float* inRight, std::uint64_t inFrames) -> OSStatus {
            if (!dithered || inLeft == nullptr)
                return write(inLeft, inRight, inFrames);
            const float* in[2] = {inLeft, inRight};
            for (int c = 0; c < 2; ++c) {
                noisy[c].assign(in[c], in[c] + inFrames);
                dither[c].ProcessInPlace(noisy[c].data(), static_cast<std::uint32_t>(inFrames), nullptr);
                // Dithered samples are rounded to the nearest step: cut
                // toward zero, a tone below one step would lose half its level.
                for (float& sample : noisy[c])
                    sample = std::clamp(std::nearbyint(sample * 32768.0f), -32768.0f, 32767.0f) / 32768.0f;
            }
            return write(noisy[0].data(), noisy[1].data(), inFrames);
        };
        if (const OSStatus status = RenderTimeline(ditherAndWrite, true); status != kStatusNoErr)
            return status;
    }
    // Set just on full success, so a caller never takes the length of a broken image for a good
    // one.
    if (outFrames != nullptr)
        *outFrames = written;
    return kStatusNoErr;
}

// Renders one block at the PlayList's own rate. The buffers are cleared first, so stretches that
// no region covers come out silent.
void CPlayList::RenderTimelineBlock(std::uint64_t inFrom, std::uint32_t inFrames, float* const* outBlock)
{
    const float rate = GetCurrentSampleRate();
    std::fill(outBlock[0], outBlock[0] + inFrames, 0.0f);
    std::fill(outBlock[1], outBlock[1] + inFrames, 0.0f);
    float* block[2] = {outBlock[0], outBlock[1]};
    for (CPlayListRegionPrms* prms : mRegions) {
        // Signed, because a region may begin inside the block. For a block from 8192 and a region
        // at 10000 it is -1808: the region starts 1808 frames into the block. Regions that end
        // before the block or start after it are skipped.
        const std::int64_t relative = static_cast<std::int64_t>(inFrom) - prms->GetTrackOffset();
        if (relative >= static_cast<std::int64_t>(prms->GetTrackLength()) || relative + inFrames <= 0)
            continue;
        std::uint32_t produced = 0;
        prms->GetPlayListRegionRef()->FillAudioBuffers(static_cast<std::int32_t>(relative), block, 2, inFrames,
                                                       &produced, 1, rate, 0);
    }
}

// Sends the whole timeline to inWrite block by block, at 44.1 kHz if inTo44k is set, else at the
// PlayList's rate. An error from the writer ends the render and is returned as it is.
OSStatus CPlayList::RenderTimeline(const BlockWriter& inWrite, bool inTo44k)
{
    if (!inWrite)
        return kStatusNilPointer;
    if (!(GetCurrentSampleRate() >= 1.0f))
        return kStatusUnsupported;
    // RenderCDImage already holds this lock when it calls this method, so the lock has to allow
    // nesting on one thread.
    StLockableLocker locker(*this);
    const auto render = [this](std::uint64_t inFrom, std::uint32_t inFrames, float* const* outBlock) {
        RenderTimelineBlock(inFrom, inFrames, outBlock);
    };
    const std::uint64_t total = GetTotalLength();
    const bool resampled = inTo44k && GetCurrentSampleRate() != static_cast<float>(kCDRate);
    // A whole CD takes a while: the user sees it advance and may stop it,
    // which ends the render with kStatusUserCanceled after the block written.
    // The display goes when the render ends, also by the writer's exception.
    CProgressBarUser progress;
    // Counted in output frames, as the progress is. The added 1 stands for the last partial block:
    // 20000 frames give 2 + 1 = 3 blocks. The cap below keeps the count within a signed 32-bit
    // value.
    const std::uint64_t blocks = (resampled ? ToCDImageFrames(total) : total) / kImageBlock + 1;
    afproc::ProgressRun shown(progress, static_cast<std::uint32_t>(std::min<std::uint64_t>(blocks, 0x7FFFFFFF)),
                              "Rendering the PlayList...", "Blocks to process:");
    std::uint64_t written = 0;
    // Wraps the caller's writer, so that both render paths report progress in one place. A cancel
    // comes back as the status of a write, which lets the loops treat it like a failed write and
    // stop.
    const BlockWriter write = [&](const float* inLeft, const float* inRight, std::uint64_t inFrames) -> OSStatus {
        if (const OSStatus status = inWrite(inLeft, inRight, inFrames); status != kStatusNoErr)
            return status;
        written += inFrames;
        return progress.ProgressUpdate(static_cast<std::uint32_t>(std::min<std::uint64_t>(written / kImageBlock, 0x7FFFFFFF)));
    };
    OSStatus status = kStatusNoErr;
    if (resampled) {
        status = RenderResampledTimeline(render, write, total);
    } else {
        std::vector<float> left(kImageBlock), right(kImageBlock);
        float* block[2] = {left.data(), right.data()};
        // The last block is shorter: 20000 frames go out as 8192, 8192 and 3616.
        for (std::uint64_t frame = 0; frame < total && status == kStatusNoErr;) {
            const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(kImageBlock, total - frame));
            render(frame, frames, block);
            status = write(left.data(), right.data(), frames);
            frame += frames;
        }
    }
    return status;
}

// The ID is just stored. It takes effect when the ratio is next looked up or a converter is next
// made, and since the ratio may change with it, so may the positions from ToCDImageFrames.
OSStatus CPlayList::SetSampleRateConverterQualityID(std::int32_t inQualityID)
{
    mConverterQuality.store(inQualityID);
    return kStatusNoErr;
}

// Feeds the timeline to the converter in blocks, offers again what it did not take, then signals
// the end and drains the filter. Exactly ToCDImageFrames(inTotal) frames reach the writer, so the
// audio matches the positions of the layout.
OSStatus CPlayList::RenderResampledTimeline(const TimelineRenderer& inRender, const ImageWriter& inWrite,
                                            std::uint64_t inTotal)
{
    std::uint32_t up = 0, down = 0;
    if (!FindCDImageRatio(&up, &down))
        return kStatusUnsupported;
    const ResamplingQuality quality = ImageQuality(GetSampleRateConverterQualityID());
    auto converter = CSampleRateConverter::MakeSampleRateConverter(2, up, down, quality.attenuation,
                                                                   kCDRate * quality.transition,
                                                                   GetCurrentSampleRate(), nullptr);
    if (converter == nullptr)
        return kStatusUnsupported;
    // The product is formed in 64 bits, as 8192 * up may not fit in 32. With 147/160 this gives
    // 7526 + 8192 = 15718 frames; the extra block leaves room for output beyond the plain ratio.
    const std::uint32_t outCapacity =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(kImageBlock) * up / down) + kImageBlock;
    std::vector<float> inLeft(kImageBlock), inRight(kImageBlock), outLeft(outCapacity), outRight(outCapacity);
    float* input[2] = {inLeft.data(), inRight.data()};
    float* output[2] = {outLeft.data(), outRight.data()};
    // The image holds exactly the timeline's length at 44.1 kHz: the
    // filter's tail past it is dropped, a frame short is made up by silence.
    const std::uint64_t wanted = ToCDImageFrames(inTotal);
    std::uint64_t readAt = 0, produced = 0;
    bool eof = false;
    std::uint32_t pending = 0; // frames of the input block not yet taken by the converter
    for (;;) {
        // Frames left over from the last call go first. A new block is rendered just when none are
        // pending, since inRender would overwrite them.
        std::uint32_t got = pending;
        if (!eof && pending == 0) {
            got = static_cast<std::uint32_t>(std::min<std::uint64_t>(kImageBlock, inTotal - readAt));
            if (got > 0) {
                inRender(readAt, got, input);
                readAt += got;
            } else {
                // Reached once, when the timeline is used up and nothing is pending. From then on
                // the converter is called with 0 input frames, which brings out what its filter
                // still holds.
                converter->SetEOF();
                eof = true;
            }
        }
        std::uint32_t made = 0;
        const OSStatus status = converter->Process(input, 2, got, output, outCapacity, &made, 0, nullptr);
        // End of file and input left over are normal answers of the converter here; other statuses
        // end the render.
        if (status != kStatusNoErr && status != kStatusEndOfFile && status != kStatusSRCInputLeft)
            return status;
        pending = got > 0 ? converter->GetUnprocessedFrames() : 0;
        // If 8000 of 8192 frames were taken, frames 8000 to 8191 move to places 0 to 191. When
        // none were taken they already stand at the front. The ranges may overlap, which std::copy
        // allows because the target lies before the source.
        if (pending > 0 && pending < got) {
            // Move the frames not yet taken to the front of the block.
            std::copy(inLeft.begin() + (got - pending), inLeft.begin() + got, inLeft.begin());
            std::copy(inRight.begin() + (got - pending), inRight.begin() + got, inRight.begin());
        }
        // Cuts the filter's tail at the wanted length. produced never passes wanted, so the
        // unsigned difference cannot wrap.
        const std::uint64_t keep = std::min<std::uint64_t>(made, wanted - produced);
        if (const OSStatus written = inWrite(outLeft.data(), outRight.data(), keep); written != kStatusNoErr)
            return written;
        produced += keep;
        // An empty answer after the end of input also ends the loop; without that test, a
        // converter that gave neither output nor end of file would keep it running for ever.
        if (status == kStatusEndOfFile || (eof && made == 0) || produced == wanted)
            break;
    }
    // Null buffers ask the writer for silence, so a writer given to RenderTimeline with resampling
    // must accept them.
    return produced < wanted ? inWrite(nullptr, nullptr, wanted - produced) : kStatusNoErr;
}

// Describes the CD tracks on an image that was rendered with the same inLeadFrames; another lead
// would shift all positions. The old items of ioTracks are released first. The caller releases the
// new ones, and the disc description if it asked for one.
OSStatus CPlayList::GetCDImageLayout(const FSRef* inImage, std::uint32_t inLeadFrames, CAudioCDTrackInfo** outDisc,
                                     TPPArray<CAudioCDTrackInfo*>* ioTracks) const
{
    if (ioTracks == nullptr)
        return kStatusNilPointer;
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(ioTracks);
    // Positions on the image: 44.1 kHz frames after the lead.
    const auto image = [&](std::uint64_t inFrame) { return static_cast<std::uint64_t>(inLeadFrames) + ToCDImageFrames(inFrame); };
    for (std::size_t i = 0; i < mCDTracks.size(); ++i) {
        const CPlayListCDTrackPrms* track = mCDTracks[i];
        const std::uint64_t start = image(track->GetCDTrackStart());
        // The first track's pause is the lead itself. For later ones the two ends are converted
        // and subtracted, so that start minus pause lands on the converted pause start. With
        // 147/160, start 1003 and pause 97 give 922 - 832 = 90, while converting 97 alone would
        // give 89. The pause must not be longer than the start, as the subtraction is unsigned.
        const std::uint64_t pause =
            i == 0 ? inLeadFrames : start - image(track->GetCDTrackStart() - track->GetCDTrackPause());
        const LStr255 isrc(track->GetCDTrackISRCCode().c_str());
        const CDTextRecord texts = track->GetCDTextRecord();
        // The flag after the emphasis is the reverse of the PlayList's: a copy-protected track
        // passes 0, others pass 1.
        ioTracks->AddItem(new CAudioCDTrackInfo(
            inImage, pause, start, image(track->GetCDTrackTo()),
            isrc.GetStringPtr(), track->HasCDTrackEmphasis(),
            static_cast<std::uint8_t>(track->IsCDTrackCopyProtected() != 0 ? 0 : 1), &texts.title, &texts.performer,
            &texts.songwriter, &texts.composer, &texts.arranger, &texts.message, texts.genreCode));
    }
    if (outDisc != nullptr)
        *outDisc = CAudioCDROMBurner::NewDiscDescription();
    return kStatusNoErr;
}

// Renders to a temporary file, lays the tracks out on it and lets CDDPImageWriter write the
// delivery from the open stream. A failed step skips the later ones, but the clean-up at the end
// still runs.
OSStatus CPlayList::DoExportAsDDP(const std::string& inFolder, std::vector<std::string>* outWarnings)
{
    if (mCDTracks.empty())
        return kStatusAssertion;
    if (const OSStatus status = FileSystem::CreateFolders(inFolder); status != kStatusNoErr)
        return status;
    // The rendered audio goes to the program's temporary folder, never into
    // the delivery folder, and its name goes as soon as it is open: the
    // file lives only while this export holds it, also when it is killed.
    // Named as the program's temporary files, so that one left by a program
    // killed before the name went is removed at the next start. The folder
    // is the one the user chose for temporary files (a disc image is large),
    // else the program's own.
    std::string temporary;
    if (FSRef chosen; CAudioFileFactory::GetTempFolderFSRef(&chosen) == kStatusNoErr && !chosen.IsEmpty())
        temporary = chosen.path;
    else if (const OSStatus status = UserFolders::FindFolder(UserFolders::kTemporaryFolderType, true, temporary);
             status != kStatusNoErr)
        return status;
    const std::string imagePath = FileSystem::Join(temporary, CTempFileNames::NewName());
    // The first pause is taken as it stands; the minimum of 2 seconds in BurnLeadFrames applies to
    // burning.
    const auto lead = static_cast<std::uint32_t>(ToCDImageFrames(mFirstTrackPause));
    std::unique_ptr<CFile> image;
    OSStatus status = OpenNewFile(imagePath, image);
    // Runs even if the open failed, so a file that was created but could not be used does not stay
    // behind.
    FileSystem::Delete(imagePath);
    std::uint64_t frames = 0;
    if (status == kStatusNoErr)
        status = RenderCDImage(image.get(), lead, &frames);
    if (status == kStatusNoErr) {
        TPPArray<CAudioCDTrackInfo*> tracks;
        CAudioCDTrackInfo* disc = nullptr;
        // The tracks get no file, since the image has no name any more; its audio reaches the
        // writer through the stream.
        status = GetCDImageLayout(nullptr, lead, &disc, &tracks);
        if (status == kStatusNoErr) {
            // Rendering left the position at the end, so the stream must be rewound before the
            // writer reads it.
            image->SetMarker(0, CXStream::kFromStart);
            CDDPImageWriter writer;
            status = writer.WriteImage(inFolder, image.get(), *disc, tracks, frames,
                                       CAudioCDROMBurner::GetBurnCDTextOnOff() != 0);
            // Handed over whether or not the writer succeeded, so the warnings can help to explain
            // a failure.
            if (outWarnings != nullptr)
                *outWarnings = writer.GetWarnings();
        }
        if (disc != nullptr)
            disc->Release(nullptr);
        CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    }
    if (image)
        image->CloseDataFork();
    return status;
}

std::uint32_t CPlayList::BurnLeadFrames() const
{
    // Track 1's index 01 never before 00:02:00: a shorter first pause is lengthened.
    const auto firstPause = static_cast<std::uint32_t>(ToCDImageFrames(mFirstTrackPause));
    // A sector lasts 1/75 second, so 150 sectors are 2 seconds or 88200 frames. A first pause of
    // 44100 frames becomes 88200; one of 3 seconds stays as it is.
    return std::max<std::uint32_t>(firstPause, 150 * kFramesPerSector);
}

// Renders the image to inImagePath, pads it to whole sectors, closes it and hands its layout to
// the burner. This method does not delete the image file.
OSStatus CPlayList::DoBurnAudioCDROM(const std::string& inImagePath)
{
    if (mBurner == nullptr)
        return kStatusNilPointer;
    if (mCDTracks.empty())
        return kStatusAssertion;
    const auto firstPause = static_cast<std::uint32_t>(ToCDImageFrames(mFirstTrackPause));
    const std::uint32_t lead = BurnLeadFrames();
    // Must come before Warn, or the notice about the lengthened pause would be wiped out with the
    // old warnings.
    mBurner->ClearWarnings();
    if (lead != firstPause)
        mBurner->Warn("The first track's pause is shorter than 2 seconds: it was lengthened to 2 seconds.");
    std::unique_ptr<CFile> image;
    OSStatus status = OpenNewFile(inImagePath, image);
    std::uint64_t frames = 0;
    if (status == kStatusNoErr)
        status = RenderCDImage(image.get(), lead, &frames);
    if (status == kStatusNoErr) {
        // The image ends on a whole sector: the last frames are never cut.
        const std::uint64_t padded = (frames + kFramesPerSector - 1) / kFramesPerSector * kFramesPerSector;
        // The padding is always shorter than a sector, so one sector of zeros is enough. With 588
        // frames to a sector, 1000 frames are padded to 1176, which adds 176.
        static const char kZeros[kFramesPerSector * 4] = {};
        if (padded > frames)
            status = WriteAll(*image, kZeros, static_cast<std::int64_t>(padded - frames) * 4);
    }
    // Closed before DoBurn, because the burner gets the image by its path and not through this
    // object.
    if (image)
        image->CloseDataFork();
    if (status != kStatusNoErr)
        return status;
    TPPArray<CAudioCDTrackInfo*> tracks;
    const FSRef file{inImagePath};
    // The lead must be the one that was rendered, not firstPause, or the tracks would start too
    // early on the disc.
    status = GetCDImageLayout(&file, lead, nullptr, &tracks);
    if (status == kStatusNoErr)
        status = mBurner->DoBurn(tracks);
    // The descriptions must outlive DoBurn, which works from them; they are released after a
    // failed burn too.
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    return status;
}

// Builds a listing of tab-separated columns in memory and writes it in one go at the end. If it
// stops early, the part built so far is still written and the status tells of the cause.
OSStatus CPlayList::PrintOnTextFile(CXStream* inFile, const CXString& inFileName)
{
    if (inFile == nullptr)
        return kStatusNilPointer;
    // The rate as it is: cut to whole hertz, an hour at 22254.545 Hz would
    // be listed 1.5 s long.
    const double rate = GetCurrentSampleRate();
    std::string text = "Velmora PlayList\n\n";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    text += "Title:            \t" + MacRoman(inFileName) + "\n";
    // tm_year counts from 1900 and tm_mon from 0. The numbers are not padded: the second of March
    // appears as 3-2.
    text += "Date (YY-MM-DAY): \t" + std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) +
            "-" + std::to_string(local.tm_mday) + "\n";
    text += "Time:             \t" + std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) + "\n\n\n";
    text += "CD-Tracks:        \n";
    text += "ID \tPause       \tStart       \tLength      \tCP\tPE\tISRC        \tTitle       \tComments\n";
    // Frames become milliseconds, with fractions dropped: 22050 frames at 44100 Hz are listed as
    // 00:00:00:500.
    const auto time = [&](std::uint64_t inFrames) {
        return Clock(static_cast<std::uint64_t>(static_cast<double>(inFrames) * 1000.0 / rate));
    };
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
    // Tested before the first call of time, which divides by the rate. The heading is still
    // written.
    if (!(rate > 0.0)) {
        write();
        return kStatusAssertion;
    }
    for (std::size_t i = 0; i < mCDTracks.size(); ++i) {
        const CPlayListCDTrackPrms* track = mCDTracks[i];
        // Twelve blanks, the length of an ISRC, keep the column's width.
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
        // The gain is a linear factor: 0.5 is listed as -6.02. A gain of 0 or less has no
        // logarithm and is listed as -400.00.
        const std::string decibels = FormatFixed(gain > 0.0f ? 20.0 * std::log10(gain) : -400.0, 2);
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
