#include "CVelmoraProject.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "AppCommands.h"
#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAppProjectClient.h"
#include "CAudioDriverRouter.h"
#include "CAudioExtSendsMgr.h"
#include "CAUiDoc.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CAudioInputDoc.h"
#include "CAudioInputRecorderDoc.h"
#include "CFile.h"
#include "CPlayListDoc.h"
#include "CProjectClient.h"
#include "CVSTiDoc.h"
#include "CXAlert.h"
#include "CXApplication.h"
#include "FileSystem.h"
#include "LException.h"
#include "NavDLGModalOnlySetter.h"
#include "StatusCodes.h"

namespace {

std::atomic<CVelmoraProject::AdoptDocument> gAdopter{nullptr};

// The audio driver suspended for one scope (reading the documents would
// otherwise race the render of half-made generators).
class StSuspendedDriver {
public:
    StSuspendedDriver() : mSuspended(CAudioDriverRouter::sSuspendAudioDriver() == kStatusNoErr) {}
    ~StSuspendedDriver()
    {
        if (mSuspended)
            CAudioDriverRouter::sResumeAudioDriver();
    }
    StSuspendedDriver(const StSuspendedDriver&) = delete;
    StSuspendedDriver& operator=(const StSuspendedDriver&) = delete;

private:
    bool mSuspended;
};

// The question about a document whose file is gone: 1 Skip, 3 Replace,
// anything else aborts.
std::int16_t AskAboutMissingDocumentFile(const std::string& inName)
{
    const std::string text =
        CAppError::GetListTextWithFallback(12020, 8) + inName + CAppError::GetListTextWithFallback(12020, 9);
    return CXAlert::DoWarning(text.c_str(), nullptr, CVelmoraProject::kStatusFileMissing, "Skip", "Abort", "Replace");
}

// The question about an instrument whose plug-in is not installed: 1 Skip,
// anything else aborts.
std::int16_t AskAboutMissingPlugIn(OSStatus inCode)
{
    return CXAlert::DoWarning("A plug-in instrument of this project is not installed.",
                              "Skip opens the project without it.", inCode, "Skip", "Abort", nullptr);
}

// A new document of a type that is re-created from its record (other than
// the editor); null for any other type.
std::unique_ptr<CAudioGeneratorDoc> MakeGeneratorDocument(std::uint32_t inType)
{
    switch (inType) {
    case kDocTypeLiveInput:
        return std::make_unique<CAudioInputDoc>();
    case kDocTypeInputRecorder:
        return std::make_unique<CAudioInputRecorderDoc>();
    case kDocTypePlugInInstrument:
        return std::make_unique<CVSTiDoc>();
    case kDocTypeAudioUnitInstrument:
        return std::make_unique<CAUiDoc>();
    default:
        return nullptr;
    }
}

// A live input, input recorder or plug-in instrument document made from its
// record; a record that cannot be read leaves no document (the rest of the
// project loads), a plug-in that is not installed asks whether to go on.
// Answers the load's status.
OSStatus LoadGeneratorRecord(CXStream* inFile, std::uint32_t inType)
{
    std::unique_ptr<CAudioGeneratorDoc> document = MakeGeneratorDocument(inType);
    if (document == nullptr)
        return kStatusNoErr;
    const OSStatus status = document->ReadProjectData(inFile, nullptr);
    if (status == kStatusNoErr) {
        CAudioGeneratorDoc* adopted = document.release();
        if (CVelmoraProject::AdoptDocument adopt = gAdopter.load(); adopt != nullptr)
            adopt(adopted);
        return kStatusNoErr;
    }
    document.reset();
    if (status == -9371 || status == -9372)
        return AskAboutMissingPlugIn(status) == 1 ? kStatusNoErr : kStatusUserCanceled;
    CAppError::DoErrorByCode(status, 0);
    return kStatusNoErr;
}

// A client that lives as long as the program (the batch document, a
// permanent generator document) and reads its record in place; the other
// documents are re-created from theirs instead.
CProjectClient* FindStandingClient(const TPPArray<CProjectClient*>& inClients, OSType inIDCode)
{
    for (std::uint32_t i = 1; i <= inClients.GetCount(); ++i) {
        CProjectClient* client = inClients[i];
        if (client == nullptr || client->GetProjectClientIDCode() != inIDCode)
            continue;
        const auto* document = dynamic_cast<CAudioGeneratorDoc*>(client);
        if (document == nullptr || document->IsPermanent())
            return client;
    }
    return nullptr;
}

} // namespace

OSStatus CVelmoraProject::CreateProjectManagerStaticInstance(CAppProjectClient* inAppClient)
{
    DisposeProjectManagerStaticInstance();
    auto* manager = new (std::nothrow) CVelmoraProject(inAppClient);
    if (manager == nullptr) {
        CXAlert::DoError("CProjectManager::CreateProjectManagerStaticInstance FAILED!!", nullptr, kStatusMemFull);
        return kStatusMemFull;
    }
    gProjectManager = manager;
    return kStatusNoErr;
}

CVelmoraProject::CVelmoraProject(CAppProjectClient* inAppClient) : mAppClient(inAppClient)
{
    SetProjectFileType(kDefaultProjectFileType);
}

void CVelmoraProject::InstallAdopter(AdoptDocument inAdopter) { gAdopter.store(inAdopter); }

bool CVelmoraProject::MustAskSaveChanges() const
{
    if (GetProjectClients().IsEmpty())
        return false;
    for (const CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList()) {
        if (const auto* playList = dynamic_cast<const CPlayListDoc*>(document); playList != nullptr) {
            if (playList->IsModified() && playList->GetRegionsCount() > 0)
                return true;
            continue;
        }
        if (!document->IsPermanent() && !document->IsClosed())
            return true;
    }
    return false;
}

OSStatus CVelmoraProject::DoCloseAll(std::uint8_t, std::uint8_t, std::uint8_t)
{
    NavDLGModalOnlySetter modalOnly;
    StSuspendedDriver suspended;
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    const std::vector<CAudioGeneratorDoc*> documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
    for (CAudioGeneratorDoc* document : documents) {
        if (auto* playList = dynamic_cast<CPlayListDoc*>(document); playList != nullptr) {
            playList->DoNewPlayList(false);
            // The workspace is emptied of its windows too.
            CXApplication::ProcessCommandByApp(AppCmd::kHidePlayListWindow, nullptr);
            continue;
        }
        // The batch processor stays; its items go with their documents.
        if (manager == nullptr || document->IsPermanent() || document->IsClosed())
            continue;
        CloseDocumentParams close;
        close.flag2 = 1;
        close.document = document;
        manager->DoCommand(kAGMgrCmdCloseDocument, &close);
    }
    return kStatusNoErr;
}

OSStatus CVelmoraProject::DoSaveSelf()
{
    CFile* file = GetProjectFile();
    if (file == nullptr)
        return kStatusNilPointer;
    try {
        LException::ThrowIfError(file->SetMarker(0, CXStream::kFromStart));
        const TPPArray<CProjectClient*>& clients = GetProjectClients();
        std::uint32_t count = 0;
        for (std::uint32_t i = 1; i <= clients.GetCount(); ++i)
            if (clients[i] != nullptr)
                ++count;
        unsigned char body[4] = {static_cast<unsigned char>(count >> 24), static_cast<unsigned char>(count >> 16),
                                 static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count)};
        LException::ThrowIfError(file->SaveChunk(kFileChunkID, body, 4, -1));
        for (std::uint32_t i = 1; i <= clients.GetCount(); ++i) {
            CProjectClient* client = clients[i];
            if (client == nullptr)
                continue;
            *file << static_cast<unsigned int>(client->GetProjectClientIDCode());
            const std::int64_t at = file->GetMarker();
            *file << std::uint32_t{0};
            LException::ThrowIfError(client->WriteProjectData(file, nullptr));
            LException::ThrowIfError(file->UpdateChunkLength(at, 1));
        }
        *file << static_cast<unsigned int>(kEndChunkID);
        const std::int64_t at = file->GetMarker();
        *file << std::uint32_t{0};
        if (mAppClient != nullptr)
            LException::ThrowIfError(mAppClient->ProjectSaveEnd(file));
        LException::ThrowIfError(file->UpdateChunkLength(at, 1));
        return kStatusNoErr;
    } catch (const LException& e) {
        const OSStatus code = e.GetErrorCode();
        if (!CAppError::DoErrorByCode(code, 0))
            CAppError::DoErrorByID(12020, 3, code, 0);
        return code;
    }
}

OSStatus CVelmoraProject::TellTextsNotKeptAsTyped(OSStatus inSaved)
{
    if (mAppClient == nullptr)
        return inSaved;
    const std::vector<std::string> texts = mAppClient->TakeTextsNotKeptAsTyped();
    if (inSaved == kStatusNoErr)
        CPlayListDoc::TellTextsNotKeptAsTyped("The project", texts);
    return inSaved;
}

OSStatus CVelmoraProject::DoSave()
{
    return TellTextsNotKeptAsTyped(CProjectManager::DoSave());
}

OSStatus CVelmoraProject::DoSaveAs(const std::string& inURL, bool inReplacing)
{
    return TellTextsNotKeptAsTyped(CProjectManager::DoSaveAs(inURL, inReplacing));
}

OSStatus CVelmoraProject::DoSaveACopyAs(const std::string& inURL, bool inReplacing)
{
    return TellTextsNotKeptAsTyped(CProjectManager::DoSaveACopyAs(inURL, inReplacing));
}

OSStatus CVelmoraProject::DoLoadSelf()
{
    StSuspendedDriver suspended;
    if (GetProjectFile() == nullptr)
        return kStatusNilPointer;
    try {
        return LoadRecords();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
}

OSStatus CVelmoraProject::DoCheckSelf(CFile& inFile)
{
    try {
        const std::int64_t length = inFile.GetLength();
        LException::ThrowIfError(inFile.SetMarker(0, CXStream::kFromStart));
        CXStream::ChunkHeader header;
        if (length < static_cast<std::int64_t>(CXStream::kChunkHeaderSize + 4))
            return kStatusProjectDataUnusable;
        LException::ThrowIfError(inFile.GetCurrentChunkHeader(&header));
        if (header.chunkID != kFileChunkID || header.chunkLength != 4)
            return kStatusProjectDataUnusable;
        unsigned int count = 0;
        inFile >> count;
        // Each chunk after the header: its own header and its body within the
        // file. Records beyond the count and the closing record are chunks too.
        std::uint64_t records = 0;
        while (inFile.GetMarker() < length) {
            const std::int64_t at = inFile.GetMarker();
            if (length - at < static_cast<std::int64_t>(CXStream::kChunkHeaderSize))
                return kStatusProjectDataUnusable;
            LException::ThrowIfError(inFile.GetCurrentChunkHeader(&header));
            if (static_cast<std::int64_t>(header.chunkLength) > length - inFile.GetMarker())
                return kStatusProjectDataUnusable;
            std::int64_t next = at + static_cast<std::int64_t>(CXStream::kChunkHeaderSize + header.chunkLength);
            // The pad byte of an odd body, as the loader skips it.
            if ((header.chunkLength & 1) != 0 && next < length)
                ++next;
            LException::ThrowIfError(inFile.SetMarker(next, CXStream::kFromStart));
            if (records < count)
                ++records;
            else if (header.chunkID != kEndChunkID)
                return kStatusProjectDataUnusable;
        }
        return records == count ? kStatusNoErr : kStatusProjectDataUnusable;
    } catch (const LException&) {
        return kStatusProjectDataUnusable;
    }
}

OSStatus CVelmoraProject::LoadRecords()
{
    CFile* file = GetProjectFile();
    // A plug-in that is gone is named with the project it was in.
    const CAudioExtSendsMgr::StReadOrigin origin("in the project \u201C" +
                                                 FileSystem::GetName(file->GetFileRef().path) + "\u201D");
    LException::ThrowIfError(file->SetMarker(0, CXStream::kFromStart));
    CXStream::ChunkHeader header;
    LException::ThrowIfError(file->GetCurrentChunkHeader(&header));
    if (header.chunkID != kFileChunkID || header.chunkLength != 4)
        return kStatusProjectDataUnusable;
    unsigned int count = 0;
    *file >> count;
    // Every record takes at least its 8-byte header.
    if (count > static_cast<std::uint64_t>(file->GetLength() - file->GetMarker()) / 8)
        return kStatusProjectDataUnusable;
    for (unsigned int n = 0; n < count; ++n) {
        const std::int64_t recordStart = file->GetMarker();
        LException::ThrowIfError(file->GetCurrentChunkHeader(&header));
        if (header.chunkLength > static_cast<std::uint64_t>(file->GetLength() - file->GetMarker()))
            return kStatusProjectDataUnusable;
        if (header.chunkID == kDocTypeAudioFileEditor) {
            const std::int64_t bodyStart = file->GetMarker();
            auto document = std::make_unique<CAudioFileEditorDoc>();
            const OSStatus status = document->ReadProjectData(file, nullptr);
            if (status == kStatusNoErr) {
                // The record showed or hid its window as it was stored: an
                // editor that was hidden stays hidden.
                CAudioFileEditorDoc* adopted = document.release();
                if (AdoptDocument adopt = gAdopter.load(); adopt != nullptr)
                    adopt(adopted);
            } else if (status == kStatusFileMissing) {
                // The name of the stored file, after the record's code and version.
                document.reset();
                LException::ThrowIfError(file->SetMarker(bodyStart + 8, CXStream::kFromStart));
                const std::string stored = file->ReadLongCString(CFile::kMaxStoredPathLength);
                const std::int16_t answer = AskAboutMissingDocumentFile(FileSystem::GetName(stored));
                if (answer != 1 && answer != 3)
                    return kStatusUserCanceled;
            } else if (status != kStatusSkipped) {
                return static_cast<std::int16_t>(status);
            }
        } else if (header.chunkID == kDocTypeLiveInput || header.chunkID == kDocTypeInputRecorder ||
                   header.chunkID == kDocTypePlugInInstrument || header.chunkID == kDocTypeAudioUnitInstrument) {
            if (const OSStatus status = LoadGeneratorRecord(file, header.chunkID); status != kStatusNoErr)
                return status;
        } else if (header.chunkID == CAppProjectClient::kIDCode && mAppClient != nullptr) {
            if (const OSStatus status = mAppClient->ReadProjectData(file, nullptr); status != kStatusNoErr)
                return status;
        } else if (CProjectClient* client = FindStandingClient(GetProjectClients(), header.chunkID);
                   client != nullptr && client != mAppClient) {
            // A record it cannot read is reported by the client and skipped; the
            // rest of the project still loads.
            client->ReadProjectData(file, nullptr);
        }
        // The next record by the stored length, whatever the reader took.
        LException::ThrowIfError(file->SetMarker(recordStart, CXStream::kFromStart));
        LException::ThrowIfError(file->GoToNextChunk(nullptr));
    }
    std::int64_t end = 0;
    if (file->FindChunk(kEndChunkID, 0, &end) == kStatusNoErr && mAppClient != nullptr)
        return mAppClient->ProjectLoadEnd(file);
    return kStatusNoErr;
}
