// CVelmoraApp: files added to the PlayList through their editor documents,
// and DDP images imported into it.

#include "CVelmoraApp.h"

#include "CAudioCDTrackInfo.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CPLNewTrack.h"
#include "CPLNewTrackPrms.h"
#include "CPlayListDoc.h"
#include "CXAudioFileFactoryUtilities.h"
#include "FileSystem.h"
#include "StatusCodes.h"

namespace {

// Editor document commands: add the file's region list, add the whole file,
// add the prepared track.
constexpr std::int32_t kEditorCmdAddRegionList = 1725;
constexpr std::int32_t kEditorCmdAddWholeFile = 1701;
constexpr std::int32_t kEditorCmdAddTrack = 1718;

OSStatus AddChosenFile(const std::string& inURL, std::uint8_t, CXFileNavigationClient*, std::int32_t*)
{
    CVelmoraApp* app = CVelmoraApp::GetVelmoraApp();
    return app == nullptr ? kStatusNilPointer : app->DoAddAudioFilesToPlayList(inURL, 0);
}

} // namespace

CAudioFileEditorDoc* CVelmoraApp::OpenForPlayList(const FSRef& inFile, std::uint8_t inShow, OSStatus* outStatus)
{
    *outStatus = kStatusNoErr;
    if (!mDocManager) {
        *outStatus = kStatusNilPointer;
        return nullptr;
    }
    CAudioFileEditorDoc* document = mDocManager->OpenAudioFileEditorDoc(inFile, 0, nullptr, outStatus, inShow != 0);
    if (*outStatus == kStatusAlreadyOpen)
        *outStatus = kStatusNoErr;
    return document;
}

OSStatus CVelmoraApp::DoAddAudioFilesToPlayList(std::uint8_t, std::uint8_t)
{
    if (mPlayListDoc == nullptr)
        return kStatusNilPointer;
    mPlayListDoc->MakeCurrent();
    CXAudioFileFactoryUtilities dialogs;
    return dialogs.AskGetFileList(CXAudioFileFactoryUtilities::kKindStandard, 0, &AddChosenFile,
                                  &CXFileNavigationClient::NavNavSupportFileByOSTypeCallback,
                                  &CXFileNavigationClient::NavNavSupportFileByDotExtCallback, nullptr, nullptr);
}

OSStatus CVelmoraApp::DoAddAudioFilesToPlayList(const std::string& inURL, std::uint8_t inShow)
{
    if (mPlayListDoc == nullptr)
        return kStatusNilPointer;
    if (inURL.empty())
        return kStatusAssertion;
    return DoAddAudioFileToPlayListByFSRef(FSRef{inURL}, 1, inShow);
}

OSStatus CVelmoraApp::DoAddAudioFileToPlayListByFSRef(const FSRef& inFile, std::uint8_t inRegionList,
                                                      std::uint8_t inShow)
{
    if (mPlayListDoc == nullptr)
        return kStatusNoErr;
    if (inFile.IsEmpty())
        return kStatusNilPointer;
    OSStatus status = kStatusNoErr;
    CAudioFileEditorDoc* document = OpenForPlayList(inFile, inShow, &status);
    if (document == nullptr)
        return status;
    document->ObeyCommand(inRegionList != 0 ? kEditorCmdAddRegionList : kEditorCmdAddWholeFile, nullptr);
    mPlayListDoc->MakeCurrent();
    return kStatusNoErr;
}

OSStatus CVelmoraApp::DoAddAudioFileToPlayListByFSRef(CPLNewTrack* inTrack, std::uint8_t inShow)
{
    if (inTrack == nullptr || inTrack->GetAudioCDTrackInfo() == nullptr)
        return kStatusNilPointer;
    OSStatus status = kStatusNoErr;
    CAudioFileEditorDoc* document = OpenForPlayList(inTrack->GetAudioCDTrackInfo()->GetFile(), inShow, &status);
    if (document == nullptr)
        return status;
    document->ObeyCommand(kEditorCmdAddTrack, inTrack);
    return inTrack->GetTrackRef() != nullptr ? kStatusNoErr : kStatusAssertion;
}

OSStatus CVelmoraApp::DoImportDDPIntoPlayList(const std::string& inURL)
{
    if (inURL.empty() || mPlayListDoc == nullptr)
        return kStatusNilPointer;
    if (!FileSystem::IsFolder(inURL))
        return kStatusAssertion;
    return mPlayListDoc->DoImportDDP(inURL);
}

bool CVelmoraApp::ObeyPlayListCommand(std::int32_t inCommand, void* ioParam)
{
    switch (inCommand) {
    case kCmdAddFilesToPlayList:
    case kCmdAddFilesToPlayListToo:
        DoAddAudioFilesToPlayList(inCommand == kCmdAddFilesToPlayListToo ? 1 : 0, 0);
        return true;
    case kCmdAddPlayListTrack:
        if (mPlayListDoc != nullptr && ioParam != nullptr)
            mPlayListDoc->DoAddNewTrack(static_cast<CPLNewTrackPrms*>(ioParam));
        return true;
    case kCmdAddTrackByRequest:
        DoAddAudioFileToPlayListByFSRef(static_cast<CPLNewTrack*>(ioParam), 0);
        return true;
    case kCmdImportDDPIntoPlayList:
        if (ioParam != nullptr)
            DoImportDDPIntoPlayList(*static_cast<const std::string*>(ioParam));
        return true;
    default:
        return false;
    }
}
