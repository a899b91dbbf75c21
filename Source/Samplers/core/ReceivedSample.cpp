/*
 * Turns a finished sample in memory into audio on disk, either as an edit of an open file or as a
 * new file. Both paths create an empty file, write the floats in one synchronous call, and only
 * then record the frame count. ReplaceFileAudio reopens its temporary file and hands its physical
 * file to the edit, while WriteNewFile commits a finished file over the target path. A status
 * variable carries the first failure past the remaining steps to the releases at the end.
 */
#include "ReceivedSample.h"

#include "AtomicReplace.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CAudioMidiPrms.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "FSRef.h"
#include "StatusCodes.h"

namespace {

// The files that back received audio: the edit lists read from their disk
// files, so they stay open for the rest of the session (as the clipboard's).
std::vector<CAudioFile*>& Backing()
{
    // Never destroyed: the files stay open until the process ends.
    static auto* sFiles = new std::vector<CAudioFile*>;
    return *sFiles;
}

} // namespace

namespace ReceivedSample {

OSStatus ReplaceFileAudio(CAudioFile* inFile, const std::vector<float>& inSamples, float inRate,
                          const CAudioLoop& inLoop)
{
    if (inFile == nullptr)
        return kStatusNilPointer;
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    CAudioFilePrms* prms = inFile->GetAudioFilePrms();
    if (factory == nullptr || prms == nullptr) {
        // Either pointer can be the missing one, so a parameter object that was obtained still has
        // to be released before leaving.
        if (prms != nullptr)
            prms->Release(nullptr);
        return kStatusNilPointer;
    }
    prms->SetNumOfChannels(1);
    // Nothing is written yet, so the temporary file starts with 0 frames; the real count follows
    // once the write has succeeded.
    prms->SetNumOfFrames(0);
    prms->SetSamplingFreq(inRate);
    // A file of the temporary folder that backs the edit (and its undo);
    // opened for synchronous reading and writing only.
    CAudioFile* temp = nullptr;
    FSRef ref;
    OSStatus status = factory->GetNewEmptyTempAudioFileFSRef(&ref, prms, 0);
    if (status == 0)
        status = factory->GetAudioFileFromFile(&temp, &ref, 0, CAudioFile::kPropSyncRead | CAudioFile::kPropSyncWrite,
                                               0, 0, 0, nullptr);
    if (status == 0 && temp == nullptr)
        status = kStatusNilPointer;
    // An empty sample skips the write and goes on with 0 frames, so the edit then replaces the
    // file's audio with nothing.
    if (status == 0 && !inSamples.empty()) {
        float* buffers[1] = {const_cast<float*>(inSamples.data())};
        unsigned long taken = 0;
        status = temp->SaveOrigSync(buffers, 1, static_cast<unsigned long>(inSamples.size()), &taken, 0, 0);
        // A short write counts as a failure even when the call reports none: 44000 frames taken of
        // 44100 must not reach the edit.
        if (status == 0 && taken != inSamples.size())
            status = kStatusGeneralFailure;
    }
    if (status == 0) {
        prms->SetNumOfFrames(static_cast<std::uint32_t>(inSamples.size()));
        status = temp->SetAudioFilePrms(prms);
    }
    // Opened again, the file's edit list holds what was written.
    if (status == 0) {
        temp->Release(nullptr);
        // Cleared so that a failed reopening does not lead to a second release of the same object
        // at the end.
        temp = nullptr;
        status = factory->GetAudioFileFromFile(&temp, &ref, 0, CAudioFile::kPropSyncRead, 0, 1, 0, nullptr);
        if (status == 0 && (temp == nullptr || temp->GetNumOfFrames() != inSamples.size()))
            status = kStatusGeneralFailure;
    }
    if (status == 0) {
        // The selection covers the old audio from frame 0 to its current end, whatever the new
        // length: 1000 old frames can give way to 5000 new ones.
        CAudioSelection all(kChannelBoth, 0, inFile->GetNumOfFrames());
        CEPrmsReplace replace;
        replace.mSelection = &all;
        replace.mSourcePhFile = temp->GetPhysicalFile();
        status = inFile->DoEdit(kOpCodeReplace, &replace);
    }
    if (status == 0) {
        // Rate and loop come after the edit because the loop's positions count frames of the new
        // audio and may lie beyond the end of the old.
        inFile->SetSamplingFreq(inRate);
        status = inFile->SetAudioLoop(&inLoop);
    }
    if (temp != nullptr) {
        if (status == 0)
            Backing().push_back(temp);
        else
            temp->Release(nullptr);
    }
    prms->Release(nullptr);
    return status;
}

OSStatus ReplaceFileAudio(CAudioFile* inFile, const std::vector<float>& inSamples, const CAudioFilePrms& inPrms)
{
    CAudioLoop loop;
    inPrms.GetAudioLoop(&loop);
    CAudioMidiPrms midi;
    inPrms.GetAudioMidiPrms(&midi);
    // The loop and rate travel through the other overload; the note settings are applied only
    // after it succeeds, so a failed replacement does not touch them.
    OSStatus status = ReplaceFileAudio(inFile, inSamples, inPrms.GetSamplingFreq(), loop);
    if (status == 0)
        status = inFile->SetAudioMidiPrms(&midi);
    return status;
}

OSStatus WriteNewFile(const std::string& inPath, const std::vector<float>& inSamples, float inRate,
                      const CAudioLoop& inLoop)
{
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (factory == nullptr)
        return kStatusNilPointer;
    AtomicReplace replace(inPath);
    // Begin has to succeed before GetTempPath is used below, and nothing takes the place of the
    // target until Commit.
    OSStatus status = replace.Begin();
    if (status != 0)
        return status;
    CAudioFilePrms prms;
    prms.SetFileType(kAudioFileTypeAIFF);
    prms.SetNumOfChannels(1);
    prms.SetBitPerSample(16);
    prms.SetSamplingFreq(inRate);
    prms.SetNumOfFrames(0);
    FSRef ref;
    status = factory->GetNewAudioFileFSRef(replace.GetTempPath(), &prms, &ref, nullptr);
    CAudioFile* file = nullptr;
    if (status == 0)
        status = factory->GetAudioFileFromFile(&file, &ref, 0, CAudioFile::kPropSyncRead | CAudioFile::kPropSyncWrite,
                                               0, 0, 0, nullptr);
    if (status == 0 && file == nullptr)
        status = kStatusNilPointer;
    if (status == 0 && !inSamples.empty()) {
        float* buffers[1] = {const_cast<float*>(inSamples.data())};
        unsigned long taken = 0;
        status = file->SaveOrigSync(buffers, 1, static_cast<unsigned long>(inSamples.size()), &taken, 0, 0);
        if (status == 0 && taken != inSamples.size())
            status = kStatusGeneralFailure;
    }
    if (status == 0) {
        // The count and the loop are stored together after the write, when the frames that the
        // loop refers to exist in the file.
        prms.SetNumOfFrames(static_cast<std::uint32_t>(inSamples.size()));
        prms.SetAudioLoop(&inLoop);
        status = file->SetAudioFilePrms(&prms);
    }
    // The file is released on success and failure alike, and before Commit, so this function no
    // longer holds it when it is moved over the target path.
    if (file != nullptr)
        file->Release(nullptr);
    if (status == 0)
        status = replace.Commit();
    return status;
}

} // namespace ReceivedSample
