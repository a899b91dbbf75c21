/*
 * Fills a sheet with an audio file's properties and applies edits to the file when the sheet
 * closes with result 1. Initialize takes a reference to the player, writes the texts and creates
 * the MIDI fields; the rate button leads through ListenToMessageFromController to
 * ResyncSampleRate, which changes only the display. DoClose then calls GetCntrlValues, which sends
 * the player what differs. The playback rate and the flag saying it was chosen link these steps:
 * TimeText reads both, so they must be set before a time is written.
 */
#include "CXAudioFileInfoDLG.h"

#include <cmath>
#include <string>

#include "CAppError.h"
#include "CAudioFilePlayer.h"
#include "CAudioFilePrms.h"
#include "CAudioGenerator.h"
#include "CAudioLoop.h"
#include "CAudioMidiPrms.h"
#include "CResourceUtilities.h"
#include "CXEditNumCntrl.h"
#include "CXResamplingModalDLG.h"
#include "CXString.h"
#include "LException.h"
#include "RoundedNumbers.h"
#include "SheetControls.h"
#include "SheetOpening.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kInfo = TypeCode("infD");

// Holds one question for all sheets, built on first use. It is returned by reference so that
// SetRateQuestion can replace it; while it is empty, the rate button opens the real sample-rate
// dialog.
CXAudioFileInfoDLG::RateQuestion& Question()
{
    static CXAudioFileInfoDLG::RateQuestion sQuestion;
    return sQuestion;
}

// Falls back to the key itself when the lookup fails or gives an empty text, so the keys must be
// readable words: without a resource, "Mono" is shown as "Mono".
std::string Word(const char* inKey)
{
    CXString text;
    if (CResourceUtilities::GetStringByID("CXAudioFileInfoDLG", inKey, &text) == 0 && !text.GetUTF8().empty())
        return text.GetUTF8();
    return inKey;
}

// The file parameters, released at the end of the scope.
struct FilePrms {
    // The pointer may be null, so callers check prms before using it. Copying is deleted because
    // two guards would release the same parameters twice.
    explicit FilePrms(CAudioFilePlayer* inPlayer) : prms(inPlayer->GetAudioFilePrms()) {}
    ~FilePrms()
    {
        if (prms != nullptr)
            prms->Release(nullptr);
    }
    FilePrms(const FilePrms&) = delete;
    FilePrms& operator=(const FilePrms&) = delete;
    CAudioFilePrms* prms;
};

} // namespace

CXAudioFileInfoDLG::CXAudioFileInfoDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG("CXAudioFileInfoDLG", "AudioEditor", inParentWindow, inOwner), mOwner(inOwner)
{
}

// Gives back the reference taken in Initialize; the pointer is still null if Initialize failed
// before taking it.
CXAudioFileInfoDLG::~CXAudioFileInfoDLG()
{
    if (mPlayer != nullptr)
        mPlayer->Release(nullptr);
}

void CXAudioFileInfoDLG::SetRateQuestion(RateQuestion inQuestion)
{
    Question() = std::move(inQuestion);
}

OSStatus CXAudioFileInfoDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                           CAudioFilePlayer* inPlayer, CXAudioFileInfoDLG** outSheet)
{
    if (inParentWindow == nullptr || inOwner == nullptr || inPlayer == nullptr) {
        DoErrorDebug("CXAudioFileInfoDLG::ExecuteDialog failed", kErrNilPointer);
        return kErrNilPointer;
    }
    // The lambda runs Initialize on the new sheet, so its status decides whether opening succeeds.
    return SheetOpening::Open(
        new CXAudioFileInfoDLG(inParentWindow, inOwner), "CXAudioFileInfoDLG::ExecuteDialog failed",
        [&](auto& ioSheet) { return ioSheet.Initialize(inPlayer); }, outSheet);
}

// Turns a frame count into a time text at the rate now in force: 66150 frames are 1500 ms at 44100
// Hz and 3000 ms once 22050 has been chosen.
std::string CXAudioFileInfoDLG::TimeText(double inFrames) const
{
    CXString text;
    // To the nearest millisecond, as every time display rounds; at the file's
    // own rate (22254.545 Hz, say) until another is chosen, as the editor shows it.
    const double rate = mRateChosen || mPlayer == nullptr ? static_cast<double>(mPlaybackRate)
                                                          : std::max(mPlayer->GetSamplingFreq(), 0.0f);
    // A zero rate gives time 0 instead of a division by zero; the negated comparison also catches
    // a rate that is not a number.
    const double ms = mPlaybackRate == 0 || !(rate > 0.0) ? 0.0 : std::round(inFrames * 1000.0 / rate);
    text.AssignTime(static_cast<long>(ms));
    return text.GetUTF8();
}

std::string CXAudioFileInfoDLG::GetInfoText(std::int32_t inID) const
{
    return SheetControls::GetText(GetRootControl(), kInfo, inID);
}

OSStatus CXAudioFileInfoDLG::Initialize(CAudioFilePlayer* inPlayer)
{
    try {
        // The controls must exist before any text is set. A failure in this block is thrown as an
        // LException and turned into the returned status below.
        LException::ThrowIfError(FinishCreate());
        LException::ThrowIfNil(inPlayer);
        // The reference is taken before the pointer is stored, so the destructor releases exactly
        // what was added, even if a later step throws.
        inPlayer->AddRef(nullptr);
        mPlayer = inPlayer;
        // The rate is cut to a whole number, 22254.545 to 22254. Negative rates are raised to 0
        // first, because converting a negative float to an unsigned integer is undefined.
        mPlaybackRate = static_cast<std::uint32_t>(std::max(inPlayer->GetSamplingFreq(), 0.0f));
        QWidget* root = GetRootControl();
        const std::uint32_t frames = inPlayer->GetNumOfFrames();
        const OSType type = inPlayer->GetAudioFileType();
        const char* format = type == TypeCode("AIFF")   ? "AIFF"
                             : type == TypeCode("Sd2f") ? "SDII"
                             : type == TypeCode("WAVE") ? "WAVE"
                                                        : "-";
        // These five texts are mandatory: if one cannot be set, Initialize fails. The status of
        // the channel and bit texts further down is ignored.
        const std::pair<std::int32_t, std::string> required[] = {
            {2000, inPlayer->GetFullPathName().GetUTF8()},
            {2001, FormatSampleRate(inPlayer->GetSamplingFreq())},
            {2002, std::to_string(frames)},
            {2004, TimeText(frames)},
            {2005, format},
        };
        for (const auto& [id, text] : required)
            LException::ThrowIfError(SheetControls::SetText(root, kInfo, id, text));
        const std::uint16_t channels = inPlayer->GetNumOfChannels();
        // One and two channels are shown as words, other counts as numbers, so 6 channels read
        // "6".
        SheetControls::SetText(root, kInfo, 2006,
                               channels == 1   ? Word("Mono")
                               : channels == 2 ? Word("Stereo")
                                               : std::to_string(channels));
        SheetControls::SetText(root, kInfo, 2007, std::to_string(inPlayer->GetNumOfBitsPerSample()));
        LException::ThrowIfError(ShowLoop());
        // The guard also releases the parameters when a later line throws.
        FilePrms prms(inPlayer);
        LException::ThrowIfNil(prms.prms);
        CAudioMidiPrms midi;
        prms.prms->GetAudioMidiPrms(&midi);
        // The order must match kMidiFieldIDs and the targets in GetCntrlValues, since all three
        // are paired by index: index 1 is the low note in field 4002, index 2 the high note in
        // field 4001.
        const std::uint16_t values[5] = {midi.mBaseNote, midi.mLowNote, midi.mHighNote, midi.mLowVelocity,
                                         midi.mHighVelocity};
        for (std::size_t i = 0; i < kMidiFieldIDs.size(); ++i)
            mMidiFields[i] = SheetControls::MakeNumField(root, kMidiFieldIDs[i], 0, 127, values[i], nullptr, kInfo);
        // The button is optional; without it the sheet still opens, but the rate cannot be
        // changed. Its command ID is the message that ListenToMessageFromController compares with.
        mSetRateButton = SheetControls::Wrap(root, TypeCode("ctrW"), kSetRateButtonID);
        if (mSetRateButton != nullptr) {
            mSetRateButton->SetControlCommandID(kSetRateButtonID);
            mSetRateButton->AddListener(this);
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CXAudioFileInfoDLG::Initialize failed", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

// Writes the loop's frame positions and their times. It needs mPlayer set, and runs again after a
// rate change because the times depend on the rate while the frame numbers do not. If the player
// cannot give the loop, no text is touched.
OSStatus CXAudioFileInfoDLG::ShowLoop()
{
    CAudioLoop loop;
    if (const OSStatus status = mPlayer->GetAudioLoop(&loop); status != kStatusNoErr)
        return status;
    QWidget* root = GetRootControl();
    const std::uint32_t start = loop.GetLoopStart();
    const std::uint32_t end = loop.GetLoopEnd();
    // The length in 64 bits: a reversed loop shows a negative length, not a
    // wrapped one.
    const std::int64_t length = static_cast<std::int64_t>(end) - start;
    const std::pair<std::int32_t, std::string> texts[] = {
        {3001, std::to_string(start)},
        {3002, std::to_string(end)},
        {3000, std::to_string(length)},
        {3011, TimeText(start)},
        {3012, TimeText(end)},
        {3010, TimeText(static_cast<double>(static_cast<float>(end) - static_cast<float>(start)))},
    };
    for (const auto& [id, text] : texts)
        SheetControls::SetText(root, kInfo, id, text);
    // Types other than 0, 1 and 2 are shown as "OFF".
    const std::int16_t type = loop.GetLoopType();
    SheetControls::SetText(root, kInfo, 3003,
                           Word(type == 0   ? "Forward"
                                : type == 1 ? "Alternate"
                                : type == 2 ? "Reverse"
                                            : "OFF"));
    return kStatusNoErr;
}

OSStatus CXAudioFileInfoDLG::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage != kSetRateButtonID || inParam == nullptr)
        return kStatusNoErr;
    // Starts at 0, which ResyncSampleRate ignores, so an answer that leaves the rate unset changes
    // nothing.
    std::uint32_t rate = 0;
    const std::int32_t answer =
        Question() ? Question()(&rate) : CXResamplingModalDLG::ExecuteDialog("CXSetSampleRateDLG", &rate);
    if (answer != 0)
        ResyncSampleRate(rate);
    return kStatusNoErr;
}

// Shows the chosen rate and recomputes the times without touching the player; the file gets the
// rate only in GetCntrlValues.
void CXAudioFileInfoDLG::ResyncSampleRate(std::uint32_t inRate)
{
    if (mPlayer == nullptr || inRate == 0)
        return;
    // Both members are set before the texts below, because TimeText uses the whole-number rate
    // only once mRateChosen is true.
    mPlaybackRate = inRate;
    mRateChosen = true;
    QWidget* root = GetRootControl();
    SheetControls::SetText(root, kInfo, 2001, FormatSampleRate(inRate));
    SheetControls::SetText(root, kInfo, 2004, TimeText(mPlayer->GetNumOfFrames()));
    ShowLoop();
}

// Sends the rate first, then the MIDI parameters. A failed rate does not stop the MIDI step, and
// its status is kept unless that step fails too, in which case the later error is returned.
OSStatus CXAudioFileInfoDLG::GetCntrlValues()
{
    if (mPlayer == nullptr)
        return kStatusNoErr;
    OSStatus status = kStatusNoErr;
    // Only a chosen rate is applied: the whole number shown for a fractional
    // rate would otherwise replace the file's rate on every OK.
    if (mRateChosen && mPlaybackRate != 0 && static_cast<float>(mPlaybackRate) != mPlayer->GetSamplingFreq()) {
        status = mPlayer->DoCommand(kPlayerCmdSetSampleRate, &mPlaybackRate);
        // The file is marked changed only after the player accepted the rate.
        std::uint32_t dirty = 1;
        if (status == kStatusNoErr)
            mPlayer->DoCommand(kAGCmdSetDirty, &dirty);
    }
    FilePrms prms(mPlayer);
    if (prms.prms == nullptr) {
        DoErrorDebug("ERROR into CXAudioFileInfoDLG::GetCntrlValues", kErrNilPointer);
        return kErrNilPointer;
    }
    CAudioMidiPrms midi;
    prms.prms->GetAudioMidiPrms(&midi);
    // The copy is compared with the edited record to see whether anything changed.
    const CAudioMidiPrms before = midi;
    std::uint16_t* targets[5] = {&midi.mBaseNote, &midi.mLowNote, &midi.mHighNote, &midi.mLowVelocity,
                                 &midi.mHighVelocity};
    // A field that could not be created leaves the file's own value in place.
    for (std::size_t i = 0; i < mMidiFields.size(); ++i)
        if (mMidiFields[i] != nullptr)
            *targets[i] = static_cast<std::uint16_t>(mMidiFields[i]->GetValue());
    // Unchanged parameters are not sent: they would mark the file changed.
    if (!(midi == before))
        if (const OSStatus sent = mPlayer->DoCommand(kPlayerCmdSetMidiPrms, &midi); sent != kStatusNoErr)
            status = sent;
    if (status != kStatusNoErr)
        DoErrorDebug("ERROR into CXAudioFileInfoDLG::GetCntrlValues", status);
    return status;
}

OSStatus CXAudioFileInfoDLG::DoClose()
{
    Hide();
    // The fields are read before the base class closes the sheet. The returned status is not used
    // here, so a failure is reported but does not keep the sheet open.
    if (GetResult() == 1)
        GetCntrlValues();
    return CXSheetDLG::DoClose();
}
