#include "CAudioFileProcessor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CAFProcessorOpPrms.h"
#include "CAppError.h"
#include "CAudioFilePrms.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CFileBuffer.h"
#include "CNumericalUtilities.h"
#include "CPhysicalFile.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

OSStatus Failed(const char* inReport, ExceptionCode inCode)
{
    DoErrorDebug(inReport, inCode);
    return ToShortStatus(inCode);
}

// Planar float blocks of a channel count.
struct FloatBlock {
    FloatBlock(std::uint32_t inChannels, std::uint32_t inFrames)
        : storage(static_cast<std::size_t>(std::max<std::uint32_t>(inChannels, 1)) * inFrames)
    {
        for (std::uint32_t c = 0; c < std::max<std::uint32_t>(inChannels, 1); ++c)
            pointers.push_back(storage.data() + static_cast<std::size_t>(c) * inFrames);
    }
    float** Get() { return pointers.data(); }
    std::vector<float> storage;
    std::vector<float*> pointers;
};

// Reads frames of a physical file's sample data (through its edit list when
// it has one) and converts them to floats. *outFrames: the frames that came.
void ReadFrames(CPhysicalFile& inFile, CFileBuffer& ioBuffer, std::uint64_t inFrame, std::uint32_t inFrames,
                std::uint32_t inChannels, float** outBuffers, std::uint32_t* outFrames)
{
    *outFrames = 0;
    const std::uint64_t bytes = inFile.Frames2Bytes(inFrames);
    LException::ThrowIfError(ioBuffer.Prepare(static_cast<unsigned long>(inFile.Frames2Bytes(inFrame)),
                                              static_cast<long>(bytes)));
    const OSStatus status = inFile.ReadSync(&ioBuffer);
    const long got = ioBuffer.GetioActCount();
    if (status != kStatusNoErr && !(status == kStatusEndOfFile && got > 0))
        LException::Throw(status);
    unsigned long framesRead = 0;
    inFile.GetData(outBuffers, inChannels, inFrames, 0, ioBuffer.GetDataBuffer(), static_cast<unsigned long>(got), 0,
                   &framesRead, 0);
    *outFrames = static_cast<std::uint32_t>(framesRead);
    if (framesRead == 0)
        LException::Throw(kStatusEndOfFile);
}

// Encodes frames in the destination's format and writes them at a frame of
// its edit file (inDirect false) or of its disk file's sample data.
void WriteFrames(CPhysicalFile& inFile, CFileBuffer& ioBuffer, std::uint64_t inFrame, std::uint32_t inFrames,
                 std::uint32_t inChannels, float** inBuffers, bool inDirect, std::uint8_t inDither)
{
    const std::uint64_t bytes = inFile.Frames2Bytes(inFrames);
    LException::ThrowIfError(ioBuffer.Prepare(static_cast<unsigned long>(inFile.Frames2Bytes(inFrame)),
                                              static_cast<long>(bytes)));
    inFile.PutData(inBuffers, inChannels, inFrames, 0, ioBuffer.GetDataBuffer(), 0, inDither);
    const OSStatus status = inDirect ? inFile.WriteOrigSync(&ioBuffer) : inFile.WriteEditSync(&ioBuffer);
    LException::ThrowIfError(status);
    if (static_cast<std::uint64_t>(ioBuffer.GetioActCount()) != bytes)
        LException::Throw(kStatusIOErr);
}

// The progress of one operation, shown from its creation and ended once: by
// End, or when a failure leaves its scope.
class ProgressRun {
public:
    ProgressRun(CProgressBarUser& inUser, std::uint32_t inTotal, const char* inTitleKey) : mUser(inUser)
    {
        mUser.ProgressInitialize(static_cast<std::int32_t>(std::min<std::uint32_t>(inTotal, 0x7FFFFFFF)), 0,
                                 CXString(inTitleKey), CXString(inTitleKey), 1, 0);
        mUser.ProgressStart(1);
    }
    ~ProgressRun() { End(); }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;
    void End()
    {
        if (!mEnded)
            mUser.ProgressEnd();
        mEnded = true;
    }

private:
    CProgressBarUser& mUser;
    bool mEnded = false;
};

} // namespace

OSStatus CAudioFileProcessor::DoProcess(std::int32_t inCode, CAFProcessorOpPrms* inBlock, std::uint32_t* outFrames)
{
    if (outFrames == nullptr)
        return ToShortStatus(kErrNilPointer);
    *outFrames = 0;
    if (inCode < 7 || inCode == 26 || inCode == 31 || inCode > 33)
        return kStatusUnknownOpCode;
    if (inBlock == nullptr)
        return ToShortStatus(kErrNilPointer);
    switch (inCode) {
    case kOpCodeInvert:
        return DoInvert(inBlock, outFrames);
    case kOpCodeExport:
        return DoExport(inBlock, outFrames);
    default:
        return kStatusUnsupported;
    }
}

OSStatus CAudioFileProcessor::DoExport(CAFProcessorOpPrms* inBlock, std::uint32_t* outFrames)
{
    try {
        auto* prms = dynamic_cast<CEPrmsExport*>(LException::ThrowIfNil(inBlock->GetEditParameters()));
        LException::ThrowIfNil(prms);
        if (prms->mExportMode != CEPrmsExport::kExportSelection)
            return kStatusUnsupported;
        CAudioSelection* selection = LException::ThrowIfNil(prms->mSelection);
        CAudioFile* source = LException::ThrowIfNil(inBlock->GetSource(0));
        CAudioFile* destination = prms->mDestination != nullptr ? prms->mDestination : inBlock->GetDestination(0);
        LException::ThrowIfNil(destination);
        CPhysicalFile& src = *LException::ThrowIfNil(source->GetPhysicalFile());
        CPhysicalFile& dst = *LException::ThrowIfNil(destination->GetPhysicalFile());

        const std::uint32_t srcChannels = src.GetNumOfChannels();
        const std::uint32_t dstChannels = dst.GetNumOfChannels();
        if (srcChannels == 0 || dstChannels == 0 || srcChannels > 2 || dstChannels > 2)
            LException::Throw(kStatusBadArgument);
        const std::uint32_t start = selection->GetStart();
        const std::uint32_t end = std::min(selection->GetEnd(), src.GetNumOfFrames());
        const std::uint32_t total = end > start ? end - start : 0;
        // One channel of a stereo source is taken alone; otherwise the
        // channels are converted to the destination's count.
        std::int32_t mode = CNumericalUtilities::kMixConvertChannels;
        if (srcChannels == 2 && selection->GetChannel() != kChannelBoth)
            mode = selection->GetChannel() == kChannelLeft ? CNumericalUtilities::kMixTakeChannel0
                                                          : CNumericalUtilities::kMixTakeChannel1;
        const bool direct = prms->mDirectWrite != 0;

        CFileBuffer in(static_cast<unsigned long>(src.Frames2Bytes(kBlockFrames)), 0);
        CFileBuffer out(static_cast<unsigned long>(dst.Frames2Bytes(kBlockFrames)), 0);
        FloatBlock read(srcChannels, kBlockFrames);
        FloatBlock mixed(dstChannels, kBlockFrames);
        ProgressRun progress(*this, total, "Export");
        std::uint32_t done = 0;
        while (done < total) {
            const std::uint32_t frames = std::min(kBlockFrames, total - done);
            std::uint32_t got = 0;
            ReadFrames(src, in, static_cast<std::uint64_t>(start) + done, frames, srcChannels, read.Get(), &got);
            float** block = read.Get();
            if (mode != CNumericalUtilities::kMixConvertChannels || srcChannels != dstChannels) {
                LException::ThrowIfError(CNumericalUtilities::MixBufferArray(
                    read.Get(), mixed.Get(), got, srcChannels, dstChannels, mode, CNumericalUtilities::GetMixUseNormalization()));
                block = mixed.Get();
            }
            WriteFrames(dst, out, done, got, dstChannels, block, direct, prms->mApplyDither);
            done += got;
            *outFrames = done;
            if (const OSStatus update = ProgressUpdate(done); update != kStatusNoErr)
                LException::Throw(update);
        }
        progress.End();
        if (direct) {
            // The new file's header tells its length.
            CAudioFilePrms* dstPrms = LException::ThrowIfNil(dst.GetAudioFilePrms());
            dstPrms->SetNumOfFrames(done);
            const OSStatus set = dst.SetAudioFilePrms(dstPrms);
            dstPrms->Release(nullptr);
            LException::ThrowIfError(set);
            LException::ThrowIfError(dst.SaveAudioFileHeader());
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("CAudioFileProcessor::DoExport failed", e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return Failed("CAudioFileProcessor::DoExport failed", kStatusMemFull);
    }
}

OSStatus CAudioFileProcessor::DoInvert(CAFProcessorOpPrms* inBlock, std::uint32_t* outFrames)
{
    try {
        CEditParameters* prms = LException::ThrowIfNil(inBlock->GetEditParameters());
        CAudioSelection* selection = LException::ThrowIfNil(prms->mSelection);
        CAudioFile* source = LException::ThrowIfNil(inBlock->GetSource(0));
        CAudioFile* destination = LException::ThrowIfNil(inBlock->GetDestination(0));
        CPhysicalFile& src = *LException::ThrowIfNil(source->GetPhysicalFile());
        CPhysicalFile& dst = *LException::ThrowIfNil(destination->GetPhysicalFile());
        const std::uint32_t channels = src.GetNumOfChannels();
        if (channels == 0 || channels > 2 || dst.GetNumOfChannels() != channels)
            LException::Throw(kStatusBadArgument);
        const std::uint32_t start = selection->GetStart();
        const std::uint32_t end = std::min(selection->GetEnd(), src.GetNumOfFrames());
        const std::uint32_t total = end > start ? end - start : 0;

        CFileBuffer in(static_cast<unsigned long>(src.Frames2Bytes(kBlockFrames)), 0);
        CFileBuffer out(static_cast<unsigned long>(dst.Frames2Bytes(kBlockFrames)), 0);
        FloatBlock block(channels, kBlockFrames);
        ProgressRun progress(*this, total, "Invert");
        std::uint32_t done = 0;
        while (done < total) {
            const std::uint32_t frames = std::min(kBlockFrames, total - done);
            std::uint32_t got = 0;
            ReadFrames(src, in, static_cast<std::uint64_t>(start) + done, frames, channels, block.Get(), &got);
            for (std::uint32_t c = 0; c < channels; ++c) {
                if (selection->GetChannel() != kChannelBoth && selection->GetChannel() != c)
                    continue;
                float* samples = block.Get()[c];
                for (std::uint32_t i = 0; i < got; ++i)
                    samples[i] = -samples[i];
            }
            WriteFrames(dst, out, done, got, channels, block.Get(), prms->mDirectWrite != 0, prms->mApplyDither);
            done += got;
            *outFrames = done;
            if (const OSStatus update = ProgressUpdate(done); update != kStatusNoErr)
                LException::Throw(update);
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("CAudioFileProcessor::DoInvert failed", e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return Failed("CAudioFileProcessor::DoInvert failed", kStatusMemFull);
    }
}

OSStatus CAudioFileProcessor::GetAudioFilePeakStatistic(CAudioFile* inFile, CAudioSelection* inSelection,
                                                        CAudioFile::PeakStatistics* outStatistics)
{
    try {
        LException::ThrowIfNil(inFile);
        LException::ThrowIfNil(inSelection);
        LException::ThrowIfNil(outStatistics);
        CPhysicalFile& src = *LException::ThrowIfNil(inFile->GetPhysicalFile());
        const std::uint32_t channels = src.GetNumOfChannels();
        if (channels == 0 || channels > 2)
            LException::Throw(kStatusBadArgument);
        *outStatistics = CAudioFile::PeakStatistics{};
        const std::uint32_t start = inSelection->GetStart();
        const std::uint32_t end = std::min(inSelection->GetEnd(), src.GetNumOfFrames());
        const std::uint32_t total = end > start ? end - start : 0;
        CFileBuffer in(static_cast<unsigned long>(src.Frames2Bytes(kBlockFrames)), 0);
        FloatBlock block(channels, kBlockFrames);
        double sumSquares[2] = {0.0, 0.0};
        double sum[2] = {0.0, 0.0};
        std::uint32_t done = 0;
        while (done < total) {
            std::uint32_t got = 0;
            ReadFrames(src, in, static_cast<std::uint64_t>(start) + done, std::min(kBlockFrames, total - done),
                       channels, block.Get(), &got);
            for (std::uint32_t c = 0; c < channels; ++c) {
                const float* samples = block.Get()[c];
                for (std::uint32_t i = 0; i < got; ++i) {
                    const float v = samples[i];
                    if (done + i == 0 || v < outStatistics->minSample[c])
                        outStatistics->minSample[c] = v;
                    if (done + i == 0 || v > outStatistics->maxSample[c])
                        outStatistics->maxSample[c] = v;
                    if (std::fabs(v) > outStatistics->maxPeak[c]) {
                        outStatistics->maxPeak[c] = std::fabs(v);
                        outStatistics->maxPeakFrame[c] = start + done + i;
                    }
                    sumSquares[c] += static_cast<double>(v) * v;
                    sum[c] += v;
                }
            }
            done += got;
        }
        outStatistics->frames = done;
        for (std::uint32_t c = 0; c < channels && done > 0; ++c) {
            outStatistics->rms[c] = std::sqrt(sumSquares[c] / done);
            outStatistics->dcOffset[c] = sum[c] / done;
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("CAudioFileProcessor::GetAudioFilePeakStatistic failed", e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return Failed("CAudioFileProcessor::GetAudioFilePeakStatistic failed", kStatusMemFull);
    }
}
