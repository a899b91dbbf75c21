#pragma once
// CAudioCDROMBurner: burns an audio CD from a CD image through a burner
// device of our layer (libburn on a real drive, the recording double in the
// tests). It is given one description per CD track (CAudioCDTrackInfo whose
// file is the image, with pause and start in frames of the image), lets the
// user choose a drive and a speed, waits for a blank disc, lays the disc out
// (every index rounded down to a sector once; the first track's index 01 at
// least 150 sectors in; lengths from the frames of the image, the image's
// last sector zero-padded), adds the media catalogue number and the CD-Text
// packs, and polls the burn on the main thread. A cancel or a failure ends in
// its status and an eject.
//
// It also keeps the disc-level data that burning, the DDP export and the
// PlayList share: the EAN/UPC code, the CD-Text switch and the disc's CD-Text.
// An invalid ISRC or EAN/UPC code never reaches the disc.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CAudioCDTrackInfo.h"
#include "CDBurnerDevice.h"
#include "CReferenceable.h"
#include "TPPArray.h"

class CBurnDialogs;

constexpr OSStatus kStatusBurnFailed = -8020;
constexpr OSStatus kStatusBurnMediaReserved = -8021;
constexpr OSStatus kStatusBurnNotCompleted = -8022;
constexpr OSStatus kStatusBurnNoDevice = -8023;

// Commands of the burn dialogs to the burner (DoCommand).
constexpr std::int32_t kBurnerCmdSetSpeed = 102; // pointer to the speed, a signed 32-bit multiple of single speed
constexpr std::int32_t kBurnerCmdStart = 103;    // Start: the wait for the user ends
constexpr std::int32_t kBurnerCmdCancel = 104;   // Cancel: the wait ends and the burn stops with -128

class CAudioCDROMBurner : public CReferenceable {
public:
    enum Status : std::int32_t {
        kNotInitialised = 0,
        kIdle = 1,
        kWaitingForDisc = 3,
        kBlankDisc = 4,
        kBurning = 5,
        kDone = 6,
        kFailed = 7
    };

    CAudioCDROMBurner();
    ~CAudioCDROMBurner() override;

    // The dialogs, which send their commands to this burner while bound.
    void SetDialogs(CBurnDialogs* inDialogs);
    // A command of the dialogs: 102 stores the speed, 103 ends the wait for
    // Start, 104 ends any wait and cancels the burn. kStatusBadArgument for an
    // unknown command or a negative speed, kStatusNilPointer for no speed.
    virtual OSStatus DoCommand(std::int32_t inCommand, void* inParam);
    // The speed of the next burn; 0 for the drive's best.
    std::uint32_t GetSpeed() const { return mSpeed; }
    OSStatus Initialize();
    bool HasBeenInitialized() const { return mStatus > kNotInitialised; }
    std::int32_t GetStatus() const { return mStatus; }
    const std::string& GetErrorText() const { return mErrorText; }
    // What the last burn changed or left out (also in the developer log).
    const std::vector<std::string>& GetWarnings() const { return mWarnings; }
    void ClearWarnings() { mWarnings.clear(); }
    void Warn(std::string inText);

    // Looks for drives again when there were none; with still none, the
    // alert that says so and kStatusBurnNoDevice.
    OSStatus CheckForDevices();
    std::size_t GetDeviceCount() const { return mDevices.size(); }
    // The whole burn with its dialogs; 0, -128 (cancelled), or a failure.
    OSStatus DoBurn(const TPPArray<CAudioCDTrackInfo*>& inTracks);
    // The layout of the descriptions on an image of inImageFrames frames.
    OSStatus MakeLayout(const TPPArray<CAudioCDTrackInfo*>& inTracks, std::uint64_t inImageFrames,
                        CDBurnLayout& outLayout);

    // The disc information dialog: the EAN/UPC code, the CD-Text switch and
    // the disc's CD-Text; kStatusNilPointer without dialogs.
    OSStatus DoEditDiscInfo();

    // ---- Disc-level data ---------------------------------------------------------
    static std::string GetEAN_UPCCode();
    // At most 13 characters kept; empty clears; with the check an invalid code is 'asrt'.
    static OSStatus SetEAN_UPCCode(const std::string& inCode, bool inCheck);
    static bool CheckEANCode(const std::string& inCode, bool inAlert);
    static bool CheckISRCCode(const std::string& inCode, bool inAlert);
    static std::uint8_t GetBurnCDTextOnOff();
    static void SetBurnCDTextOnOff(std::uint8_t inOn);
    static CDTextRecord* GetDiscCDTextRecord();
    static OSStatus SetDiscCDTextRecord(const CDTextRecord* inRecord);
    // The disc's description: the EAN/UPC code in the ISRC field and its CD-Text.
    static CAudioCDTrackInfo* NewDiscDescription();

private:
    OSStatus WaitForBlankDisc(CDBurnerDevice& ioDevice);
    OSStatus RunBurn(CDBurnerDevice& ioDevice, const CDBurnLayout& inLayout,
                     std::shared_ptr<CDBurnImageSource> inImage);
    void ShowFailure(OSStatus inStatus);

    CBurnDialogs* mDialogs = nullptr;
    std::vector<std::shared_ptr<CDBurnerDevice>> mDevices;
    std::int32_t mCurrentDevice = 0;
    std::int32_t mStatus = kNotInitialised;
    std::uint32_t mSpeed = 0;
    bool mWaitEnded = false;        // Start or Cancel ended the current wait
    OSStatus mLoopResult = 0;       // -128 once the user cancelled this burn
    std::string mErrorText;
    std::vector<std::string> mWarnings;
};
