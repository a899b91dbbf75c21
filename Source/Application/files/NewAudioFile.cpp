#include "NewAudioFile.h"

#include "AtomicReplace.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CXFileUtilities.h"
#include "FileSystem.h"
#include "StatusCodes.h"

namespace NewAudioFile {

OSStatus Make(const std::string& inURL, bool inReplacing, const CAudioFilePrms& inPrms, const Filler& inFill)
{
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (factory == nullptr || inURL.empty())
        return kStatusNilPointer;
    FSRef made;
    if (!inReplacing && !CXFileUtilities::ExistsOnDisk(inURL)) {
        OSStatus status = factory->GetNewAudioFileFSRef(inURL, &inPrms, &made, nullptr);
        if (status == kStatusNoErr && inFill)
            status = inFill(inURL);
        // What a failure left there is no file of the user's (none was
        // there a moment ago): a header without its sound, or a part of it.
        if (status != kStatusNoErr && CXFileUtilities::ExistsOnDisk(inURL))
            FileSystem::Delete(inURL);
        return status;
    }
    // The user agreed to replace a file, but not the audio that an open
    // document or a PlayList region still reads from it.
    const FSRef target{inURL};
    if (const OSStatus refused = CAudioFileFactory::RefuseReplacingLoadedFile(&target); refused != kStatusNoErr)
        return refused;
    AtomicReplace replace(inURL);
    FileInfo info;
    info.fileType = inPrms.GetAudioFileType();
    info.fileCreator = kAudioFileCreator;
    OSStatus status = replace.Begin(&info);
    if (status == kStatusNoErr)
        status = factory->GetNewAudioFileFSRef(replace.GetTempPath(), &inPrms, &made, nullptr);
    if (status == kStatusNoErr && inFill)
        status = inFill(replace.GetTempPath());
    if (status == kStatusNoErr)
        status = replace.Commit();
    if (status != kStatusNoErr)
        replace.Abandon();
    return status;
}

} // namespace NewAudioFile
