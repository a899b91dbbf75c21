#pragma once
// CXNavRawAudioFile: the audio file dialogs with the raw-data panel
// (CXRawDataArea) in place of the audio panels. Its save dialog saves a
// selection as headerless sample data, handing the description the user
// chose to the callback; its open and choose dialogs take files as raw
// data, each reaching the callback with the panel's option and description
// (which starts from the defaults of a parameter record: 2 channels, 16
// bits, 44100 Hz, big-endian, offset 0).

#include <cstdint>
#include <string>

#include "CXAudioFileFactoryUtilities.h"

// One file to take as raw data, with the panel's option and description
// (only valid during the call).
using RawOpenCallback = OSStatus (*)(const std::string& inURL, std::uint8_t inOption, CAudioFilePrms* inPrms,
                                     CXFileNavigationClient* inClient, std::int32_t* ioContext);

class CXNavRawAudioFile : public CXAudioFileFactoryUtilities {
public:
    using CXAudioFileFactoryUtilities::AskChooseOneFile;
    using CXAudioFileFactoryUtilities::AskGetFileList;
    using CXAudioFileFactoryUtilities::AskPutFile;

    // The save dialog set from a copy of inPrms (the defaults when null);
    // the callback receives the copy as the panel left it. Modal: -128
    // when cancelled, else the callback's status; a sheet answers 0.
    OSStatus AskPutFile(const CAudioFilePrms* inPrms, const CXString& inDefaultName, OSType inFileType,
                        AudioSaveAsCallback inSaveAsCallback, DialogWindowRef inParent,
                        CXFileNavigationClient* inClient, std::int32_t* ioContext, const char* inMessage = nullptr);
    // The open dialog for several files: each reaches the callback, by name
    // without regard to case; a failing callback stops the rest and its
    // status is the answer. -128 when cancelled.
    OSStatus AskGetFileList(std::uint8_t inOption, RawOpenCallback inOpenCallback, NavTypeFilterCallback inTypeFilter,
                            NavNameFilterCallback inNameFilter, DialogWindowRef inParent,
                            CXFileNavigationClient* inClient, std::int32_t* ioContext = nullptr);
    // The choose dialog for one file: -128 when cancelled, else the
    // callback's status.
    OSStatus AskChooseOneFile(std::uint8_t inOption, RawOpenCallback inChooseCallback,
                              NavTypeFilterCallback inTypeFilter, NavNameFilterCallback inNameFilter,
                              DialogWindowRef inParent, CXFileNavigationClient* inClient, std::int32_t* ioContext,
                              const char* inMessage = nullptr);

private:
    OSStatus RunRawOpen(std::uint8_t inOption, bool inMultiple, RawOpenCallback inCallback,
                        NavTypeFilterCallback inTypeFilter, NavNameFilterCallback inNameFilter,
                        CXFileNavigationClient* inClient, std::int32_t* ioContext, const char* inMessage);
};
