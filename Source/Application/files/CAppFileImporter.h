#pragma once
// CAppFileImporter: brings in a file of a format the program does not read
// itself (MP3 and the other formats of the media library): its sound is
// converted into a new AIFF file at a place the user chooses, and that file
// opens in an editor document. The application's import command (which asks
// for any file first) and every way of opening such a file by name (the
// command line, the open dialog, drops, after the user agreed to convert)
// end here. It is the file dialogs' navigation client: the import dialog
// shows every file.

#include <cstdint>
#include <string>

#include "CXFileNavigationClient.h"
#include "MacTypes.h"

class CQTMovie;

class CAppFileImporter : public CXFileNavigationClient {
public:
    // The stop alert of a conversion that failed: list and entry.
    static constexpr std::int16_t kFailureList = 12015;
    static constexpr std::int16_t kFailureEntry = 1;

    // The question asked before a file is converted; true when the user
    // agreed.
    static bool AskToConvert();

    // Asks for one file of any kind and imports it: -128 when cancelled,
    // 'nilP' without a document manager, else the import's status.
    OSStatus DoImportByQuickTime();
    // Asks where the AIFF file goes (the source's name with ".aif"
    // proposed), converts the sound into it and opens it. A source that
    // cannot be decoded, one of more than two channels (refused before the
    // place is asked) or a conversion that fails is alerted and no file is
    // left behind (an existing file chosen for replacing stays as it was).
    // 0 after a finished attempt, -128 when cancelled, 'nilP' without a
    // document manager or path.
    OSStatus DoImportByQuickTime(const std::string& inPath);

    bool SupportFileIdentifiedByDotExtension(const CXString&) override { return true; }
    bool SupportFileIdentifiedByOSType(OSType) override { return true; }

private:
    // The save dialog's answer: converts the pending sound into the file.
    static OSStatus PutFileChosen(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                                  std::int32_t* ioUnused);

    CQTMovie* mMovie = nullptr; // the sound being imported, while the save dialog is up
};
