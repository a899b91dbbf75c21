// The editor document's record in project files.

#include "CAudioFileEditorDoc.h"

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioGeneratorManager.h"
#include "CAudioSample.h"
#include "CFile.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr float kEditorRecordVersion = 1.0f;
constexpr OSStatus kStatusNeededFileMissing = 2403;

} // namespace

OSStatus CAudioFileEditorDoc::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    // The record is the document type as an int, the version as a float, the reference of the
    // sample's file and then the sample's own data. ReadProjectData takes the fields in this
    // order, so the two must change together.
    if (inStream == nullptr)
        return kStatusBadArgument;
    if (mSample == nullptr)
        return kStatusNilPointer;
    try {
        const std::int64_t start = inStream->GetMarker();
        *inStream << static_cast<int>(GetType()) << kEditorRecordVersion;
        FSRef file;
        file.path = mSample->GetFullPathName().GetUTF8();
        LException::ThrowIfError(CFile::SaveFSRefToStream(inStream, &file));
        LException::ThrowIfError(mSample->WriteProjectData(inStream, nullptr));
        // The length is the marker's advance since start: a record begun at 100 and ended at 340
        // gives 240.
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioFileEditorDoc::WriteProjectData", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

OSStatus CAudioFileEditorDoc::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    const std::int64_t start = inStream->GetMarker();
    try {
        int code = 0;
        float version = 0.0f;
        *inStream >> code >> version;
        if (code != static_cast<int>(GetType()))
            return kStatusProjectDataForeign;
        // Written as a negation so that a NaN version is refused too; 1.0 and lower pass, 1.5 does
        // not.
        if (!(version <= kEditorRecordVersion))
            return kStatusProjectVersionUnreadable;
        FSRef file;
        CXString stored;
        // Every failure status of the load becomes the one status 2403, returned before a sample
        // is made or changed.
        if (CFile::LoadFSRefFromStream(inStream, &file, &stored) != kStatusNoErr)
            return kStatusNeededFileMissing;
        CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
        LException::ThrowIfNil(manager);
        // A document that already has a sample keeps it and only takes in the data below;
        // otherwise Initialize runs first with the stored file, since mSample is used right after.
        if (mSample == nullptr)
            Initialize(&file, manager->GetAudioManager(), CAudioGeneratorManager::kDefaultNumOfEffectSlots, 0, nullptr);
        LException::ThrowIfError(mSample->ReadProjectData(inStream, nullptr));
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioFileEditorDoc::ReadProjectData", e.GetErrorCode());
        return e.GetErrorCode();
    }
}
