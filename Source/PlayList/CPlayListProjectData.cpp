// The PlayList's stored data: the project record (also the body of PlayList
// files) and the full-data undo block.
//
// Project record, big-endian:
//   generator project data, client code 'aGen' (4), version (float),
//   region count N (4), N region table records, N region blocks
//   (length (4), the region's own project data, a pad byte after an odd body),
//   CD-track count M (4), M CD-track records, then (4.1 and later) the disc
//   flag (1) and, when it is 1, the EAN/UPC code, six disc texts (length-byte
//   strings) and the genre (4).
// Region table record: path (4-byte length + UTF-8), ID (4), start (4),
//   length (4), name (length-byte, Mac Roman), offset (4), gain (float),
//   fade-in, fade-out (current layout from 4.3, the old layout before),
//   the two manual flags (1 each).
// Undo block: generator internal data, client code, version, N, N table
// records, M, M CD-track records, the first track's pause (4).
//
// Counts and lengths are checked against the bytes that remain, and the whole
// record is read and checked, and its missing files resolved, before the
// PlayList is cleared.

#include "CPlayList.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioCDROMBurner.h"
#include "CAudioFile.h"
#include "CAudioSample.h"
#include "CEnvelopeStage.h"
#include "CFile.h"
#include "CMemoryStream.h"
#include "CPLNewTrack.h"
#include "CPLNewTrackPrms.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CUndoRedoAction.h"
#include "CXAlert.h"
#include "CXNavFileUtilities.h"
#include "CXStream.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

std::atomic<CPlayList::MissingFileResolver> gResolver{nullptr};
std::atomic<CPlayList::AddTrackHandler> gAddTrack{nullptr};

// The shortest stored forms, for the checks of counts against what remains.
constexpr std::int64_t kMinTableRecord = 4 + 4 + 4 + 4 + 1 + 4 + 4 + 20 + 20 + 1 + 1;
constexpr std::int64_t kMinRegionBlock = 4;
constexpr std::int64_t kMinCDTrackRecord = 20;

constexpr std::int32_t kAnswerReplace = 1;
constexpr std::int32_t kAnswerChangeFolder = 3;
constexpr OSStatus kStatusSourceMissing = -9372;

// Files up to this size are read whole before their PlayList record is parsed.
constexpr std::int64_t kRecordReadAtOnceLimit = 64 << 20;

// The bytes of a stored record, read from memory.
class StoredRecordBytes : public CXStream {
public:
    explicit StoredRecordBytes(std::size_t inSize) : mBytes(inSize) { mLength = static_cast<std::int64_t>(inSize); }
    unsigned char* Data() { return mBytes.data(); }

    OSStatus PutBytes(const void*, std::int64_t& ioCount) override
    {
        ioCount = 0;
        return kStatusWritePermissionErr;
    }
    OSStatus GetBytes(void* outBuffer, std::int64_t& ioCount) override
    {
        const std::int64_t available = std::clamp<std::int64_t>(std::min(ioCount, mLength - mMarker), 0, ioCount);
        if (available > 0)
            std::memcpy(outBuffer, mBytes.data() + mMarker, static_cast<std::size_t>(available));
        mMarker += available;
        const bool complete = available == ioCount;
        ioCount = available;
        return complete ? kStatusNoErr : kStatusEndOfFile;
    }

private:
    std::vector<unsigned char> mBytes;
};

std::int64_t Remaining(const CXStream& inStream)
{
    return inStream.GetLength() - inStream.GetMarker();
}

void ThrowUnlessRoom(const CXStream& inStream, std::uint64_t inCount, std::int64_t inEach)
{
    if (static_cast<std::uint64_t>(std::max<std::int64_t>(Remaining(inStream), 0)) / static_cast<std::uint64_t>(inEach) <
        inCount)
        LException::Throw(kStatusProjectDataUnusable);
}

CPlayListRegion::Fade FromFadePrms(const CAudioTrackItemFadePrms& inPrms)
{
    CPlayListRegion::Fade fade;
    fade.length = inPrms.GetFadeLength();
    EnvelopeFadePrms curve;
    inPrms.GetFadeCurve(&curve);
    if (curve.kind == CEnvelopeStage::kKindBezier && curve.points.count >= 1 && std::isfinite(curve.points.x[0]) &&
        std::isfinite(curve.points.y[0])) {
        fade.x = static_cast<float>(std::clamp(curve.points.x[0], 0.0, 1.0));
        fade.y = static_cast<float>(std::clamp(curve.points.y[0], 0.0, 1.0));
    }
    return fade;
}

void WriteTableRecord(CXStream& ioStream, const CPlayList::PlayListRegionInfo& inInfo)
{
    // A reference that cannot be made into a path stores an empty one.
    CFile::SaveFSRefToStream(&ioStream, &inInfo.file);
    ioStream << static_cast<int>(inInfo.id) << static_cast<unsigned int>(inInfo.start)
             << static_cast<unsigned int>(inInfo.length);
    const CXString name = inInfo.name.IsEmpty() ? CXString("Untitled") : inInfo.name;
    ioStream.WritePString(name.ToStr255().GetStringPtr());
    ioStream << static_cast<unsigned int>(inInfo.offset) << inInfo.gain;
    LException::ThrowIfError(inInfo.fadeIn.WriteInternalDataToStream(&ioStream));
    LException::ThrowIfError(inInfo.fadeOut.WriteInternalDataToStream(&ioStream));
    ioStream << inInfo.fadeInManual << inInfo.fadeOutManual;
}

// Reads one table record; the file is looked up but its absence is only noted.
void ReadTableRecord(CXStream& ioStream, CPlayList::PlayListRegionInfo* outInfo, bool inOldFades,
                     std::uint8_t inLittleEndianCurves)
{
    const std::int64_t at = ioStream.GetMarker();
    if (CFile::LoadFSRefFromStream(&ioStream, &outInfo->file, &outInfo->storedPath) == kStatusNoErr) {
        outInfo->fileFound = 1;
    } else {
        // Gone or unreadable: read the path again, which throws on a short record.
        LException::ThrowIfError(ioStream.SetMarker(at, CXStream::kFromStart));
        const std::string path = ioStream.ReadLongCString(CFile::kMaxStoredPathLength);
        outInfo->storedPath = CXString();
        outInfo->storedPath.AppendUTF8(path);
        outInfo->file.Clear();
        outInfo->fileFound = 0;
    }
    int id = 0;
    unsigned int start = 0, length = 0, offset = 0;
    ioStream >> id >> start >> length;
    Str255 name{};
    ioStream.ReadPString(name);
    ioStream >> offset >> outInfo->gain;
    outInfo->id = id;
    outInfo->start = start;
    outInfo->length = length;
    outInfo->name = CXString(name);
    outInfo->offset = offset;
    if (inOldFades) {
        LException::ThrowIfError(outInfo->fadeIn.ReadInternalDataFromStreamOLD(&ioStream, inLittleEndianCurves));
        LException::ThrowIfError(outInfo->fadeOut.ReadInternalDataFromStreamOLD(&ioStream, inLittleEndianCurves));
    } else {
        LException::ThrowIfError(outInfo->fadeIn.ReadInternalDataFromStream(&ioStream));
        LException::ThrowIfError(outInfo->fadeOut.ReadInternalDataFromStream(&ioStream));
    }
    ioStream >> outInfo->fadeInManual >> outInfo->fadeOutManual;
    // A stored range must fit the 32-bit timeline; a gain must be a number.
    if (static_cast<std::uint64_t>(start) + length > UINT32_MAX || !std::isfinite(outInfo->gain) || id < 1 ||
        id == INT32_MAX)
        LException::Throw(kStatusProjectDataUnusable);
}

// Records are deleted when the holder goes.
struct CDTrackRecords {
    std::vector<CPlayListCDTrackPrms*> tracks;
    CDTrackRecords() = default;
    CDTrackRecords(const CDTrackRecords&) = delete;
    CDTrackRecords& operator=(const CDTrackRecords&) = delete;
    ~CDTrackRecords()
    {
        for (CPlayListCDTrackPrms* track : tracks)
            delete track;
    }
};

void ReadCDTracks(CXStream& ioStream, bool inOldLayout, CDTrackRecords* outTracks, std::uint32_t* outFirstPause)
{
    unsigned int count = 0;
    ioStream >> count;
    ThrowUnlessRoom(ioStream, count, kMinCDTrackRecord);
    outTracks->tracks.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        auto* track = new CPlayListCDTrackPrms(0, 0, 0, CXString(), 0, std::string(),
                                               CPlayList::GetPLCDTrackCopyProtectedDefault(),
                                               CPlayList::GetPLCDTrackPEDefaultValue(), CXString());
        outTracks->tracks.push_back(track);
        LException::ThrowIfError(inOldLayout ? track->ReadInternalDataFromStream(&ioStream)
                                             : track->ReadProjectData(&ioStream, nullptr));
    }
    if (outFirstPause != nullptr)
        *outFirstPause = 0;
}

// The player of a region of the PlayList that plays the file, or null.
CAudioFilePlayer* FindPlayerOfFile(const CPlayList& inPlayList, const std::string& inPath)
{
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(inPlayList.GetRegionsCount()); ++n) {
        const CPlayListRegionPrms* prms = inPlayList.GetRegionPrmsByPlayOrder(n);
        if (prms != nullptr && prms->GetAudioFileModifier() != nullptr && prms->GetPlayListRegionRef() != nullptr &&
            prms->GetPlayListRegionRef()->GetFileRef().path == inPath)
            return prms->GetAudioFileModifier();
    }
    return nullptr;
}

// The default add-track path: the file's sample, shared by every region of
// the file (opened for the first one), owns the region.
OSStatus AddTrackByOpeningSample(CPlayList* inPlayList, CPLNewTrack* inRequest)
{
    if (inPlayList == nullptr || inRequest == nullptr || inRequest->GetAudioCDTrackInfo() == nullptr)
        return kStatusNilPointer;
    const FSRef& file = inRequest->GetAudioCDTrackInfo()->GetFile();
    const auto add = [&](CAudioFilePlayer* inPlayer) {
        CPLNewTrackPrms request(inPlayer, CPLNewTrack::kAfterLast, 0, inRequest->GetTrackFrom(),
                                inRequest->GetTrackTo(), 0, 0, 0);
        const OSStatus status = inPlayList->DoAddPlayListRegion(&request);
        inRequest->SetTrackRef(request.GetTrackRef());
        return status;
    };
    if (CAudioFilePlayer* shared = FindPlayerOfFile(*inPlayList, file.path); shared != nullptr)
        return add(shared);
    auto* sample = new (std::nothrow) CAudioSample();
    if (sample == nullptr)
        return kStatusMemFull;
    OSStatus status = sample->Initialize(file, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr);
    if (status == kStatusNoErr)
        status = add(sample);
    sample->Release(nullptr);
    return status;
}

// The default question about a file that is gone or cannot serve its
// region: the alert, then the dialogs.
std::int32_t AskAboutMissingFile(std::int32_t inPosition, const CXString& inRegionName, const CXString& inStoredPath,
                                 const std::string& inProblem, FSRef* outFile, FSRef* outFolder)
{
    const std::string message =
        "ERROR: Region " + std::to_string(inPosition) +
        (inProblem.empty() ? ": Impossible to locate the source audio file for the region '"
                           : ": The source audio file of the region '") +
        inRegionName.GetUTF8() + (inProblem.empty() ? "'." : "' cannot give it its sound.");
    std::string explanation = "Source file: " + inStoredPath.GetUTF8();
    if (!inProblem.empty())
        explanation += "\n" + inProblem;
    for (;;) {
        const std::int16_t button = CXAlert::DoWarning(message.c_str(), explanation.c_str(), kStatusSourceMissing,
                                                       "Replace", "Abort", "Change Folder");
        CXNavFileUtilities dialogs;
        if (button == kAlertStdAlertOKButton) {
            if (dialogs.ModalAskChooseOneFile(*outFile, nullptr, nullptr, nullptr) == kStatusNoErr)
                return kAnswerReplace;
        } else if (button == kAlertStdAlertOtherButton) {
            if (dialogs.ModalAskChooseFolder(*outFolder) == kStatusNoErr)
                return kAnswerChangeFolder;
        } else {
            return 2;
        }
    }
}

// A rate as the user reads it: whole rates without decimals, fractional
// ones with three, the same under every locale.
std::string RateText(float inRate)
{
    char text[48];
    const double rate = inRate;
    const bool whole = rate == std::floor(rate);
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, rate, std::chars_format::fixed, whole ? 0 : 3);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

// What a file offers a region: its rate and length as the program has it
// (the audio of a document that has the file open included).
struct SourceFacts {
    bool readable = false;
    float rate = 0.0f;
    std::uint32_t frames = 0;
};

SourceFacts ReadSourceFacts(const std::string& inPath)
{
    SourceFacts facts;
    CAudioFile* audio = nullptr;
    const FSRef file{inPath};
    if (CAudioFile::CreateAudioFile(&audio, &file, 0, 7, 0, nullptr) == kStatusNoErr && audio != nullptr) {
        facts.rate = audio->GetSamplingFreq();
        facts.frames = audio->GetNumOfFrames();
        facts.readable = facts.rate > 0.0f;
    }
    if (audio != nullptr)
        audio->Release(nullptr);
    return facts;
}

// Why the file cannot give the entry's region its sound, or empty. A file
// shorter than the region still serves the part it holds (the region is
// cut at the file's end); one that ends before the region starts holds
// none of it. A PlayList holds one rate only.
std::string SourceProblem(const SourceFacts& inFacts, const CPlayList::PlayListRegionInfo& inEntry, float inRate)
{
    if (!inFacts.readable)
        return "The file cannot be read as audio.";
    if (inRate > 0.0f && inFacts.rate != inRate)
        return "The file is at " + RateText(inFacts.rate) + " Hz, the other files of the PlayList at " +
               RateText(inRate) + " Hz.";
    if (inFacts.frames <= inEntry.start)
        return "The file holds " + std::to_string(inFacts.frames) + " sample frames, the region starts at frame " +
               std::to_string(inEntry.start) + ".";
    return {};
}

// The rate most of the files found as stored share (the first of them on a
// tie): a file replaced by one at another rate is the one asked about, not
// every other file of the PlayList.
float CommonRate(const std::vector<CPlayList::PlayListRegionInfo>& inTable, std::vector<SourceFacts>& inFacts)
{
    float best = 0.0f;
    std::size_t bestCount = 0;
    for (std::size_t p = 0; p < inTable.size(); ++p) {
        if (inTable[p].fileFound == 0 || !inFacts[p].readable)
            continue;
        std::size_t count = 0;
        for (std::size_t q = 0; q < inTable.size(); ++q)
            if (inTable[q].fileFound != 0 && inFacts[q].readable && inFacts[q].rate == inFacts[p].rate)
                ++count;
        if (count > bestCount) {
            best = inFacts[p].rate;
            bestCount = count;
        }
    }
    return best;
}

// Resolves the entries whose file is gone or cannot serve the region;
// -128 when the user aborts.
OSStatus ResolveMissingFiles(std::vector<CPlayList::PlayListRegionInfo>& ioTable)
{
    std::string folder;
    const CPlayList::MissingFileResolver resolver =
        gResolver.load() != nullptr ? gResolver.load() : &AskAboutMissingFile;
    std::vector<SourceFacts> facts(ioTable.size());
    for (std::size_t p = 0; p < ioTable.size(); ++p)
        if (ioTable[p].fileFound != 0)
            facts[p] = ReadSourceFacts(ioTable[p].file.path);
    float rate = CommonRate(ioTable, facts);
    for (std::size_t p = 0; p < ioTable.size(); ++p) {
        CPlayList::PlayListRegionInfo& entry = ioTable[p];
        std::string problem = entry.fileFound != 0 ? SourceProblem(facts[p], entry, rate) : std::string();
        while (entry.fileFound == 0 || !problem.empty()) {
            if (!folder.empty()) {
                const std::string stored = entry.storedPath.GetUTF8();
                const std::size_t slash = stored.find_last_of('/');
                const std::string candidate = folder + "/" + (slash == std::string::npos ? stored : stored.substr(slash + 1));
                if (!stored.empty() && candidate != entry.file.path && FileSystem::Exists(candidate) &&
                    !FileSystem::IsFolder(candidate)) {
                    const SourceFacts found = ReadSourceFacts(candidate);
                    problem = SourceProblem(found, entry, rate);
                    entry.file.path = candidate;
                    entry.fileFound = 1;
                    if (problem.empty()) {
                        facts[p] = found;
                        break;
                    }
                } else {
                    DoErrorDebug("CPlayList::ReadProjectData: useFolderFSRef failed", kStatusFileNotFound);
                }
            }
            FSRef file, chosenFolder;
            const std::int32_t answer = resolver(static_cast<std::int32_t>(p + 1), entry.name, entry.storedPath,
                                                 problem, &file, &chosenFolder);
            if (answer == kAnswerReplace) {
                if (!FileSystem::Exists(file.path))
                    return kStatusAssertion;
                facts[p] = ReadSourceFacts(file.path);
                problem = SourceProblem(facts[p], entry, rate);
                entry.file = file;
                entry.fileFound = 1;
            } else if (answer == kAnswerChangeFolder) {
                if (!FileSystem::IsFolder(chosenFolder.path))
                    return kStatusAssertion;
                folder = chosenFolder.path;
            } else {
                return kStatusUserCanceled;
            }
        }
        // With no file found as stored, the first one the user gives sets
        // the rate of the rest.
        if (rate <= 0.0f)
            rate = facts[p].rate;
        // A file cut within the region (an edit saved after the PlayList)
        // keeps the part it still holds: the region is made up to the file's
        // end and keeps its place.
        if (static_cast<std::uint64_t>(entry.start) + entry.length > facts[p].frames)
            entry.length = facts[p].frames - entry.start;
    }
    return kStatusNoErr;
}

// Undo recording off and the PlayList locked for one scope.
class StStoredDataGuard {
public:
    explicit StStoredDataGuard(CPlayList& inPlayList) : mPlayList(inPlayList)
    {
        mPlayList.DisableUndoRedo();
        mPlayList.Lock();
    }
    ~StStoredDataGuard()
    {
        mPlayList.Unlock();
        mPlayList.EnableUndoRedo();
    }
    StStoredDataGuard(const StStoredDataGuard&) = delete;
    StStoredDataGuard& operator=(const StStoredDataGuard&) = delete;

private:
    CPlayList& mPlayList;
};

} // namespace

void CPlayList::InstallMissingFileResolver(MissingFileResolver inResolver)
{
    gResolver.store(inResolver);
}

void CPlayList::InstallAddTrackHandler(AddTrackHandler inHandler)
{
    gAddTrack.store(inHandler);
}

OSStatus CPlayList::AddTrackAsSample(CPlayList* inPlayList, CPLNewTrack* inRequest)
{
    return AddTrackByOpeningSample(inPlayList, inRequest);
}

OSStatus CPlayList::ApplyRegionInfo(const PlayListRegionInfo& inInfo)
{
    CPlayListRegionPrms* prms = GetRegionPrmsByID(inInfo.id);
    if (prms == nullptr)
        return kStatusAssertion;
    CPlayListRegion* region = prms->GetPlayListRegionRef();
    if (region == nullptr)
        return kStatusNilPointer;
    // The fades go first so that a new range never meets fades too long for it.
    const CPlayListRegion::Fade none{0, 0.5f, 0.5f};
    region->DoSetItemFade(CPlayListRegion::kFadeIn, none);
    region->DoSetItemFade(CPlayListRegion::kFadeOut, none);
    // A file made shorter after the PlayList was saved (an edit in its
    // editor leaves the regions as they were) keeps what it still holds: the
    // region ends at the file's end and keeps its place, so every later
    // region and CD track stays where it was.
    std::uint32_t length = inInfo.length;
    if (const std::uint32_t frames = region->GetFileFrames();
        inInfo.start < frames && static_cast<std::uint64_t>(inInfo.start) + length > frames)
        length = frames - inInfo.start;
    if (const OSStatus status = region->DoSetItemLocation(inInfo.start, length); status != kStatusNoErr)
        return status;
    prms->SetTrackOffset(inInfo.offset);
    prms->SetFadeInLengthManualModeOn(inInfo.fadeInManual != 0);
    prms->SetFadeOutLengthManualModeOn(inInfo.fadeOutManual != 0);
    region->SetItemName(inInfo.name);
    if (const OSStatus status = region->DoSetTrackGain(inInfo.gain); status != kStatusNoErr)
        return status;
    if (const OSStatus status = region->DoSetItemFade(CPlayListRegion::kFadeIn, FromFadePrms(inInfo.fadeIn));
        status != kStatusNoErr)
        return status;
    return region->DoSetItemFade(CPlayListRegion::kFadeOut, FromFadePrms(inInfo.fadeOut));
}

OSStatus CPlayList::WriteRegionTable(CXStream* inStream) const
{
    // Assembled in memory and written in one piece: every undo step writes
    // the whole table, and field by field into its file that cost a system
    // call a value (seconds for a few hundred regions).
    CMemoryStream table;
    table << static_cast<unsigned int>(GetRegionsCount());
    for (std::uint32_t i = 1; i <= GetRegionsCount(); ++i) {
        PlayListRegionInfo info;
        LException::ThrowIfError(GetRegionInfo(static_cast<std::int32_t>(i), info));
        WriteTableRecord(table, info);
    }
    inStream->WriteBlock(table.Bytes().data(), static_cast<std::int64_t>(table.Bytes().size()));
    return kStatusNoErr;
}

OSStatus CPlayList::WriteCDTrackList(CXStream* inStream) const
{
    *inStream << static_cast<unsigned int>(GetCDTracksCount());
    for (std::uint32_t i = 1; i <= GetCDTracksCount(); ++i) {
        const CPlayListCDTrackPrms* track = GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(i));
        if (track == nullptr)
            LException::Throw(kStatusNilPointer);
        LException::ThrowIfError(track->WriteProjectData(inStream, nullptr));
    }
    return kStatusNoErr;
}

OSStatus CPlayList::AddStoredRegion(const PlayListRegionInfo& inInfo)
{
    CPLNewTrack request(&inInfo.file, CPLNewTrack::kAfterLast, 0, inInfo.start,
                        static_cast<std::uint64_t>(inInfo.start) + inInfo.length, 0, 0, 0);
    const AddTrackHandler handler = gAddTrack.load() != nullptr ? gAddTrack.load() : &AddTrackByOpeningSample;
    if (const OSStatus status = handler(this, &request); status != kStatusNoErr)
        return status;
    CPlayListRegionPrms* last = GetRegionPrmsByPlayOrder(static_cast<std::int32_t>(GetRegionsCount()));
    if (last == nullptr || last->GetPlayListRegionRef() == nullptr)
        return kStatusNilPointer;
    return last->GetPlayListRegionRef()->DoForceItemID(inInfo.id);
}

void CPlayList::ReplaceCDTracks(std::vector<CPlayListCDTrackPrms*>& ioTracks, std::uint32_t inFirstPause)
{
    for (CPlayListCDTrackPrms* track : mCDTracks)
        delete track;
    mCDTracks = std::move(ioTracks);
    ioTracks.clear();
    mFirstTrackPause = inFirstPause;
    NotifyCDTracks(kPLMsgCDTracksChanged);
}

// ---- Project data ----------------------------------------------------------------------------------------

OSStatus CPlayList::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CTransportUser::WriteProjectData(inStream, nullptr));
        *inStream << static_cast<int>(GetProjectClientIDCode()) << kPlayListDataVersion;
        LException::ThrowIfError(WriteRegionTable(inStream));
        for (std::uint32_t i = 1; i <= GetRegionsCount(); ++i) {
            CPlayListRegionPrms* prms = GetRegionPrmsByPlayOrder(static_cast<std::int32_t>(i));
            if (prms == nullptr || prms->GetPlayListRegionRef() == nullptr)
                LException::Throw(kStatusNilPointer);
            const std::int64_t at = inStream->GetMarker();
            *inStream << std::uint32_t{0};
            LException::ThrowIfError(prms->GetPlayListRegionRef()->WriteProjectData(inStream, nullptr));
            LException::ThrowIfError(inStream->UpdateChunkLength(at, true));
        }
        LException::ThrowIfError(WriteCDTrackList(inStream));
        if (CAudioCDROMBurner* burner = GetAudioCDROMBurner(); burner != nullptr) {
            *inStream << static_cast<unsigned char>(1);
            inStream->WritePString(CXString(CAudioCDROMBurner::GetEAN_UPCCode()).ToStr255().GetStringPtr());
            const CDTextRecord* disc = CAudioCDROMBurner::GetDiscCDTextRecord();
            const CDTextRecord empty;
            const CDTextRecord& texts = disc != nullptr ? *disc : empty;
            for (const CXString* text : {&texts.title, &texts.performer, &texts.songwriter, &texts.composer,
                                         &texts.arranger, &texts.message})
                inStream->WritePString(text->ToStr255().GetStringPtr());
            *inStream << static_cast<int>(texts.genreCode);
        } else {
            *inStream << static_cast<unsigned char>(0);
        }
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("ERROR into CPlayList::SavePlayListData", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

std::vector<std::string> CPlayList::FindTextsNotKeptAsTyped() const
{
    std::vector<std::string> lines;
    const auto note = [&lines](const std::string& inWhat, const CXString& inText) {
        const std::string typed = inText.GetUTF8();
        if (CXString(inText.ToStr255().GetStringPtr()).GetUTF8() == typed)
            return;
        // A long text is shown by its start.
        constexpr std::size_t kShown = 60;
        const std::string_view start = PrefixCodePoints(typed, kShown);
        lines.push_back(inWhat + ": \"" + std::string(start) + (start.size() < typed.size() ? "...\"" : "\""));
    };
    for (std::uint32_t i = 1; i <= GetRegionsCount(); ++i) {
        PlayListRegionInfo info;
        if (GetRegionInfo(static_cast<std::int32_t>(i), info) == kStatusNoErr)
            note("Region " + std::to_string(i) + " name", info.name);
    }
    const auto noteTexts = [&note](const std::string& inWhose, const CDTextRecord& inTexts) {
        note(inWhose + " title", inTexts.title);
        note(inWhose + " performer", inTexts.performer);
        note(inWhose + " songwriter", inTexts.songwriter);
        note(inWhose + " composer", inTexts.composer);
        note(inWhose + " arranger", inTexts.arranger);
        note(inWhose + " message", inTexts.message);
    };
    for (std::uint32_t i = 1; i <= GetCDTracksCount(); ++i) {
        const CPlayListCDTrackPrms* track = GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(i));
        if (track == nullptr)
            continue;
        const std::string whose = "Track " + std::to_string(i);
        noteTexts(whose, track->GetCDTextRecord());
        note(whose + " comment", track->GetCDTrackComment());
    }
    // The disc's texts are stored only with a burner, as the writer does.
    if (GetAudioCDROMBurner() != nullptr)
        if (const CDTextRecord* disc = CAudioCDROMBurner::GetDiscCDTextRecord(); disc != nullptr)
            noteTexts("Disc", *disc);
    return lines;
}

OSStatus CPlayList::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return ReadProjectData(inStream, outLength, {});
}

OSStatus CPlayList::ReadProjectData(CXStream* inStream, std::uint32_t* outLength, const RestCheck& inCheckRest)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    // A file would be asked for each field of the record: the rest of it is
    // read at once and the record parsed from memory, then the file's
    // position is put after what the record used.
    const std::int64_t start = inStream->GetMarker();
    const std::int64_t rest = Remaining(*inStream);
    if (dynamic_cast<CFile*>(inStream) == nullptr || rest <= 0 || rest > kRecordReadAtOnceLimit)
        return ReadStoredRecord(inStream, outLength, inCheckRest);
    StoredRecordBytes bytes(static_cast<std::size_t>(rest));
    std::int64_t count = rest;
    if (inStream->GetBytes(bytes.Data(), count) != kStatusNoErr || count != rest) {
        inStream->SetMarker(start, CXStream::kFromStart);
        return ReadStoredRecord(inStream, outLength, inCheckRest);
    }
    std::uint32_t length = 0;
    const OSStatus status = ReadStoredRecord(&bytes, &length, inCheckRest);
    inStream->SetMarker(start + length, CXStream::kFromStart);
    if (outLength != nullptr)
        *outLength = length;
    return status;
}

OSStatus CPlayList::ReadStoredRecord(CXStream* inStream, std::uint32_t* outLength, const RestCheck& inCheckRest)
{
    const std::int64_t start = inStream->GetMarker();
    StStoredDataGuard guard(*this);
    OSStatus result = kStatusNoErr;
    try {
        // The whole record, read and checked before anything changes.
        LException::ThrowIfError(CTransportUser::ReadProjectData(inStream, nullptr));
        int code = 0;
        float version = 0.0f;
        unsigned int count = 0;
        *inStream >> code >> version >> count;
        if (static_cast<OSType>(code) != GetProjectClientIDCode())
            LException::Throw(kStatusProjectDataForeign);
        if (!std::isfinite(version))
            LException::Throw(kStatusProjectVersionUnreadable);
        const bool currentFades = version >= 4.3f;
        const bool discData = version >= 4.1f;
        ThrowUnlessRoom(*inStream, count, kMinTableRecord + kMinRegionBlock);
        std::vector<PlayListRegionInfo> table(count);
        for (PlayListRegionInfo& entry : table)
            ReadTableRecord(*inStream, &entry, !currentFades, mReadOldLayout);
        std::vector<std::int64_t> blocks;
        blocks.reserve(count);
        for (unsigned int i = 0; i < count; ++i) {
            blocks.push_back(inStream->GetMarker());
            unsigned int length = 0;
            *inStream >> length;
            if (static_cast<std::int64_t>(length) > Remaining(*inStream))
                LException::Throw(kStatusProjectDataUnusable);
            LException::ThrowIfError(inStream->SetMarker(length, CXStream::kFromMarker));
        }
        CDTrackRecords tracks;
        ReadCDTracks(*inStream, version < 4.1f, &tracks, nullptr);
        std::string ean;
        CDTextRecord disc;
        std::uint8_t hasDisc = 0;
        if (discData) {
            *inStream >> hasDisc;
            if (hasDisc != 0) {
                Str255 text{};
                inStream->ReadPString(text);
                ean = CXString(text).GetUTF8();
                for (CXString* field : {&disc.title, &disc.performer, &disc.songwriter, &disc.composer,
                                        &disc.arranger, &disc.message}) {
                    inStream->ReadPString(text);
                    *field = CXString(text);
                }
                int genre = 1;
                *inStream >> genre;
                disc.genreCode = genre;
            }
        }
        const std::int64_t end = inStream->GetMarker();
        if (inCheckRest) {
            inCheckRest(*inStream);
            LException::ThrowIfError(inStream->SetMarker(end, CXStream::kFromStart));
        }

        // Files that moved are found with the user first: an Abort there
        // leaves the PlayList as it was.
        LException::ThrowIfError(ResolveMissingFiles(table));

        // Now the PlayList changes.
        LException::ThrowIfError(DoClearPlayList());
        if (GetRegionsCount() != 0 || GetCDTracksCount() != 0)
            LException::Throw(kStatusAssertion);
        for (const PlayListRegionInfo& entry : table)
            LException::ThrowIfError(AddStoredRegion(entry));
        DoCommand(kPLMsgRebuildViews, nullptr);
        for (std::size_t i = 0; i < table.size(); ++i) {
            LException::ThrowIfError(ApplyRegionInfo(table[i]));
            LException::ThrowIfError(inStream->SetMarker(blocks[i], CXStream::kFromStart));
            unsigned int length = 0;
            *inStream >> length;
            // The region's own data; a reader that takes less or more never
            // shifts what follows.
            GetRegionPrmsByID(table[i].id)->GetPlayListRegionRef()->ReadProjectData(inStream, nullptr);
            LException::ThrowIfError(inStream->SetMarker(blocks[i] + 4 + length, CXStream::kFromStart));
        }
        UpdatePlayListEnd();
        ReplaceCDTracks(tracks.tracks, mFirstTrackPause);
        if (hasDisc != 0) {
            if (CAudioCDROMBurner* burner = GetAudioCDROMBurner(); burner != nullptr) {
                CAudioCDROMBurner::SetEAN_UPCCode(ean, true);
                if (CDTextRecord* record = CAudioCDROMBurner::GetDiscCDTextRecord(); record != nullptr)
                    *record = disc;
            }
        }
        LException::ThrowIfError(inStream->SetMarker(end, CXStream::kFromStart));
    } catch (const LException& e) {
        DoErrorDebug("Error into CPlayList::LoadPlayListData", e.GetErrorCode());
        result = e.GetErrorCode();
    }
    BroadcastMessageToGUI(kPLMsgRebuildViews, nullptr, 0, 0);
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
    return result;
}

// ---- Full-data undo ----------------------------------------------------------------------------------------

OSStatus CPlayList::PrepareFullDataUndoSelf(CUndoRedoAction* inAction, CXStream* inStream)
{
    try {
        LException::ThrowIfNil(inStream);
        LException::ThrowIfError(CTransportUser::PrepareFullDataUndoSelf(inAction, inStream));
        *inStream << static_cast<int>(GetProjectClientIDCode()) << kPlayListDataVersion;
        LException::ThrowIfError(WriteRegionTable(inStream));
        LException::ThrowIfError(WriteCDTrackList(inStream));
        *inStream << static_cast<unsigned int>(mFirstTrackPause);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error in CPlayList::PrepareUndoSelf()", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

OSStatus CPlayList::DoFullDataUndoSelf(CUndoRedoAction* inAction, CXStream* inStream)
{
    DoCommand(0u, kPLMsgBeforeUndo, inAction, 1, 0);
    const std::uint32_t position = GetCurrentRelativePosition();
    OSStatus result = kStatusNoErr;
    {
        StStoredDataGuard guard(*this);
        try {
            LException::ThrowIfNil(inStream);
            LException::ThrowIfError(CTransportUser::DoFullDataUndoSelf(inAction, inStream));
            int code = 0;
            float version = 0.0f;
            unsigned int count = 0;
            *inStream >> code >> version >> count;
            if (static_cast<OSType>(code) != GetProjectClientIDCode())
                LException::Throw(kStatusProjectDataForeign);
            if (!(version <= kPlayListDataVersion))
                LException::Throw(kStatusProjectVersionUnreadable);
            ThrowUnlessRoom(*inStream, count, kMinTableRecord);
            std::vector<PlayListRegionInfo> table(count);
            for (PlayListRegionInfo& entry : table)
                ReadTableRecord(*inStream, &entry, false, 0);
            CDTrackRecords tracks;
            ReadCDTracks(*inStream, false, &tracks, nullptr);
            unsigned int firstPause = 0;
            *inStream >> firstPause;

            const auto stored = [&](std::int32_t inID) {
                return std::any_of(table.begin(), table.end(),
                                   [inID](const PlayListRegionInfo& e) { return e.id == inID; });
            };
            if (table.empty()) {
                LException::ThrowIfError(DoClearPlayList());
            } else {
                for (std::uint32_t i = 1; i <= GetRegionsCount();) {
                    const std::int32_t id = PlayOrderToRegionID(static_cast<std::int32_t>(i));
                    if (id == 0)
                        LException::Throw(kStatusNilPointer);
                    if (!stored(id))
                        LException::ThrowIfError(DoRemovePlayListRegion(id, true));
                    else
                        ++i;
                }
                for (const PlayListRegionInfo& entry : table) {
                    if (GetRegionPrmsByID(entry.id) != nullptr)
                        continue;
                    LException::ThrowIfError(AddStoredRegion(entry));
                }
                if (GetRegionsCount() != table.size())
                    LException::Throw(kStatusAssertion);
                for (std::size_t i = 0; i < table.size(); ++i) {
                    const std::int32_t u = RegionIDToPlayOrder(table[i].id) - 1;
                    if (u < 0)
                        LException::Throw(kStatusAssertion);
                    if (static_cast<std::size_t>(u) != i) {
                        CPlayListRegionPrms* moved = mRegions[static_cast<std::size_t>(u)];
                        mRegions.erase(mRegions.begin() + u);
                        mRegions.insert(mRegions.begin() + static_cast<std::ptrdiff_t>(i), moved);
                    }
                }
                for (const PlayListRegionInfo& entry : table)
                    LException::ThrowIfError(ApplyRegionInfo(entry));
            }
            UpdatePlayListEnd();
            ReplaceCDTracks(tracks.tracks, firstPause);
            DoGoTo(std::min(position, GetTotalLength()));
        } catch (const LException& e) {
            result = e.GetErrorCode();
        }
    }
    if (result != kStatusNoErr)
        CXAlert::DoError("ERROR: Sorry, it was not possible to complete the Undo/Redo.", nullptr, result);
    DoCommand(0u, kAGMsgAfterUndo, inAction, 1, 0);
    return result;
}
