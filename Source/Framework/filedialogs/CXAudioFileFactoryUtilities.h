#pragma once
// CXAudioFileFactoryUtilities: the file dialogs for audio files. Its save
// dialogs carry the format panel (CXAudioPutArea) and hand the chosen path
// with the chosen format, sample size, channels and rate to the caller; its
// open and choose dialogs carry the information and pre-listen panel
// (CXAudioOpenArea), whose option travels with each opened file. The kind
// selects the panel: 0 save as / open / choose, 1 new audio file, 2 new file
// from the clipboard or a pair of files, 3 new recording file; other kinds
// show none.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CAudioFilePrms.h"
#include "CXNavFileUtilities.h"
#include "FileDialogs.h"

class CAudioSamplePlayer;
class CXAudioOpenArea;
class CXAudioPutArea;

// The save answer: the chosen file, whether the user agreed to replace it,
// and the chosen parameters (only valid during the call).
using AudioSaveAsCallback = OSStatus (*)(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                                         CXFileNavigationClient* inClient, std::int32_t* ioContext);
// One opened or chosen file with the panel's option.
using AudioOpenCallback = OSStatus (*)(const std::string& inURL, std::uint8_t inOption,
                                       CXFileNavigationClient* inClient, std::int32_t* ioContext);

// What an application-modal save dialog answers.
struct AudioSaveAnswer {
    std::string path;
    bool replacing = false;
    CAudioFilePrms prms;    // file type, bits, float flag, channels, rate as chosen
};

class CXAudioFileFactoryUtilities : public CXNavFileUtilities {
public:
    static constexpr std::int32_t kKindStandard = 0;
    static constexpr std::int32_t kKindNewFile = 1;
    static constexpr std::int32_t kKindNewFromClipboard = 2;
    static constexpr std::int32_t kKindNewRecording = 3;

    // The extensions of the name swap: ".aif", ".sd2", ".wav", ".aiff",
    // ".wave", ".sd2f", ".raw" (the first three follow the format pop-up).
    CXAudioFileFactoryUtilities();
    ~CXAudioFileFactoryUtilities() override;

    // The save dialog with the panel of the kind, set from inPrms (the
    // defaults when null) and inFileType. The callback receives the answer;
    // its status is the answer of a modal dialog, -128 when cancelled; a
    // sheet answers 0 at once.
    OSStatus AskPutFile(std::int32_t inKind, const CAudioFilePrms* inPrms, const CXString& inDefaultName,
                        OSType inFileType, AudioSaveAsCallback inSaveAsCallback, DialogWindowRef inParent,
                        CXFileNavigationClient* inClient, std::int32_t* ioContext, const char* inMessage = nullptr);
    // The same dialog, application-modal: 0 with the answer, -128 when
    // cancelled. What the documents call for Save, Save As and Save a Copy As.
    OSStatus ModalAskPutFile(std::int32_t inKind, const CAudioFilePrms* inPrms, const CXString& inDefaultName,
                             OSType inFileType, CXFileNavigationClient* inClient, AudioSaveAnswer& outAnswer,
                             const char* inMessage = nullptr);

    // The open dialog for several files: each chosen file, by name without
    // regard to case, and each file opened at once from the panel reach the
    // callback with the option; a failing callback stops the rest and its
    // status is the answer. -128 when cancelled.
    OSStatus AskGetFileList(std::int32_t inKind, std::uint8_t inOption, AudioOpenCallback inOpenCallback,
                            NavTypeFilterCallback inTypeFilter, NavNameFilterCallback inNameFilter,
                            DialogWindowRef inParent, CXFileNavigationClient* inClient,
                            std::int32_t* ioContext = nullptr);
    // The choose dialog for one file: the callback receives it with the
    // option. -128 when cancelled, else the callback's status.
    OSStatus AskChooseOneFile(std::int32_t inKind, std::uint8_t inOption, AudioOpenCallback inChooseCallback,
                              NavTypeFilterCallback inTypeFilter, NavNameFilterCallback inNameFilter,
                              DialogWindowRef inParent, CXFileNavigationClient* inClient, std::int32_t* ioContext,
                              const char* inMessage = nullptr);
    // The chosen file; the option as the user left it. 'nilP' without an
    // output; -128 when cancelled (the output then stays empty).
    OSStatus ModalAskChooseOneFile(std::int32_t inKind, std::uint8_t* ioOption, FSRef* outFile,
                                   NavTypeFilterCallback inTypeFilter, NavNameFilterCallback inNameFilter,
                                   CXFileNavigationClient* inClient, std::int32_t* ioContext,
                                   const char* inMessage = nullptr);

    // The panel windows of a kind; empty for none.
    static std::string PutAreaWindow(std::int32_t inKind);
    static std::string OpenAreaWindow(std::int32_t inKind);

protected:
    using AudioPutChosen = std::function<OSStatus(const PutFileAnswer& inAnswer, CAudioFilePrms& ioPrms)>;
    // The panel of a save dialog on the dialog's parameter record; null for none.
    using PutAreaMaker = std::function<std::unique_ptr<FileDialogArea>(CAudioFilePrms* ioPrms)>;
    // Runs a save dialog on a copy of inPrms (the defaults when null) with
    // the panel the maker gives; inOnChosen receives the answer and the copy.
    OSStatus RunAudioPut(const CAudioFilePrms* inPrms, const CXString& inDefaultName, OSType inFileType,
                         DialogWindowRef inParent, CXFileNavigationClient* inClient, const char* inMessage,
                         const PutAreaMaker& inMakeArea, AudioPutChosen inOnChosen);
    // Passes a failure other than a cancel to the debug report; answers it.
    static OSStatus Reported(const char* inWhere, OSStatus inStatus);

private:
    OSStatus RunAudioPut(std::int32_t inKind, const CAudioFilePrms* inPrms, const CXString& inDefaultName,
                         OSType inFileType, DialogWindowRef inParent, CXFileNavigationClient* inClient,
                         const char* inMessage, AudioPutChosen inOnChosen);
    // Makes the preview player on the master mix; its status.
    OSStatus MakePreviewPlayer();
    OSStatus RunOpen(std::int32_t inKind, std::uint8_t inOption, bool inMultiple, AudioOpenCallback inCallback,
                     NavTypeFilterCallback inTypeFilter, NavNameFilterCallback inNameFilter,
                     CXFileNavigationClient* inClient, std::int32_t* ioContext, const char* inMessage,
                     std::vector<std::string>& outPaths, std::uint8_t& outOption);

    std::unique_ptr<CAudioSamplePlayer> mPreviewPlayer;
    std::unique_ptr<CXAudioOpenArea> mOpenArea;
};
