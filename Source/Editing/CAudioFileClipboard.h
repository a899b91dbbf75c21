#pragma once
// CAudioFileClipboard: the one audio clipboard of the application. It holds
// the last copied audio in a temporary AIFF file of its own, with the generic
// markers of the copied range while the marker-copy setting is on, and is a
// file player on that file, so the clipboard can be read, played and measured
// like any open file. Audio files fill it through CAudioFile::DoCopyToClipboard
// (the editing services installed by InstallEditingServices); pasting reads
// its physical file. A copy fills a new file and replaces the old one only
// when it succeeded. Main thread only.

#include <cstdint>

#include "CAudioFilePlayer.h"
#include "CProgressBarUser.h"

class CAudioFilePrms;
class CPhysicalFile;

class CAudioFileClipboard : public CAudioFilePlayer, public CProgressBarUser {
public:
    static constexpr std::uint32_t kBufferFrames = 8192;

    CAudioFileClipboard() = default;
    ~CAudioFileClipboard() override;

    // The single instance: made (an existing one disposed first), reached and released.
    static OSStatus CreateAudioFileClipStaticInstance();
    static CAudioFileClipboard* GetAudioFileClipboard();
    static void DisposeAudioFileClipStaticInstance();
    static std::uint8_t GetClipboardUsesAlsoMarkerData();
    static void SetClipboardUsesAlsoMarkerData(std::uint8_t inOn);

    // Null until something was copied.
    CPhysicalFile* GetPhysicalFile() const { return mPhysicalFile; }
    CAudioFile* GetClipboardAudioFile() const { return mAudioFile; }
    std::uint32_t GetClipboardLength() { return GetNumOfFrames(); }
    bool IsClipboardEmpty() { return GetClipboardLength() == 0; }

    // Replaces the content with the selection of the source (one channel for
    // channel codes 0 and 1), and its generic markers inside the selection.
    // An empty selection answers 0 and keeps the content.
    OSStatus FillClipboardWith(CAudioFile* inSource, CAudioSelection* inSelection, CMarkerManager* inMarkers);

private:
    // A new empty temporary clipboard file (not yet installed).
    OSStatus CreateNewClipboardFile(const CAudioFilePrms* inPrms, CPhysicalFile** outPhysical, CAudioFile** outFile);
    void InstallFile(CPhysicalFile* inPhysical, CAudioFile* inFile);

    CPhysicalFile* mPhysicalFile = nullptr;
};

// Installs what the editing model offers the layers below: the audio sample
// factory of the preview player, the services that run effects and fill the
// clipboard, and the recording settings and output rate that new files take.
// Called once at start-up (and by tests).
void InstallEditingServices();
