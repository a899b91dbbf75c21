#pragma once
// CAppFileCreator: the application's ways of making a document from a file
// the user describes: the New audio file dialog, and headerless sample data
// opened with a format the user gives (the raw import command, and any file
// of a kind the program does not know). The open requests go to the
// document manager as command 501. It is the file dialogs' navigation
// client: the raw import dialog shows every file.

#include <cstdint>
#include <string>

#include "CXFileNavigationClient.h"
#include "MacTypes.h"

class CAudioFilePrms;

class CAppFileCreator : public CXFileNavigationClient {
public:
    // The New audio file dialog; 0 without a document manager, -128 when
    // cancelled, else the dialog's answer.
    OSStatus AskNewAudioFileByUser();
    // Makes the file chosen in that dialog (replacing an existing one only
    // once the new one is made) and opens it. A file that cannot be made is
    // alerted and its status answered; nothing is opened then.
    OSStatus DoNewAudioFileByUser(const std::string& inURL, bool inReplacing, const CAudioFilePrms* inPrms);

    // The raw open dialog: one file of any kind, its format given in the
    // dialog's panel; 0 without a document manager, -128 when cancelled,
    // else the open's status.
    OSStatus AskImportRawAudioFile(std::uint8_t inShow);
    // The raw format dialog on a file (16-bit big-endian stereo at 44100 Hz
    // without header proposed), then the open; -128 when cancelled.
    OSStatus AskRawFormatAndOpen(const std::string& inURL, std::uint8_t inShow);
    // Opens headerless sample data described by inPrms, its window shown
    // unless inShow is 0: 'nilP' without a path, document manager or
    // parameters.
    OSStatus DoOpenRawAudioFile(const std::string& inURL, std::uint8_t inShow, CAudioFilePrms* inPrms);

    // The save dialog's answer: DoNewAudioFileByUser of the client, -1
    // without one.
    // The raw open dialog's answer: DoOpenRawAudioFile of the client, -1
    // without one.
    static OSStatus NavDoOpenRawDataCallback(const std::string& inURL, std::uint8_t inShow, CAudioFilePrms* inPrms,
                                             CXFileNavigationClient* inClient, std::int32_t* ioContext);
    static OSStatus CXAFFactoryDoNewAudioFile(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                                              CXFileNavigationClient* inClient, std::int32_t* ioContext);

    bool SupportFileIdentifiedByDotExtension(const CXString&) override { return true; }
    bool SupportFileIdentifiedByOSType(OSType) override { return true; }
};
