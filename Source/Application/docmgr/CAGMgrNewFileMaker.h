#pragma once
// CAGMgrNewFileMaker: the document manager's commands that make a new audio
// file from other audio and open it in an editor document: 544 writes the
// audio clipboard into a new file, 542 joins a left and a right file into a
// stereo file. Each runs its dialogs first (the sources for 542, then the
// audio save dialog); the save dialog's answer runs the work step. It is
// the dialogs' navigation client: the choose dialogs offer audio files.

#include <cstdint>
#include <string>

#include "CXAudioFileFactoryUtilities.h"
#include "CXFileNavigationClient.h"
#include "FSRef.h"
#include "MacTypes.h"

class CAudioFilePrms;

class CAGMgrNewFileMaker : public CXFileNavigationClient {
public:
    // The clipboard is empty.
    static constexpr OSStatus kClipboardEmpty = 3721;

    struct LRToStereoCallbackStruct {
        FSRef left;
        FSRef right;
    };

    // 544: the save dialog for a file named after "Clipboard"; an empty
    // clipboard is alerted and answers 3721.
    OSStatus DoNewAudioFileFromClip();
    // The work step: the clipboard's rate and channels replace the dialog's;
    // the whole clipboard is written, the file opened.
    OSStatus DoNewAudioFileFromClip(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms);

    // 542: asks for the left then the right file (two chosen at once: the
    // second is left when its name holds "L." nearest its end; three or
    // more: a question, then again), then the save dialog. -128 when the
    // user gives up.
    OSStatus DoLRToStereo();
    // The work step: the left file's rate replaces the dialog's; the two
    // are joined into the new file, which is opened. A join that is not
    // finished leaves no new file; its failure is alerted.
    OSStatus DoLRToStereo(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                          const LRToStereoCallbackStruct* inFiles);

    // The save dialog's answers; -1 without a client.
    static OSStatus CXAFFactoryDoNewAudioFileFromClip(const std::string& inURL, bool inReplacing,
                                                      CAudioFilePrms* inPrms, CXFileNavigationClient* inClient,
                                                      std::int32_t* ioContext);
    static OSStatus CXAFFactoryDoLRToStereo(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                                            CXFileNavigationClient* inClient, std::int32_t* ioContext);

    // Which of two chosen files is the left one: the second when its name
    // holds "L." (searched from the end), else the first.
    static bool SecondIsLeft(const std::string& inSecondPath);

    bool SupportFileIdentifiedByDotExtension(const CXString& inFileName) override;
    bool SupportFileIdentifiedByOSType(OSType inFileType) override;

private:
    // The save dialog for a new file named inName (null: the new-file
    // default) whose answer goes to inCallback.
    OSStatus AskWhereToSave(const char* inName, AudioSaveAsCallback inCallback);

    const LRToStereoCallbackStruct* mPending = nullptr;
};
