#pragma once
// The file information sheet of the editor: path, rate, length, format,
// channels, bits, loop and MIDI sampler parameters. The playback rate (chosen
// in the sample-rate dialog; the samples are not converted) and the MIDI
// parameters are applied to the file on OK, each only when it changed, so
// that OK without a change leaves the file unmodified. Cancel applies nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "CCommandHandler.h"
#include "CReceiver.h"
#include "CXControlWrapper.h"
#include "CXSheetDLG.h"

class CAudioFilePlayer;
class CXEditNumCntrl;

class CXAudioFileInfoDLG : public CXSheetDLG, public CReceiver, public CCommandHandler {
public:
    static constexpr std::int32_t kSetRateButtonID = 4100;
    // The MIDI fields in the order of the record: base note, low note, high
    // note, low velocity, high velocity.
    static constexpr std::array<std::int32_t, 5> kMidiFieldIDs{4000, 4002, 4001, 4004, 4003};
    // Asks for a rate (the sample-rate dialog by default): 1 with the rate on OK.
    using RateQuestion = std::function<std::int32_t(std::uint32_t* outRate)>;

    CXAudioFileInfoDLG(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXAudioFileInfoDLG() override;

    // kErrNilPointer for any null argument; the sheet then is not shown.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, CAudioFilePlayer* inPlayer,
                                  CXAudioFileInfoDLG** outSheet = nullptr);
    OSStatus Initialize(CAudioFilePlayer* inPlayer);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ResyncSampleRate(std::uint32_t inRate);
    OSStatus GetCntrlValues();
    OSStatus DoClose() override;

    std::uint32_t GetPlaybackRate() const { return mPlaybackRate; }
    CXEditNumCntrl* GetMidiField(std::size_t inIndex) const { return mMidiFields.at(inIndex); }
    // The text shown by 'infD' inID.
    std::string GetInfoText(std::int32_t inID) const;
    static void SetRateQuestion(RateQuestion inQuestion);

private:
    OSStatus ShowLoop();
    std::string TimeText(double inFrames) const;

    CCommandHandler* mOwner;
    std::uint32_t mPlaybackRate = 0;
    // Whether the user chose the playback rate: until then it is the file's
    // rate cut to a whole number, shown but neither applied nor used for times.
    bool mRateChosen = false;
    CAudioFilePlayer* mPlayer = nullptr;
    std::unique_ptr<CXControlWrapper> mSetRateButton;
    std::array<CXEditNumCntrl*, 5> mMidiFields{};
};
