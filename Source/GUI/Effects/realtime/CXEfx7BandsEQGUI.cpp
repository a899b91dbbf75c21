/*
 * Shows and edits a two-channel equalizer with one gain fader per channel and band, plus link,
 * bypass and reset buttons. FinishCreate makes the faders, and ShowParameters copies the effect's
 * whole state into the controls. A fader move is decoded from its ID into channel and band and
 * sent as a gain command; the effect's announcements take the reverse path in ListenFromManager.
 * Updates from the effect must not be sent back as user input, hence the signal blockers and the
 * receiving switch.
 */
#include "CXEfx7BandsEQGUI.h"

#include <cmath>

#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>

#include "CAppError.h"
#include "CEfx7BandsEQ.h"
#include "CXStandardSlider.h"
#include "LException.h"
#include "RoundedNumbers.h"
#include "StatusCodes.h"

CXEfx7BandsEQGUI::CXEfx7BandsEQGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

// Cuts, never rounds, to a tenth of a kilohertz or a whole hertz, and drops a zero decimal: 1250
// gives "1.2kHz", 2000 gives "2kHz" and 62.5 gives "62Hz".
std::string CXEfx7BandsEQGUI::BandCaption(float inHertz)
{
    if (inHertz >= 1000.0f) {
        // The small addend keeps a quotient that falls just short of a whole number from losing a
        // full tenth in the floor.
        const double tenths = std::floor(static_cast<double>(inHertz) / 100.0 + 1e-6);
        return FormatFixed(tenths / 10.0, std::fmod(tenths, 10.0) == 0.0 ? 0 : 1) + "kHz";
    }
    return FormatFixed(std::floor(static_cast<double>(inHertz)), 0) + "Hz";
}

CEfx7BandsEQ* CXEfx7BandsEQGUI::GetEQ() const
{
    return dynamic_cast<CEfx7BandsEQ*>(GetEffect());
}

OSStatus CXEfx7BandsEQGUI::FinishCreate(QWidget* inView)
{
    if (const OSStatus taken = TakeSubviews(inView); taken != kStatusNoErr)
        return taken;
    try {
        for (std::int32_t channel = 0; channel < 2; ++channel) {
            for (std::int32_t band = 0; band < kBands; ++band) {
                const std::int32_t id = FaderID(channel, band);
                // A fader and its number field lie equally far from the first of their kind, so
                // the fader's ID gives the field's.
                if (CXStandardSlider* fader = MakeSlider(id, CXSlider::kDisplayFloat, kFirstField + id - kFirstFader)) {
                    fader->SetTableMinValue(kMinDB);
                    fader->SetTableMaxValue(kMaxDB);
                    fader->SetNumOfDecDigit(1);
                    fader->SetSliderTableValue(0.0);
                }
            }
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    mLink = ConnectButton("tBtn_4200", kMsgLink);
    mReset = ConnectButton("cBtn_4400", kMsgReset);
    mBypass = ConnectButton("tBtn_4300", kMsgEfxBypassButton);
    return kStatusNoErr;
}

void CXEfx7BandsEQGUI::ShowParameters()
{
    CEfx7BandsEQ* eq = GetEQ();
    if (eq == nullptr)
        return;
    for (std::int32_t channel = 0; channel < 2; ++channel) {
        for (std::int32_t band = 0; band < kBands; ++band) {
            // The effect numbers its parameters without gaps, kBands to a channel, so band 2 of
            // the second channel is kBands + 2. The caption IDs below step by 10 per channel
            // instead; the two schemes must not be mixed.
            const auto index = static_cast<std::uint32_t>(channel * kBands + band);
            if (CXStandardSlider* fader = GetSlider(FaderID(channel, band)))
                fader->SetSliderTableValue(eq->GetParameterValue(index));
            if (auto* caption = findChild<QLabel*>("stTW_" + QString::number(kFirstCaption + 10 * channel + band)))
                caption->setText(QString::fromStdString(BandCaption(eq->GetBandCenterFrequency(index))));
        }
    }
    if (mLink != nullptr) {
        // setChecked emits toggled when the state changes, which would send the effect a command
        // for a state it already has.
        const QSignalBlocker blocker(mLink);
        mLink->setChecked(eq->AreChannelsInSync());
    }
    if (mBypass != nullptr) {
        const QSignalBlocker blocker(mBypass);
        mBypass->setChecked(eq->IsEffectBypassON());
    }
}

OSStatus CXEfx7BandsEQGUI::SetManagerSelf()
{
    if (GetEQ() == nullptr) {
        DoErrorDebug("CXEfx7BandsEQGUI::SetManagerSelf", kErrNilPointer);
        return kErrNilPointer;
    }
    // While reception is off, ListenToMessageFromController returns early, so filling the faders
    // sends no gains. The earlier state is restored, so a panel that was not receiving stays that
    // way.
    const bool receiving = IsReceiving();
    StopReceiving();
    ShowParameters();
    if (receiving)
        StartReceiving();
    return kStatusNoErr;
}

void CXEfx7BandsEQGUI::DoUpdateAllParameters()
{
    ShowParameters();
    update();
}

OSStatus CXEfx7BandsEQGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (GetEQ() == nullptr || !IsReceiving())
        return kStatusNoErr;
    if (inMessage == kMsgLink) {
        // A missing parameter counts as off.
        std::uint32_t on = inParam != nullptr && *static_cast<const std::int32_t*>(inParam) != 0 ? 1 : 0;
        SendEffectCommand(kEfxEQCmdSetLink, &on, false);
        return kStatusNoErr;
    }
    if (inMessage == kMsgEfxBypassButton) {
        SendBypass(inParam);
        return kStatusNoErr;
    }
    if (inMessage == kMsgReset) {
        SendEffectCommand(kEfxAnnounceReset, nullptr, true);
        return kStatusNoErr;
    }
    // The tens digit of the offset is the channel and the units digit the band: offset 12 is band
    // 2 of the second channel.
    const std::int32_t offset = inMessage - kFirstFader;
    const std::int32_t channel = offset / 10;
    const std::int32_t band = offset % 10;
    // The negative test is needed because C++ division truncates toward zero: offset -3 would give
    // channel 0 and band -3 and pass the other two tests. IDs that match no fader go to the base
    // class.
    if (offset < 0 || channel > 1 || band >= kBands)
        return CXDSPEffectGUI::ListenToMessageFromController(inMessage, inParam);
    if (inParam == nullptr)
        return kStatusNoErr;
    const auto* value = static_cast<const SliderValueMsg*>(inParam);
    CEfx7BandsEQ::EQChannelGainMsg message;
    message.channel = static_cast<std::uint32_t>(channel);
    message.band = static_cast<std::uint32_t>(band);
    message.gain = static_cast<float>(value->tableValue);
    SendEffectCommand(kEfxEQCmdSetChannelGain, &message, true);
    return kStatusNoErr;
}

void CXEfx7BandsEQGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (GetEQ() == nullptr) {
        CXDSPEffectGUI::ListenFromManager(inMessage, inParam);
        return;
    }
    switch (inMessage) {
    case kEfxEQCmdSetLink:
        if (mLink != nullptr && inParam != nullptr) {
            // The effect is reporting its own state here, so the button must follow without
            // sending the link command again.
            const QSignalBlocker blocker(mLink);
            mLink->setChecked(*static_cast<const std::uint32_t*>(inParam) != 0);
        }
        break;
    case kEfxEQCmdSetChannelGain:
        if (inParam != nullptr) {
            const auto* message = static_cast<const CEfx7BandsEQ::EQChannelGainMsg*>(inParam);
            // Both numbers are unsigned, so these upper bounds suffice to keep FaderID within the
            // faders that were made.
            if (message->channel <= 1 && message->band < static_cast<std::uint32_t>(kBands))
                if (CXStandardSlider* fader = GetSlider(FaderID(static_cast<std::int32_t>(message->channel),
                                                                static_cast<std::int32_t>(message->band))))
                    fader->SetSliderTableValue(message->gain);
        }
        break;
    default:
        // The shared helper gets the first try at bypass and reset; what it does not handle goes
        // to the base class.
        if (!ListenToBypassOrReset(inMessage, inParam, mBypass))
            CXDSPEffectGUI::ListenFromManager(inMessage, inParam);
        break;
    }
}
