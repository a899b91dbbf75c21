// The batch preset file of CBatchProcessor: reading, writing, saving and
// loading. A preset is read whole into a copy before anything is changed, so
// a file that is foreign, too old, truncated or hostile leaves the settings
// as they were.

#include <memory>

#include "AtomicReplace.h"
#include "AudioEngineStatus.h"
#include "BatchPresetCodec.h"
#include "CAppError.h"
#include "CAudioExtSendsMgr.h"
#include "CAudioInsertChain.h"
#include "CBatchProcessor.h"
#include "CFile.h"
#include "FileForks.h"
#include "FileSystem.h"
#include "CXFileUtilities.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kPresetFileType = TypeCode("AFxP");
constexpr OSType kPresetCreator = TypeCode("QrM+");

// A generator that only holds what a preset's generator record carries, to
// read that record without touching the processor.
class ScratchGenerator : public CAudioGenerator {
public:
    explicit ScratchGenerator(std::uint32_t inSlots)
    {
        if (CAudioInsertChain::Factory factory = CAudioInsertChain::GetFactory(); factory != nullptr)
            SetAudioSendsManager(std::unique_ptr<CAudioInsertChain>(factory(CBatchProcessor::kDefaultBufferFrames,
                                                                            inSlots)));
    }
};

} // namespace

OSStatus CBatchProcessor::DoWritePresetData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    const std::int64_t start = inStream->GetMarker();
    try {
        BatchPresetCodec::WriteHeader(*inStream);
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    if (const OSStatus status = CAudioGenerator::WriteProjectData(inStream, nullptr); status != kStatusNoErr)
        return status;
    if (const OSStatus status = BatchPresetCodec::WriteSettings(*inStream, mSettings); status != kStatusNoErr)
        return status;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoReadPresetData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    const std::int64_t start = inStream->GetMarker();
    OSStatus status = BatchPresetCodec::ReadHeader(*inStream);
    BatchSettings read; // the values after a reset, for the switches not stored
    if (status == kStatusNoErr) {
        const auto scratch = std::make_unique<ScratchGenerator>(mSlots);
        scratch->DisableUndoRedo();
        // The real read below tells the user about plug-ins that are not installed.
        const CAudioExtSendsMgr::StQuietRead quiet;
        status = scratch->ReadProjectData(inStream, nullptr);
    }
    if (status == kStatusNoErr)
        status = BatchPresetCodec::ReadSettings(*inStream, read);
    if (status != kStatusNoErr) {
        DoErrorDebug("Error into CBatchProcessor::DoReadPresetData", status);
        return status;
    }
    const std::int64_t end = inStream->GetMarker();

    // All of it reads: reset, then apply.
    DoCommand(kBPCmdReset, nullptr);
    DisableUndoRedo();
    inStream->SetMarker(start + 8, CXStream::kFromStart);
    status = CAudioGenerator::ReadProjectData(inStream, nullptr);
    EnableUndoRedo();
    inStream->SetMarker(end, CXStream::kFromStart);
    {
        StLockableLocker locker(*this);
        mSettings = read;
    }
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(end - start);
    return status;
}

OSStatus CBatchProcessor::DoSavePreset(const std::string& inPath, bool inReplace)
{
    if (inPath.empty())
        return kStatusNilPointer;
    if (!inReplace && CXFileUtilities::ExistsOnDisk(inPath))
        return kStatusDuplicateFile;
    // Written beside the target and renamed over it: a failed save leaves an
    // older preset as it was.
    AtomicReplace replace(inPath);
    FileInfo info;
    info.fileType = kPresetFileType;
    info.fileCreator = kPresetCreator;
    OSStatus status = replace.Begin(&info);
    if (status == kStatusNoErr) {
        CFile file{FSRef{replace.GetTempPath()}};
        status = file.OpenDataFork(FileForks::kReadWritePermission);
        if (status == kStatusNoErr) {
            status = DoWritePresetData(&file, nullptr);
            file.CloseDataFork();
        }
    }
    if (status == kStatusNoErr)
        status = replace.Commit();
    if (status != kStatusNoErr) {
        replace.Abandon();
        DoErrorDebug("Error into CBatchProcessor::DoSavePreset", status);
    }
    return status;
}

OSStatus CBatchProcessor::DoLoadPreset(const std::string* inPath)
{
    if (inPath == nullptr)
        return kStatusNilPointer;
    if (inPath->empty())
        return kStatusAssertion;
    CFile file{FSRef{*inPath}};
    OSStatus status = file.OpenDataFork(FileForks::kReadPermission);
    if (status != kStatusNoErr)
        return status;
    const CAudioExtSendsMgr::StReadOrigin origin("in the batch preset \u201C" + FileSystem::GetName(*inPath) + "\u201D");
    status = DoReadPresetData(&file, nullptr);
    file.CloseDataFork();
    return status;
}
