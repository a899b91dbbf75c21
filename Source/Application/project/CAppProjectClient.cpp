/*
 * Writes and reads the application's own record in a project as a fixed sequence of fields, in
 * which a flag tells whether each optional part follows. The reader has to take the fields in
 * exactly the order the writer put them, since no lengths are stored between the parts. The
 * objects that own the parts are reached through file-wide pointers, which the static setters
 * install and all instances share. ProjectSaveEnd and ProjectLoadEnd do the same for a second,
 * smaller record that holds the play list. Exceptions of type LException end here and become
 * status codes.
 */
#include "CAppProjectClient.h"

#include <atomic>
#include <string>
#include <vector>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioGeneratorManager.h"
#include "CAudioManager.h"
#include "CAudioMasterOutRecDoc.h"
#include "CAudioOutputManager.h"
#include "CLevelDisplayerSetter.h"
#include "CPlayListDoc.h"
#include "CTimeDisplayerSetter.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// These pointers are not owned: nothing here deletes what they lead to. Each is null until it is
// installed, and the writer then stores a flag of 0 for its part.
std::atomic<CAppProjectClient::MixGetter> gMix{nullptr};
std::atomic<CAppProjectClient::PlayListGetter> gPlayList{nullptr};
std::atomic<CProjectClient*> gControlWindow{nullptr};
std::atomic<CProjectClient*> gDrawer{nullptr};
std::atomic<CAppProjectClient::DrawerMaker> gDrawerMaker{nullptr};

// The drawer, made now if it is still to be made.
CProjectClient* Drawer()
{
    if (CProjectClient* made = gDrawer.load(); made != nullptr)
        return made;
    const CAppProjectClient::DrawerMaker make = gDrawerMaker.load();
    // The result is not stored here. The maker has to call SetDocumentsDrawer itself, or the next
    // call would make a second drawer.
    return make != nullptr ? make() : nullptr;
}
std::atomic<CAppProjectClient::MasterRecorderGetter> gMasterRecorder{nullptr};
std::atomic<CAppProjectClient::MasterRecorderRenewer> gRenewMasterRecorder{nullptr};

// A lookup that is not installed and one that answers null look the same to the callers: the part
// is absent.
CAudioManager* Mix() { return gMix.load() != nullptr ? gMix.load()() : nullptr; }
CPlayListDoc* PlayListDoc() { return gPlayList.load() != nullptr ? gPlayList.load()() : nullptr; }
CAudioMasterOutRecDoc* MasterRecorder()
{
    return gMasterRecorder.load() != nullptr ? gMasterRecorder.load()() : nullptr;
}

} // namespace

CAppProjectClient::CAppProjectClient()
{
    mIDCode = kIDCode;
    mProjectVersion = kRecordVersion;
}

void CAppProjectClient::SetControlWindow(CProjectClient* inWindow)
{
    gControlWindow.store(inWindow);
}

void CAppProjectClient::SetDocumentsDrawer(CProjectClient* inDrawer)
{
    gDrawer.store(inDrawer);
    // Taking the drawer away also drops the maker, so that a later save or load cannot build a new
    // one. To clear the drawer but keep it makeable, install the maker after this call.
    if (inDrawer == nullptr)
        gDrawerMaker.store(nullptr);
}

void CAppProjectClient::SetDocumentsDrawerMaker(DrawerMaker inMake)
{
    gDrawerMaker.store(inMake);
}

void CAppProjectClient::InstallMasterRecorder(MasterRecorderGetter inGet, MasterRecorderRenewer inRenew)
{
    gMasterRecorder.store(inGet);
    gRenewMasterRecorder.store(inRenew);
}

void CAppProjectClient::InstallLookups(MixGetter inMix, PlayListGetter inPlayList)
{
    gMix.store(inMix);
    gPlayList.store(inPlayList);
}

OSStatus CAppProjectClient::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        // The record may begin anywhere in the stream, so its length is the distance from here: a
        // start at 120 and an end at 400 give 280.
        const std::int64_t start = inStream->GetMarker();
        const CLevelDisplayerSetter* level = CLevelDisplayerSetter::GetLevelDisplayerSetter();
        const CTimeDisplayerSetter* time = CTimeDisplayerSetter::GetTimeDisplayerSetter();
        *inStream << static_cast<int>(kIDCode) << kRecordVersion
                  << static_cast<int>(level != nullptr ? level->GetDisplayMode() : 0)
                  << static_cast<int>(time != nullptr ? time->GetDisplayMode() : 0);
        // The control window, the documents drawer and the master-output
        // recorder behind their presence flags.
        CProjectClient* control = gControlWindow.load();
        *inStream << static_cast<int>(control != nullptr ? 1 : 0);
        if (control != nullptr)
            LException::ThrowIfError(control->WriteProjectData(inStream, nullptr));
        // Saving can build the drawer at this point, because Drawer calls the maker when none
        // exists yet.
        CProjectClient* drawer = Drawer();
        *inStream << static_cast<int>(drawer != nullptr ? 1 : 0);
        if (drawer != nullptr)
            LException::ThrowIfError(drawer->WriteProjectData(inStream, nullptr));
        CAudioMasterOutRecDoc* recorder = MasterRecorder();
        *inStream << static_cast<int>(recorder != nullptr ? 1 : 0);
        if (recorder != nullptr)
            LException::ThrowIfError(recorder->WriteProjectData(inStream, nullptr));
        CAudioManager* mix = Mix();
        *inStream << static_cast<int>(mix != nullptr ? 1 : 0);
        if (mix != nullptr)
            LException::ThrowIfError(mix->WriteProjectData(inStream, nullptr));
        // The output manager is reached through the generator manager, so without the latter both
        // flags are 0. Their records are not adjacent: the reserved word and rectangle lie between
        // them.
        CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
        CAudioOutputManager* output = manager != nullptr ? manager->GetAudioOutputManager() : nullptr;
        *inStream << static_cast<int>(output != nullptr ? 1 : 0);
        if (output != nullptr)
            LException::ThrowIfError(output->WriteProjectData(inStream, nullptr));
        *inStream << 0 << Rect{};
        *inStream << static_cast<int>(manager != nullptr ? 1 : 0);
        // A record cut short by a failing writer could not be read back: the
        // failure ends the save like the others.
        if (manager != nullptr)
            LException::ThrowIfError(manager->WriteProjectData(inStream, nullptr));
        *inStream << 0 << 0; // reserved, drawer visible
        // The length is set on success only; after a failure the caller's variable is unchanged.
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CVelmoraApp::WriteProjectData", e.GetErrorCode());
        // What was written before the failure stays in the stream, as nothing here moves the
        // marker back.
        return e.GetErrorCode();
    }
}

OSStatus CAppProjectClient::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        int code = 0, levelMode = 0, timeMode = 0, flag = 0;
        float version = 0.0f;
        *inStream >> code;
        // A foreign code is refused before any setting or document has been touched.
        if (static_cast<OSType>(code) != kIDCode)
            return kStatusProjectDataForeign;
        *inStream >> version >> levelMode >> timeMode;
        // The modes take effect at once, so a failure further on leaves them changed. Without a
        // setter the value has still been read, which keeps the stream in step.
        if (CLevelDisplayerSetter* level = CLevelDisplayerSetter::GetLevelDisplayerSetter())
            level->SetDisplayMode(static_cast<std::int16_t>(levelMode));
        if (CTimeDisplayerSetter* time = CTimeDisplayerSetter::GetTimeDisplayerSetter())
            time->SetDisplayMode(static_cast<std::int16_t>(timeMode));
        *inStream >> flag;
        if (flag != 0) {
            CProjectClient* control = gControlWindow.load();
            // A record is present but nobody can read it. With no length to skip it by, the fields
            // behind it cannot be found, so the load has to stop.
            if (control == nullptr)
                return kStatusProjectDataUnusable;
            LException::ThrowIfError(control->ReadProjectData(inStream, nullptr));
        }
        *inStream >> flag;
        if (flag != 0) {
            CProjectClient* drawer = Drawer();
            if (drawer == nullptr)
                return kStatusProjectDataUnusable;
            LException::ThrowIfError(drawer->ReadProjectData(inStream, nullptr));
        }
        // The master-output recorder is replaced by one made from the record,
        // or by a fresh one when the record holds none.
        if (gRenewMasterRecorder.load() != nullptr) {
            // The renewal comes before the flag is read, so the recorder is replaced whichever
            // value the flag has.
            CAudioMasterOutRecDoc* recorder = gRenewMasterRecorder.load()();
            if (recorder == nullptr)
                return kErrNilPointer;
            *inStream >> flag;
            if (flag != 0)
                LException::ThrowIfError(recorder->ReadProjectData(inStream, nullptr));
            else
                LException::ThrowIfError(recorder->Initialize(0));
        } else {
            *inStream >> flag;
            // The flag is read even without a renewer, because the mix's flag comes next. Only a
            // stored recorder record makes the project unusable here.
            if (flag != 0)
                return kStatusProjectDataUnusable;
        }
        *inStream >> flag;
        if (flag != 0) {
            CAudioManager* mix = Mix();
            if (mix == nullptr)
                return kStatusProjectDataUnusable;
            LException::ThrowIfError(mix->ReadProjectData(inStream, nullptr));
        }
        CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
        *inStream >> flag;
        if (flag != 0) {
            CAudioOutputManager* output = manager != nullptr ? manager->GetAudioOutputManager() : nullptr;
            if (output == nullptr)
                return kStatusProjectDataUnusable;
            LException::ThrowIfError(output->ReadProjectData(inStream, nullptr));
        }
        // Both values are read only to move past them.
        Rect reserved{};
        *inStream >> flag >> reserved;
        // A record with a version below 2.0 ends after the rectangle; reading on would take bytes
        // that belong to whatever follows. The writer stores exactly 2.0, which a float holds
        // without rounding, so the comparison holds for its records.
        if (version >= 2.0f) {
            *inStream >> flag;
            if (flag != 0) {
                // A missing manager throws, so unlike the plain returns above it is also reported
                // through DoErrorDebug.
                LException::ThrowIfNil(manager);
                LException::ThrowIfError(manager->ReadProjectData(inStream, nullptr));
            }
            *inStream >> flag >> flag;
        }
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CVelmoraApp::ReadProjectData", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

OSStatus CAppProjectClient::ProjectSaveEnd(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        // Cleared first, so that a save that fails or has no play list does not hand over the
        // texts of an earlier one.
        mTextsNotKept.clear();
        CPlayListDoc* playList = PlayListDoc();
        *inStream << static_cast<int>(kIDCode) << kEndRecordVersion << static_cast<int>(playList != nullptr ? 1 : 0);
        if (playList != nullptr) {
            LException::ThrowIfError(playList->WriteProjectData(inStream, nullptr));
            // The texts are looked for only after the play list was written without error.
            if (const CPlayList* model = playList->GetPlayList(); model != nullptr)
                mTextsNotKept = model->FindTextsNotKeptAsTyped();
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CVelmoraApp::ProjectSaveEnd", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

std::vector<std::string> CAppProjectClient::TakeTextsNotKeptAsTyped()
{
    std::vector<std::string> texts;
    // The swap leaves the member empty, so a second call answers an empty list until another save
    // fills it.
    texts.swap(mTextsNotKept);
    return texts;
}

OSStatus CAppProjectClient::ProjectLoadEnd(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        // The version is read to reach the flag behind it; its value is not tested.
        int code = 0, present = 0;
        float version = 0.0f;
        *inStream >> code >> version >> present;
        if (static_cast<OSType>(code) != kIDCode)
            return kStatusProjectDataForeign;
        if (present != 0) {
            CPlayListDoc* playList = PlayListDoc();
            // A stored play list without a document to take it is left unread and does not fail
            // the load. LoadRecords in CVelmoraProject reads nothing after this record, so the
            // marker's position does no harm.
            if (playList == nullptr)
                return kStatusNoErr;
            // The play list's status is returned as it is, without an exception, so DoErrorDebug
            // is not called for it here.
            return playList->ReadProjectData(inStream, nullptr);
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CVelmoraApp::ProjectLoadEnd", e.GetErrorCode());
        return e.GetErrorCode();
    }
}
