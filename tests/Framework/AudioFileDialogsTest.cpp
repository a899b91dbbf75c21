// The audio file dialogs: the save panel's rules (format, name extension,
// sample format, channels, rate), the open panel's file information,
// pre-listen and open-now, the order and statuses of the asking operations,
// through the scripted dialogs; then the Qt dialogs with their panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CAudioGenerator.h"
#include "CAudioGeneratorManagerBase.h"
#include "CAudioManager.h"
#include "CAudioSample.h"
#include "CAudioSampleBase.h"
#include "CAudioSamplePlayer.h"
#include "CXAudioFileFactoryUtilities.h"
#include "CXAudioOpenArea.h"
#include "CXAudioPutArea.h"
#include "CXNavRawAudioFile.h"
#include "CXRawDataArea.h"
#include "CXFileNavigationClient.h"
#include "CXNavFileUtilities.h"
#include "LException.h"
#include "ModalRunner.h"
#include "QtFileDialogs.h"
#include "ScriptedFileDialogs.h"
#include "StatusCodes.h"
#include "StLocale.h"

namespace {

// Asks the save dialog for a file with "Take.wav" proposed, and answers what
// the user chose in it.
PutFileAnswer PutTake(QtFileDialogs& ioDialogs)
{
    // No area is set, so the dialog comes without a panel and nothing adds an extension to the
    // name.
    PutFileQuestion plain;
    plain.defaultName = "Take.wav";
    PutFileAnswer answer;
    // The callback writes into a local variable, so it has to run before PutFile returns. If it
    // does not choose anything, the default answer says so: not chosen, with an empty path.
    ioDialogs.PutFile(plain, [&](const PutFileAnswer& inAnswer) { answer = inAnswer; });
    return answer;
}

namespace fs = std::filesystem;

constexpr OSType kAIFF = TypeCode("AIFF");
constexpr OSType kWAVE = TypeCode("WAVE");
constexpr OSType kSD2 = TypeCode("Sd2f");

// The order matters. The first three entries belong to the items of the format pop-up, one less
// than the item number: AIFF is item 1 and index 0, SD2 index 1, WAVE index 2. The entries after
// them are other spellings that are recognized and replaced.
const std::vector<std::string> kExtensions{".aif", ".sd2", ".wav", ".aiff", ".wave", ".sd2f", ".raw"};

void PutLE(std::ofstream& ioOut, std::uint32_t inValue, int inBytes)
{
    // Shifts the lowest byte out first, so the file is little-endian on any host: 44100 is 0xAC44
    // and is written as 44 AC 00 00.
    for (int i = 0; i < inBytes; ++i)
        ioOut.put(static_cast<char>((inValue >> (8 * i)) & 0xFF));
}

// A 16-bit PCM WAVE file of a quiet ramp.
void WriteWave(const std::string& inPath, std::uint16_t inChannels, std::uint32_t inRate, std::uint32_t inFrames)
{
    std::ofstream out(inPath, std::ios::binary);
    // Two bytes for each sample of each channel: 66150 stereo frames make 264600 bytes.
    const std::uint32_t dataBytes = inFrames * inChannels * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the header has 44 bytes, so 36 of them are
    // counted with the data.
    PutLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    // The format chunk of plain PCM holds 16 bytes, and the format tag 1 that follows says PCM.
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, inChannels, 2);
    PutLE(out, inRate, 4);
    // Bytes per second, then bytes per frame: 44100 Hz in stereo gives 176400 and 4. A reader may
    // derive the length from them, so they must agree with the channels and the rate.
    PutLE(out, inRate * inChannels * 2, 4);
    PutLE(out, inChannels * 2u, 2);
    PutLE(out, 16, 2);
    out.write("data", 4);
    PutLE(out, dataBytes, 4);
    // The samples climb from -4000 to 3960 in steps of 40 and start again after 200. The mask
    // keeps the two bytes of a negative value: -4000 is written as 0xF060. The values are nonzero
    // almost throughout, which the preview test needs to hear the file.
    for (std::uint32_t i = 0; i < inFrames * inChannels; ++i)
        PutLE(out, static_cast<std::uint32_t>(static_cast<std::int16_t>((i % 200) * 40 - 4000)) & 0xFFFF, 2);
}

class LockCountingClient : public CXFileNavigationClient {
public:
    void LockCmds() override { ++locks; }
    void UnlockCmds() override { --locks; }
    // A balance and not a count of calls: 1 means the commands are locked now, 0 that each lock
    // was matched by an unlock.
    int locks = 0;
};

// A player that records what it was asked to do.
class RecordingPlayer : public CAudioSamplePlayer {
public:
    // Keeps the path and claims to be playing without any sound. The open panel can then be
    // checked for which file it starts and when it stops it.
    OSStatus DoStartPlay(const FSRef* inFile) override
    {
        started.push_back(inFile->path);
        playing = true;
        return kStatusNoErr;
    }
    OSStatus DoStopPlay() override
    {
        ++stops;
        playing = false;
        return kStatusNoErr;
    }
    // Answers from the two calls above, so a second click on the pre-listen button finds the
    // player busy and stops it.
    bool IsPlaying() const override { return playing; }
    std::vector<std::string> started;
    int stops = 0;
    bool playing = false;
};

// The master mix behind the document manager, for the preview players.
class MasterMix : public CAudioGeneratorManagerBase {
public:
    // Builds a mix that is initialized and turned on before it becomes the program's generator
    // manager, so that whoever looks it up finds it ready to play.
    MasterMix() : mix(new CAudioManager)
    {
        mix->Initialize(1024, 0, nullptr);
        std::uint32_t on = 1;
        mix->DoCommand(kAGCmdTurnOn, &on);
        // The call answers the manager it replaces, which the destructor puts back.
        mPrevious = SetAudioGeneratorManager(this);
        // Setting no factory serves to learn the present one; the factory for real samples is
        // installed right after.
        mPreviousSample = CAudioSampleBase::SetFactory(nullptr);
        CAudioSample::InstallFactory();
    }
    ~MasterMix() override
    {
        // The old manager and factory go back before the mix is released, so that no lookup can
        // reach a mix that is gone.
        SetAudioGeneratorManager(mPrevious);
        CAudioSampleBase::SetFactory(mPreviousSample);
        mix->Release(nullptr);
    }
    // The object installs its own address and releases the mix once; a copy would restore and
    // release a second time.
    MasterMix(const MasterMix&) = delete;
    MasterMix& operator=(const MasterMix&) = delete;

    std::int32_t GetAudioBusByAudioManager(CAudioManager*) override { return 0; }
    CAudioManager* GetAudioManagerByBusID(std::int32_t inBusID) override
    {
        // This manager knows a single bus, number 0, and any other number throws, as the callers
        // of a lookup without a status need.
        if (inBusID != 0)
            LException::Throw(kErrNilPointer);
        return mix;
    }
    OSStatus DoCommand(std::int32_t, void*) override { return 0; }

    CAudioManager* mix;

private:
    CAudioGeneratorManagerBase* mPrevious = nullptr;
    CAudioSampleBase::Factory mPreviousSample = nullptr;
};

class AudioDialogsTest : public ::testing::Test {
protected:
    AudioDialogsTest()
    {
        // An array and not a pointer to a literal, because mkdtemp writes the name it made over
        // the six X.
        char pattern[] = "/tmp/velmora-filedlg-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder = made != nullptr ? made : "";
        // Every test of this fixture talks to the scripted dialogs, which answer from queues,
        // unless it installs the Qt dialogs itself.
        mPrevious = FileDialogs::Install(&dialogs);
        CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    }
    ~AudioDialogsTest() override
    {
        CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
        FileDialogs::Install(mPrevious);
        // The overload with an error code does not throw, which matters in a destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string PathOf(const std::string& inName) const { return folder + "/" + inName; }

    std::string folder;
    ScriptedFileDialogs dialogs;
    LockCountingClient client;

private:
    FileDialogs* mPrevious = nullptr;
};

// ---- The name extension swap ----------------------------------------------------

TEST(ExtensionSwap, ReplacesTheFirstListedExtensionWhateverItsCase)
{
    struct Case {
        const char* name;
        std::size_t index;
        const char* expected;
    };
    // The extension to remove is found without regard to case, while the new one is written as
    // listed: "Take.AIF" becomes "Take.aif". An extension that is not listed belongs to the name,
    // so "Take.mp3" becomes "Take.mp3.wav".
    const Case cases[] = {
        {"Take.aiff", 2, "Take.wav"},  {"Take.AIF", 0, "Take.aif"}, {"Take", 1, "Take.sd2"},
        {"Take.WAV", 0, "Take.aif"},   {"Take.aif", 3, "Take.aiff"}, {"Take.aiff", 0, "Take.aif"},
        {"Take.mp3", 2, "Take.mp3.wav"}, {"Take.Wave", 1, "Take.sd2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXNavFileUtilities::SwapExtension(c.name, kExtensions, c.index), c.expected) << c.name;
}

// Under tr_TR the C library's lower case of "I" is not "i": "Take.AIFF"
// still loses its extension when the format changes.
TEST(ExtensionSwap, CapitalsMatchUnderATurkishLocale)
{
    const StLocale locale = StLocale::Turkish();
    if (!locale.IsSet())
        GTEST_SKIP() << "no Turkish locale is generated on this machine";
    // Just the extension is matched without case and replaced: the stem "TAKE" keeps its capitals.
    const std::pair<const char*, const char*> cases[] = {
        {"Take.AIF", "Take.wav"}, {"Take.AIFF", "Take.wav"}, {"TAKE.aIf", "TAKE.wav"}, {"Take.WAVE", "Take.wav"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(CXNavFileUtilities::SwapExtension(name, kExtensions, 2), expected) << name;
}

TEST(ExtensionSwap, TheDialogNameIsSwappedOnlyWithADialogAndAKnownIndex)
{
    CXAudioFileFactoryUtilities dialogs;
    ScriptedFileDialogs::Host host;
    host.saveName = "Take.AIFF";
    EXPECT_EQ(dialogs.SetCurrentFileFileFormat(nullptr, 0), kStatusNilPointer);
    // The list has seven entries, so 7 is the first index past its end; the name must stay as it
    // was.
    EXPECT_EQ(dialogs.SetCurrentFileFileFormat(&host, 7), kStatusBadArgument);
    EXPECT_EQ(host.saveName, "Take.AIFF");
    EXPECT_EQ(dialogs.SetCurrentFileFileFormat(&host, 2), kStatusNoErr);
    EXPECT_EQ(host.saveName, "Take.wav");
    CXNavFileUtilities plain;
    // The class without audio formats answers the null status even when it is given a dialog and
    // index 0. The swap needs the audio class.
    EXPECT_EQ(plain.SetCurrentFileFileFormat(&host, 0), kStatusNilPointer);
}

// ---- The save panel -------------------------------------------------------------

TEST_F(AudioDialogsTest, SaveAsWaveTwentyFourBitsRenamesTheFileAndAnswersTheFormat)
{
    // The script changes neither the channels nor the rate, so their return in the answer shows
    // that untouched controls carry the caller's record through.
    CAudioFilePrms prms;
    prms.SetNumOfChannels(2);
    prms.SetBitPerSample(16);
    prms.SetSamplingFreq(44100.0f);
    PutFileAnswer chosen;
    chosen.chosen = true;
    // The queued path still ends in .aif. The answer below ends in .wav because the name the panel
    // left in the dialog replaces the queued one.
    chosen.path = PathOf("Take.aif");
    dialogs.QueuePutFile(chosen);
    int locksDuringDialog = -1;
    // Runs while the dialog counts as open, after the panel has started. The lock balance is
    // copied here since it is back at 0 when the call returns.
    dialogs.QueueAreaScript([&](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
        locksDuringDialog = client.locks;
        EXPECT_EQ(ioHost.saveName, "Take.aif");
        // Choosing WAVE changes the name's extension at once and leaves the sample format to the
        // next line.
        ioArea.UserSetsValue(ioHost, CXAudioPutArea::kFormatPopup, CXAudioPutArea::kFormatWAVE);
        ioArea.UserSetsValue(ioHost, CXAudioPutArea::kSampleFormatPopup, CXAudioPutArea::kSample24);
    });

    CXAudioFileFactoryUtilities utilities;
    AudioSaveAnswer answer;
    ASSERT_EQ(utilities.ModalAskPutFile(CXAudioFileFactoryUtilities::kKindStandard, &prms, CXString("Take.aif"), kAIFF,
                                        &client, answer),
              kStatusNoErr);
    EXPECT_EQ(locksDuringDialog, 1);
    EXPECT_EQ(client.locks, 0);
    EXPECT_EQ(answer.path, PathOf("Take.wav"));
    // The answer carries a record of its own with the chosen format, so the caller needs no second
    // question to know what to write.
    EXPECT_EQ(answer.prms.GetAudioFileType(), kWAVE);
    EXPECT_EQ(answer.prms.GetBitPerSample(), 24);
    EXPECT_EQ(answer.prms.GetNumOfChannels(), 2);
    EXPECT_EQ(answer.prms.GetSamplingFreq(), 44100.0f);
    ASSERT_EQ(dialogs.GetAsked().size(), 1u);
    EXPECT_EQ(dialogs.GetAsked()[0].areaWindow, "Put Custom Area");
    // The question keeps the name the caller proposed; the change of format happened later, inside
    // the dialog.
    EXPECT_EQ(dialogs.GetAsked()[0].defaultName, "Take.aif");
}

TEST_F(AudioDialogsTest, TheStartShowsTheRecordAndMatchesTheNameBeforeTheUserActs)
{
    struct Case {
        OSType type;
        std::uint16_t bits;
        std::uint8_t floats;
        std::uint16_t channels;
        const char* name;
        std::int32_t format, sampleFormat, channelsItem;
        const char* startName;
    };
    // Items count from 1. Formats are AIFF, SD2, WAVE; sample formats are 8, 16, 24, 32 bits and
    // 32-bit floating point; channels are stereo, then mono. Six channels have no item and show as
    // stereo. The names show that the start alone replaces a wrong extension or adds a missing
    // one.
    const Case cases[] = {
        {kWAVE, 16, 0, 2, "Take.aif", 3, 2, 1, "Take.wav"},
        {kSD2, 8, 0, 1, "Take", 2, 1, 2, "Take.sd2"},
        {kAIFF, 32, 1, 2, "Take.WAV", 1, 5, 1, "Take.aif"},
        {kAIFF, 32, 0, 6, "Take.aif", 1, 4, 1, "Take.aif"},
        {kWAVE, 24, 0, 3, "Take.wave", 3, 3, 1, "Take.wav"},
    };
    for (const Case& c : cases) {
        CAudioFilePrms prms;
        prms.SetBitPerSample(c.bits);
        prms.Set32BitsAreFloats(c.floats);
        prms.SetNumOfChannels(c.channels);
        prms.SetSamplingFreq(48000.0f);
        CXAudioPutArea area("Put Custom Area", &prms, c.type, kExtensions);
        ScriptedFileDialogs::Host host;
        host.saveName = c.name;
        // No user action follows: whatever the controls and the name show next comes from the
        // record and the start format.
        area.Start(host);
        EXPECT_EQ(area.FindControl(CXAudioPutArea::kFormatPopup)->value, c.format) << c.name;
        EXPECT_EQ(area.FindControl(CXAudioPutArea::kSampleFormatPopup)->value, c.sampleFormat) << c.name;
        EXPECT_EQ(area.FindControl(CXAudioPutArea::kChannelsPopup)->value, c.channelsItem) << c.name;
        EXPECT_EQ(area.FindControl(CXAudioPutArea::kSampleRateEdit)->text, "48000") << c.name;
        EXPECT_EQ(host.saveName, c.startName);
        // What is written is what the panel shows: a record of more than
        // two channels becomes stereo.
        area.Accepting(host);
        // Accepting writes the controls back into the caller's record, so 6 and 3 channels become
        // 2 and mono stays 1.
        EXPECT_EQ(prms.GetNumOfChannels(), c.channels == 1 ? 1 : 2) << c.name;
    }
}

TEST_F(AudioDialogsTest, SoundDesignerTwoNeverGetsFloatingPointSamples)
{
    CAudioFilePrms prms;
    CXAudioPutArea area("Put Custom Area", &prms, kAIFF, kExtensions);
    ScriptedFileDialogs::Host host;
    host.saveName = "Take";
    area.Start(host);
    // Floating point is chosen first and SD2 after it, so the change of format itself has to move
    // the item to 32-bit integers.
    area.UserSetsValue(host, CXAudioPutArea::kSampleFormatPopup, CXAudioPutArea::kSample32Float);
    area.UserSetsValue(host, CXAudioPutArea::kFormatPopup, CXAudioPutArea::kFormatSD2);
    EXPECT_EQ(area.FindControl(CXAudioPutArea::kSampleFormatPopup)->value, CXAudioPutArea::kSample32);
    EXPECT_EQ(host.saveName, "Take.sd2");
    // The other order: with SD2 already chosen, the floating-point item is turned back to 32-bit
    // integers as soon as it is set.
    area.UserSetsValue(host, CXAudioPutArea::kSampleFormatPopup, CXAudioPutArea::kSample32Float);
    EXPECT_EQ(area.FindControl(CXAudioPutArea::kSampleFormatPopup)->value, CXAudioPutArea::kSample32);
    area.Accepting(host);
    EXPECT_EQ(prms.GetAudioFileType(), kSD2);
    // The size stays at 32 bits; what SD2 loses is the floating-point mark.
    EXPECT_EQ(prms.GetBitPerSample(), 32);
    EXPECT_EQ(prms.GetAre32BitsFloats(), 0);

    // WAVE keeps them, and the record says so.
    area.UserSetsValue(host, CXAudioPutArea::kFormatPopup, CXAudioPutArea::kFormatWAVE);
    // Under WAVE the same item is kept, so the refusal depends on the chosen format and not on an
    // earlier choice.
    area.UserSetsValue(host, CXAudioPutArea::kSampleFormatPopup, CXAudioPutArea::kSample32Float);
    area.Accepting(host);
    EXPECT_EQ(host.saveName, "Take.wav");
    EXPECT_EQ(prms.GetAre32BitsFloats(), 1);
}

// The name the user typed last decides: with the extension of another of
// the formats it writes that format (before, "Take.aif" typed over a WAVE
// choice was a WAVE file named .aif); any other name leaves the pop-up's.
TEST_F(AudioDialogsTest, ATypedExtensionOfAFormatChoosesIt)
{
    struct Case {
        OSType start;
        const char* typed;
        OSType written;
        std::uint8_t floats;
    };
    // Case does not matter, and .aifc counts as AIFF although the extension list lacks it. A name
    // that is nothing but ".wav" has no extension and leaves AIFF chosen, as .mp3 leaves WAVE. The
    // floating-point mark is lost in the SD2 row alone.
    const Case cases[] = {
        {kWAVE, "Take.aif", kAIFF, 1},  {kWAVE, "Take.AIFF", kAIFF, 1}, {kAIFF, "Take.wav", kWAVE, 1},
        {kAIFF, "Take.Wave", kWAVE, 1}, {kWAVE, "Take.sd2", kSD2, 0},   {kWAVE, "Take.mp3", kWAVE, 1},
        {kAIFF, "Take", kAIFF, 1},      {kAIFF, ".wav", kAIFF, 1},      {kWAVE, "Take.aifc", kAIFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CAudioFilePrms prms;
        prms.SetBitPerSample(32);
        prms.Set32BitsAreFloats(1);
        CXAudioPutArea area("Put Custom Area", &prms, c.start, kExtensions);
        ScriptedFileDialogs::Host host;
        host.saveName = "Take";
        area.Start(host);
        // The name is changed behind the panel's back, without a control event, so accepting is
        // the first moment at which the panel can notice it.
        host.saveName = c.typed;
        area.Accepting(host);
        EXPECT_EQ(prms.GetAudioFileType(), c.written);
        EXPECT_EQ(prms.GetAre32BitsFloats(), c.floats) << "Sound Designer II takes no floating-point samples";
        // Accepting adapts the format to the name; rewriting the name to the listed spelling would
        // save under a name the user did not type.
        EXPECT_EQ(host.saveName, c.typed) << "the name stays as typed";
    }
}

TEST_F(AudioDialogsTest, TheSampleRateTakesDigitsOnlyWithinItsLimits)
{
    struct Case {
        const char* typed;
        float rate;
    };
    // Characters other than digits are dropped, so "4x8k000" is 48000. The result is held between
    // 8000 and 192000, and an empty field gives the lower limit. The twenty nines exceed 64 bits
    // and must end at the upper limit instead of wrapping.
    const Case cases[] = {{"4000", 8000.0f},  {"250000", 192000.0f}, {"48000", 48000.0f},
                          {"4x8k000", 48000.0f}, {"", 8000.0f},   {"99999999999999999999", 192000.0f}};
    for (const Case& c : cases) {
        CAudioFilePrms prms;
        CXAudioPutArea area("Put Custom Area", &prms, kAIFF, kExtensions);
        ScriptedFileDialogs::Host host;
        area.Start(host);
        area.UserSetsText(host, CXAudioPutArea::kSampleRateEdit, c.typed);
        area.Accepting(host);
        EXPECT_EQ(prms.GetSamplingFreq(), c.rate) << c.typed;
    }
}

// The field shows whole hertz within its limits, but a sound at a rate it
// cannot show (384 kHz, 4 kHz, the 22254.5 Hz of old AIFF files) keeps that
// rate when the user leaves the field alone: saved under the limited rate it
// would play at another speed. What the user types is limited as before.
TEST_F(AudioDialogsTest, TheRecordsRateStaysWhenTheUserLeavesTheFieldAlone)
{
    struct Case {
        float recordRate;
        const char* typed; // nullptr: the field is left as the start showed it
        float savedRate;
    };
    // Typing the record's own 384000 keeps it above the limit, while 500000 is cut to 192000. A
    // record rate of 0 is no rate to keep and becomes 8000.
    const Case cases[] = {
        {384000.0f, nullptr, 384000.0f},  {4000.0f, nullptr, 4000.0f},     {22254.545f, nullptr, 22254.545f},
        {384000.0f, "384000", 384000.0f}, {384000.0f, "96000", 96000.0f}, {384000.0f, "500000", 192000.0f},
        {22254.545f, "22050", 22050.0f},  {0.0f, nullptr, 8000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.recordRate) + " typed " + (c.typed != nullptr ? c.typed : "nothing"));
        CAudioFilePrms prms;
        prms.SetSamplingFreq(c.recordRate);
        CXAudioPutArea area("Put Custom Area", &prms, kWAVE, kExtensions);
        ScriptedFileDialogs::Host host;
        host.saveName = "Take.wav";
        area.Start(host);
        // A change of format or sample size leaves the rate alone too.
        area.UserSetsValue(host, CXAudioPutArea::kFormatPopup, CXAudioPutArea::kFormatAIFF);
        // No text event is sent for a null entry. An empty string would not do instead: it is a
        // typed text and gives 8000.
        if (c.typed != nullptr)
            area.UserSetsText(host, CXAudioPutArea::kSampleRateEdit, c.typed);
        area.Accepting(host);
        EXPECT_EQ(prms.GetSamplingFreq(), c.savedRate);
    }
}

TEST_F(AudioDialogsTest, CancelAnswersMinus128AndCallsNothing)
{
    int calls = 0;
    // The callback is a plain function pointer, so its lambda cannot capture; the static pointer
    // leads it to the local count.
    static int* sCalls = nullptr;
    sCalls = &calls;
    CXAudioFileFactoryUtilities utilities;
    const OSStatus status = utilities.AskPutFile(
        CXAudioFileFactoryUtilities::kKindNewFile, nullptr, CXString("Untitled"), kAIFF,
        [](const std::string&, bool, CAudioFilePrms*, CXFileNavigationClient*, std::int32_t*) {
            ++*sCalls;
            return kStatusNoErr;
        },
        nullptr, &client, nullptr);
    // Nothing was queued, and the scripted dialog then answers as if the user had cancelled. The
    // callback must not run, and the commands must be unlocked on this path too.
    EXPECT_EQ(status, kStatusUserCanceled);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client.locks, 0);
    // The kind of question picks the panel, here the one for a new file; the asking is recorded
    // even though it was cancelled.
    EXPECT_EQ(dialogs.GetAsked().back().areaWindow, "New File Custom Area");
}

TEST_F(AudioDialogsTest, ASheetAnswersZeroAndHandsTheCallbackTheChoiceAndItsStatusNowhere)
{
    PutFileAnswer chosen;
    chosen.chosen = true;
    chosen.path = PathOf("Take");
    chosen.replacing = true;
    dialogs.QueuePutFile(chosen);
    // A slash cannot be part of a file name. It comes back as a dash in "My-Take", so the file
    // stays in the chosen folder instead of going into one named "My".
    dialogs.QueueAreaScript([](FileDialogArea&, ScriptedFileDialogs::Host& ioHost) { ioHost.saveName = "My/Take"; });
    struct Seen {
        std::string url;
        bool replacing = false;
        std::uint16_t channels = 0;
        std::int32_t context = 0;
    };
    // Static because the callback's lambda captures nothing, and cleared before use because a
    // static keeps its values when the test is repeated.
    static Seen sSeen;
    sSeen = Seen{};
    CAudioFilePrms prms;
    prms.SetNumOfChannels(1);
    std::int32_t context = 77;
    // Just the address is used: any parent that is not null turns the dialog into a sheet.
    int parent = 0;
    CXAudioFileFactoryUtilities utilities;
    const OSStatus status = utilities.AskPutFile(
        CXAudioFileFactoryUtilities::kKindNewRecording, &prms, CXString("Take"), kAIFF,
        [](const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms, CXFileNavigationClient*,
           std::int32_t* ioContext) {
            sSeen.url = inURL;
            sSeen.replacing = inReplacing;
            sSeen.channels = inPrms->GetNumOfChannels();
            sSeen.context = *ioContext;
            // The failure cannot reach the caller: a sheet's question answers 0 once it is up, so
            // the status expected below is 0.
            return kStatusDiskFull;
        },
        &parent, &client, &context);
    EXPECT_EQ(status, kStatusNoErr);
    EXPECT_TRUE(dialogs.GetAsked().back().asSheet);
    EXPECT_EQ(dialogs.GetAsked().back().areaWindow, "New Rec Custom Area");
    EXPECT_EQ(sSeen.url, PathOf("My-Take"));
    EXPECT_TRUE(sSeen.replacing);
    EXPECT_EQ(sSeen.channels, 1);
    // The context pointer is passed through untouched, and the callback reads the caller's 77
    // behind it.
    EXPECT_EQ(sSeen.context, 77);
    EXPECT_EQ(client.locks, 0);
}

// ---- The open panel --------------------------------------------------------------

TEST(FileSizeText, ScalesToTheLargestUnitBelowTheSize)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Bytes and kBytes are whole numbers, cut and not rounded: 1536 is "1 kBytes". From one
    // megabyte on there are two decimals, 1610612736 being 1.50 GBytes. GBytes is the largest
    // unit, so 5 times 2 to the 40th reads 5120.00.
    const Case cases[] = {{0, "0 Bytes"},
                          {1023, "1023 Bytes"},
                          {1536, "1 kBytes"},
                          {1048575, "1023 kBytes"},
                          {3145728, "3.00 MBytes"},
                          {1610612736ull, "1.50 GBytes"},
                          {5ull << 40, "5120.00 GBytes"}};
    // Kept in a lambda so that the same table runs once in the usual locale and once in the one
    // with the decimal comma.
    const auto check = [&] {
        for (const Case& c : cases)
            EXPECT_EQ(CXAudioOpenArea::FileSizeText(c.bytes), c.text) << c.bytes;
    };
    check();
    // The same texts for a user whose locale writes a decimal comma.
    const StLocale locale = StLocale::DecimalComma();
    if (!locale.IsSet())
        GTEST_SKIP() << "no locale with a decimal comma is generated on this machine";
    check();
}

// An old AIFF at 22254.545 Hz shows its rate as it is, not cut to 22254.
TEST_F(AudioDialogsTest, AFractionalRateIsShownWithItsDecimals)
{
    const std::string aiff = PathOf("Old.aif");
    // The sox program has to be installed. An AIFF header stores its rate as an extended
    // floating-point number, so the fraction survives in the file; a WAVE header has room for
    // whole hertz only.
    const std::string command = "sox -n -r 22254.545454 -c 1 -b 16 '" + aiff + "' synth 10 sine 440 vol -12dB";
    ASSERT_EQ(std::system(command.c_str()), 0);
    RecordingPlayer player;
    CXAudioOpenArea area("Get Custom Area", &player, 1, nullptr);
    ScriptedFileDialogs::Host host;
    area.Start(host);
    host.Select(area, {aiff});
    // Three decimals are shown of the 22254.545454 written above.
    EXPECT_EQ(area.FindControl(CXAudioOpenArea::kSampleRateText)->text, "22254.545");
    EXPECT_EQ(area.FindControl(CXAudioOpenArea::kLengthText)->text, "00:00:10:000");
}

TEST_F(AudioDialogsTest, OneWaveFileShowsItsInformationAndEnablesTheButtons)
{
    const std::string wave = PathOf("Take.wav");
    // 66150 frames at 44100 Hz last 1.5 seconds, the 00:00:01:500 expected below.
    WriteWave(wave, 2, 44100, 66150);
    RecordingPlayer player;
    CXAudioOpenArea area("Get Custom Area", &player, 1, nullptr);
    ScriptedFileDialogs::Host host;
    area.Start(host);
    // One readable file fills all the texts. With its 44-byte header the file has 264644 bytes,
    // which the size text cuts to 258 kBytes.
    host.Select(area, {wave});
    EXPECT_EQ(area.FindControl(CXAudioOpenArea::kFormatText)->text, "WAVE Audio File");
    EXPECT_EQ(area.FindControl(CXAudioOpenArea::kSampleRateText)->text, "44100");
    EXPECT_EQ(area.FindControl(CXAudioOpenArea::kLengthText)->text, "00:00:01:500");
    EXPECT_EQ(area.FindControl(CXAudioOpenArea::kChannelsText)->text, "2");
    EXPECT_EQ(area.FindControl(CXAudioOpenArea::kSampleSizeText)->text, "16 Bits - Integers");
    EXPECT_EQ(area.FindControl(CXAudioOpenArea::kFileSizeText)->text,
              std::to_string(fs::file_size(wave) / 1024) + " kBytes");
    // The three controls that need a file are enabled by the selection; the test of bad files
    // checks the opposite.
    for (std::int32_t id : {CXAudioOpenArea::kOptionCheckbox, CXAudioOpenArea::kPreListenButton,
                            CXAudioOpenArea::kOpenNowButton})
        EXPECT_TRUE(area.FindControl(id)->enabled) << id;
}

// The length reads as the editor's file line shows the same file: to the
// nearest millisecond, a file just short of three seconds reading 3 seconds.
TEST_F(AudioDialogsTest, TheLengthRoundsToTheNearestMillisecond)
{
    struct Case {
        std::uint32_t rate;
        std::uint32_t frames;
        const char* length;
    };
    const Case cases[] = {
        {48000, 143999, "00:00:03:000"}, // 2999.979 ms
        {11025, 12345, "00:00:01:120"},  // 1119.728 ms
        {2000, 1, "00:00:00:001"},       // half a millisecond
        {44100, 1, "00:00:00:000"},      // 0.023 ms
        {1001, 3727725, "01:02:04:001"}, // over an hour, 3724000.999 ms
    };
    for (const Case& c : cases) {
        // The rate is part of the name, and the rates differ from row to row, so each row reads a
        // file of its own.
        const std::string wave = PathOf("Length" + std::to_string(c.rate) + ".wav");
        WriteWave(wave, 1, c.rate, c.frames);
        RecordingPlayer player;
        CXAudioOpenArea area("Get Custom Area", &player, 1, nullptr);
        ScriptedFileDialogs::Host host;
        area.Start(host);
        // The selection reads rate and frames from the header just written, so the length shown is
        // frames divided by rate and no value is passed in by hand.
        host.Select(area, {wave});
        EXPECT_EQ(area.FindControl(CXAudioOpenArea::kLengthText)->text, c.length) << c.rate << " Hz, " << c.frames;
    }
}

TEST_F(AudioDialogsTest, FoldersBadFilesAndSeveralFilesLeaveTheInformationCleared)
{
    const std::string wave = PathOf("a.wav");
    WriteWave(wave, 1, 22050, 100);
    const std::string text = PathOf("notes.wav");
    // Named like a sound but without its header, so a panel that went by the extension would show
    // a format here.
    std::ofstream(text) << "this is not audio, only text in a file named like one";
    const std::string truncated = PathOf("cut.wav");
    WriteWave(truncated, 2, 44100, 1000);
    // The cut at 30 bytes falls inside the format chunk, which starts at byte 20 and needs 16, so
    // the channels can be read but not the sample size.
    fs::resize_file(truncated, 30);
    // Remembered to show that looking at a file that cannot be read does not change it.
    const auto before = fs::file_size(text);

    struct Case {
        std::vector<std::string> selection;
        const char* format;
        bool openNow;
    };
    // Several files can be opened at once but have no common format or preview. A folder, a broken
    // or missing file and an empty selection allow neither.
    const Case cases[] = {
        {{folder}, "--", false},
        {{text}, "--", false},
        {{truncated}, "--", false},
        {{PathOf("gone.wav")}, "--", false},
        {{wave, text}, "Multiple Selections", true},
        {{}, "--", false},
    };
    for (const Case& c : cases) {
        RecordingPlayer player;
        CXAudioOpenArea area("Get Custom Area", &player, 0, nullptr);
        ScriptedFileDialogs::Host host;
        area.Start(host);
        // A good file comes first, so the texts and buttons have something to clear; without it a
        // panel that ignored the second selection would pass.
        host.Select(area, {wave});
        host.Select(area, c.selection);
        EXPECT_EQ(area.FindControl(CXAudioOpenArea::kFormatText)->text, c.format);
        EXPECT_EQ(area.FindControl(CXAudioOpenArea::kSampleSizeText)->text, "--");
        EXPECT_FALSE(area.FindControl(CXAudioOpenArea::kPreListenButton)->enabled);
        EXPECT_EQ(area.FindControl(CXAudioOpenArea::kOpenNowButton)->enabled, c.openNow);
        // The option belongs to the opening, so its checkbox follows the open-now button and not
        // the pre-listen one.
        EXPECT_EQ(area.FindControl(CXAudioOpenArea::kOptionCheckbox)->enabled, c.openNow);
    }
    EXPECT_EQ(fs::file_size(text), before);
    EXPECT_EQ(fs::file_size(truncated), 30u);
}

TEST_F(AudioDialogsTest, PreListenTogglesAndAnotherSelectionStopsIt)
{
    const std::string first = PathOf("one.wav");
    const std::string second = PathOf("two.wav");
    WriteWave(first, 2, 44100, 100);
    WriteWave(second, 2, 44100, 100);
    RecordingPlayer player;
    CXAudioOpenArea area("Get Custom Area", &player, 1, nullptr);
    ScriptedFileDialogs::Host host;
    area.Start(host);
    host.Select(area, {first});
    area.UserClicks(host, CXAudioOpenArea::kPreListenButton);
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(player.started, (std::vector<std::string>{first}));
    // The same button stops the player when it is playing; the path is not started again.
    area.UserClicks(host, CXAudioOpenArea::kPreListenButton);
    EXPECT_FALSE(player.playing);
    // Started again so that the new selection has something to stop. The new file does not start
    // by itself: that takes the next click.
    area.UserClicks(host, CXAudioOpenArea::kPreListenButton);
    EXPECT_TRUE(player.playing);
    host.Select(area, {second});
    EXPECT_FALSE(player.playing);
    area.UserClicks(host, CXAudioOpenArea::kPreListenButton);
    // Three starts in all: the first file twice and the second once. The click that stopped the
    // player adds none.
    EXPECT_EQ(player.started, (std::vector<std::string>{first, first, second}));
    // Closing the dialog must silence the preview as well, since no button is left to do it.
    area.Finished();
    EXPECT_FALSE(player.playing);
}

TEST_F(AudioDialogsTest, OpenNowOpensEachSelectedFileWithTheOptionUntilOneFails)
{
    const std::string a = PathOf("a.wav");
    const std::string b = PathOf("b.wav");
    const std::string c = PathOf("c.wav");
    for (const std::string& path : {a, b, c})
        WriteWave(path, 1, 8000, 10);
    std::vector<std::pair<std::string, int>> opened;
    // A null player is accepted: this panel opens files without pre-listening. The path is
    // recorded before the status is answered, so the file that fails is in the list too.
    CXAudioOpenArea area("Get Custom Area", nullptr, 1, [&](const std::string& inPath, std::uint8_t inOption) {
        opened.emplace_back(inPath, inOption);
        return inPath == b ? kStatusFileNotFound : kStatusNoErr;
    });
    ScriptedFileDialogs::Host host;
    area.Start(host);
    // The files open in the order of the selection, which is not sorted here, and the folder among
    // them is skipped: c, a, b.
    host.Select(area, {c, folder, a, b});
    // Turned off before the click, against the starting value 1, so each opened file must get 0.
    area.UserSetsValue(host, CXAudioOpenArea::kOptionCheckbox, 0);
    area.UserClicks(host, CXAudioOpenArea::kOpenNowButton);
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{c, 0}, {a, 0}, {b, 0}}));
    // The dialog stays open and comes back to the front once for the click, not once for each
    // file.
    EXPECT_EQ(host.broughtToFront, 1);
    EXPECT_EQ(area.GetOption(), 0);
}

// ---- The asking operations of the open dialogs ----------------------------------

OSStatus RecordOpen(const std::string& inURL, std::uint8_t inOption, CXFileNavigationClient*, std::int32_t* ioContext)
{
    // The context parameter is typed for a number but carries the address of the test's list. It
    // is cast back before use and never read as a number.
    auto* opened = reinterpret_cast<std::vector<std::string>*>(ioContext);
    // The mark after the name tells the option the file was opened with: plus for on, minus for
    // off.
    opened->push_back(fs::path(inURL).filename().string() + (inOption != 0 ? "+" : "-"));
    // One name is made to fail, so that a test can see which files come after it in the order and
    // stay unopened.
    return fs::path(inURL).filename() == "stop.wav" ? kStatusIOErr : kStatusNoErr;
}

TEST_F(AudioDialogsTest, GetFileListOpensByNameWithoutCaseAndStopsAtAFailure)
{
    // The open dialogs prepare a preview player on the master mix and fail without one, so it has
    // to exist before the first question.
    MasterMix master;
    for (const char* name : {"b.aif", "A.aif", "c.aif", "stop.wav", "z.aif"})
        WriteWave(PathOf(name), 1, 8000, 10);
    CXAudioFileFactoryUtilities utilities;
    std::vector<std::string> opened;
    auto* context = reinterpret_cast<std::int32_t*>(&opened);

    // Queued out of order, so the order in which they open must come from sorting the names and
    // not from the selection.
    dialogs.QueueChooseFiles({PathOf("b.aif"), PathOf("A.aif"), PathOf("c.aif")});
    EXPECT_EQ(utilities.AskGetFileList(0, 1, &RecordOpen, nullptr, nullptr, nullptr, &client, context), kStatusNoErr);
    EXPECT_EQ(opened, (std::vector<std::string>{"A.aif+", "b.aif+", "c.aif+"}));
    EXPECT_EQ(dialogs.GetAsked().back().areaWindow, "Get Custom Area");

    opened.clear();
    // Sorted, these are c, stop, z. The failure at stop.wav ends the run before z.aif, and its
    // status becomes the answer.
    dialogs.QueueChooseFiles({PathOf("z.aif"), PathOf("stop.wav"), PathOf("c.aif")});
    dialogs.QueueAreaScript([](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
        ioArea.UserSetsValue(ioHost, CXAudioOpenArea::kOptionCheckbox, 0);
    });
    EXPECT_EQ(utilities.AskGetFileList(0, 1, &RecordOpen, nullptr, nullptr, nullptr, &client, context), kStatusIOErr);
    EXPECT_EQ(opened, (std::vector<std::string>{"c.aif-", "stop.wav-"}));
    EXPECT_EQ(client.locks, 0);

    opened.clear();
    // Nothing is queued any more, which counts as cancelling: the list stays empty.
    EXPECT_EQ(utilities.AskGetFileList(0, 1, &RecordOpen, nullptr, nullptr, nullptr, &client, context),
              kStatusUserCanceled);
    EXPECT_TRUE(opened.empty());
}

TEST_F(AudioDialogsTest, ModalChooseAnswersMinus128WithNothingChosenAndWritesTheOptionBack)
{
    MasterMix master;
    const std::string wave = PathOf("Take.wav");
    WriteWave(wave, 2, 44100, 4410);
    CXAudioFileFactoryUtilities utilities;
    FSRef file;
    // A leftover path, so that the cancelled dialog has to clear it and cannot pass by leaving the
    // record alone.
    file.path = "/stale";
    std::uint8_t option = 1;
    // Without a place for the answer the question is refused at once. Nothing is queued yet, so a
    // dialog shown by mistake would answer cancelled instead.
    EXPECT_EQ(utilities.ModalAskChooseOneFile(0, &option, nullptr, nullptr, nullptr, &client, nullptr),
              kStatusNilPointer);

    // An accepted dialog with an empty path is treated like a cancelled one.
    dialogs.QueueChooseFile("");
    EXPECT_EQ(utilities.ModalAskChooseOneFile(0, &option, &file, nullptr, nullptr, &client, nullptr),
              kStatusUserCanceled);
    EXPECT_TRUE(file.IsEmpty());

    // The preview plays through the master mix while the dialog is up.
    bool playedOnTheMaster = false;
    dialogs.QueueChooseFile(wave);
    dialogs.QueueAreaScript([&](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
        ioArea.UserClicks(ioHost, CXAudioOpenArea::kPreListenButton);
        // The list counts from 1, so its first entry is aux[1]. If the preview has not joined the
        // mix, the script returns and the flag that stays false fails the test.
        const auto& aux = master.mix->GetAuxList();
        if (aux.GetCount() != 1 || !aux[1]->IsAudioGeneratorOn())
            return;
        // The file streams in from the I/O thread: the mix turns audible
        // once its first buffers arrived.
        std::vector<float> left(512), right(512);
        // The mix takes one pointer for each channel, here two buffers of 512 frames.
        float* buffers[2] = {left.data(), right.data()};
        // Gives the file 2000 rounds with a pause of 1 ms to arrive, and stops at the first
        // audible buffer.
        for (int round = 0; round < 2000 && !playedOnTheMaster; ++round) {
            // Cleared in each round, so a nonzero sample can only come from the fill that follows.
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            std::uint32_t produced = 0;
            master.mix->FillAudioBuffers(0, buffers, 2, 512, &produced, 0, 44100.0f);
            playedOnTheMaster = std::any_of(left.begin(), left.end(), [](float inValue) { return inValue != 0.0f; });
            if (!playedOnTheMaster)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Unchecked inside the dialog; the caller's variable, 1 before the call, must come back as
        // 0.
        ioArea.UserSetsValue(ioHost, CXAudioOpenArea::kOptionCheckbox, 0);
    });
    EXPECT_EQ(utilities.ModalAskChooseOneFile(0, &option, &file, nullptr, nullptr, &client, nullptr), kStatusNoErr);
    EXPECT_EQ(file.path, wave);
    EXPECT_EQ(option, 0);
    EXPECT_TRUE(playedOnTheMaster);
    EXPECT_EQ(client.locks, 0);
}

TEST_F(AudioDialogsTest, OpenDialogsWithoutAMasterMixFailBeforeShowing)
{
    CXAudioFileFactoryUtilities utilities;
    FSRef file;
    // Queued so that a dialog shown in spite of the missing mix would succeed and be noticed. The
    // record for the answer is valid too, so the failure cannot come from a null pointer.
    dialogs.QueueChooseFile(PathOf("x.wav"));
    EXPECT_NE(utilities.ModalAskChooseOneFile(0, nullptr, &file, nullptr, nullptr, &client, nullptr), kStatusNoErr);
    EXPECT_TRUE(dialogs.GetAsked().empty());
}

// ---- The Qt dialogs --------------------------------------------------------------

// Runs a modal dialog by a test's script instead of a nested event loop.
class ScriptRunner : public ModalRunner {
public:
    // Installs itself as the modal runner for as long as it lives, so it has to be made before the
    // dialog is asked for. One runner at a time: the destructor installs none instead of the one
    // before.
    explicit ScriptRunner(std::function<int(QDialog&)> inScript) : mScript(std::move(inScript)) { Set(this); }
    ~ScriptRunner() override { Set(nullptr); }
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;
    // The script's return value stands for the result of the dialog's event loop. Message boxes
    // shown meanwhile come through here too, as a nested call.
    int RunAppModal(QDialog& ioDialog) override { return mScript(ioDialog); }

private:
    std::function<int(QDialog&)> mScript;
};

template <typename T>
T* Find(QDialog& inDialog, std::int32_t inID)
{
    // The panel's widgets are named after their control numbers: number 1002 is the widget
    // afFu_1002. A wrong type or number gives null.
    return inDialog.findChild<T*>(QStringLiteral("afFu_%1").arg(inID));
}

TEST_F(AudioDialogsTest, TheQtSaveDialogCarriesThePanelAndAnswersItsChoices)
{
    QtFileDialogs qtDialogs;
    FileDialogs::Install(&qtDialogs);
    int channelItems = 0;
    std::string nameAtStart;
    int locks = -1;
    ScriptRunner runner([&](QDialog& ioDialog) {
        // The runner hands over the base class; here the only dialog to come is the file dialog
        // itself, so the cast holds.
        auto& dialog = static_cast<QFileDialog&>(ioDialog);
        locks = client.locks;
        // This is the name Qt gives the field in its own file dialog, not one of the panel's
        // numbers.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        nameAtStart = name != nullptr ? name->text().toStdString() : "";
        auto* channels = Find<QComboBox>(dialog, 1002);
        channelItems = channels != nullptr ? channels->count() : 0;
        auto* format = Find<QComboBox>(dialog, 1000);
        auto* sample = Find<QComboBox>(dialog, 1001);
        // Ends the dialog as cancelled, so a missing control shows up as a failed status and not
        // as a crash.
        if (format == nullptr || sample == nullptr || channels == nullptr)
            return int(QDialog::Rejected);
        // A combo box counts from 0 and the panel's items from 1: index 2 is item 3.
        sample->setCurrentIndex(2); // 24-bit
        channels->setCurrentIndex(1);
        dialog.setDirectory(QString::fromStdString(folder));
        // Puts the wrong extension into the field again, so the change of format below has
        // something to correct.
        dialog.selectFile(QStringLiteral("Take.aif"));
        // The format already stands at WAVE, and choosing the current index again sends no signal.
        // Going to AIFF and back makes the panel act.
        format->setCurrentIndex(0);
        format->setCurrentIndex(2); // WAVE: the name follows
        // Called through the base class, where accept is public; QFileDialog declares its own as
        // protected.
        ioDialog.accept();
        return dialog.result();
    });
    CAudioFilePrms prms;
    AudioSaveAnswer answer;
    CXAudioFileFactoryUtilities utilities;
    ASSERT_EQ(utilities.ModalAskPutFile(0, &prms, CXString("Take.aif"), kWAVE, &client, answer), kStatusNoErr);
    // The dialogs installed are a local object of this test, so the pointer to them is replaced
    // before they go out of scope.
    FileDialogs::Install(&dialogs);
    EXPECT_EQ(locks, 1);
    // The caller proposed "Take.aif" together with WAVE; the panel corrected the name when it
    // started, before the script touched it.
    EXPECT_EQ(nameAtStart, "Take.wav");
    EXPECT_EQ(channelItems, 2);
    EXPECT_EQ(answer.path, PathOf("Take.wav"));
    EXPECT_FALSE(answer.replacing);
    EXPECT_EQ(answer.prms.GetAudioFileType(), kWAVE);
    EXPECT_EQ(answer.prms.GetBitPerSample(), 24);
    EXPECT_EQ(answer.prms.GetNumOfChannels(), 1);
}

TEST_F(AudioDialogsTest, TheQtOpenDialogShowsTheSelectedFilesInformation)
{
    MasterMix master;
    const std::string wave = PathOf("Take.wav");
    WriteWave(wave, 2, 44100, 44100);
    // A file the filters have to leave out of the list.
    std::ofstream(PathOf("readme.txt")) << "text";
    QtFileDialogs qtDialogs;
    FileDialogs::Install(&qtDialogs);
    std::string format, bits;
    bool preListenEnabled = false;
    std::vector<std::string> listed;
    ScriptRunner runner([&](QDialog& ioDialog) {
        auto& dialog = static_cast<QFileDialog&>(ioDialog);
        dialog.setDirectory(QString::fromStdString(folder));
        auto* label = Find<QLabel>(dialog, 1000);
        if (label == nullptr)
            return int(QDialog::Rejected);
        // The folder's listing arrives from the file system model's thread.
        for (int round = 0; round < 2000 && label->text() == QStringLiteral("--"); ++round) {
            // Selecting has no effect until the file is listed, so it is repeated in each round,
            // while the label still shows its empty text.
            dialog.selectFile(QString::fromStdString(wave));
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        format = label->text().toStdString();
        bits = Find<QLabel>(dialog, 1004)->text().toStdString();
        preListenEnabled = Find<QPushButton>(dialog, 3000)->isEnabled();
        // The rows are read below the view's root index, as the user sees them after the filters,
        // and not from the folder itself.
        auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QString name = model->index(row, 0, list->rootIndex()).data().toString();
            listed.push_back(name.toStdString());
        }
        ioDialog.accept();
        return dialog.result();
    });
    CXAudioFileFactoryUtilities utilities;
    FSRef file;
    const OSStatus status = utilities.ModalAskChooseOneFile(
        0, nullptr, &file,
        [](OSType inType, CXFileNavigationClient*, std::int32_t*) -> std::uint8_t {
            // A file can be judged by its type code or by its name, and the dialog gets a filter
            // for each. The text file passes neither, so one row is left.
            return CAudioFileFactory::IsAudioFileOSTypeSupported(inType) ? 1 : 0;
        },
        [](const CXString& inName, CXFileNavigationClient*, std::int32_t*) -> std::uint8_t {
            return CAudioFileFactory::IsAudioFileNameExtSupported(&inName) ? 1 : 0;
        },
        &client, nullptr);
    FileDialogs::Install(&dialogs);
    EXPECT_EQ(status, kStatusNoErr);
    EXPECT_EQ(file.path, wave);
    EXPECT_EQ(format, "WAVE Audio File");
    EXPECT_EQ(bits, "16 Bits - Integers");
    EXPECT_TRUE(preListenEnabled);
    // The readable file is the single row; the folder's other entry was filtered out and not just
    // disabled.
    EXPECT_EQ(listed, std::vector<std::string>{"Take.wav"});
}

TEST_F(AudioDialogsTest, ASaveDialogWithoutItsPanelAnswersTheCallersFormat)
{
    QtFileDialogs qtDialogs;
    CAudioFilePrms prms;
    prms.SetBitPerSample(24);
    prms.SetNumOfChannels(1);
    prms.SetSamplingFreq(96000.0f);
    // No panel goes by this name, so the dialog opens without its controls. The format, size,
    // channels and rate must then be the caller's and not what empty controls would give.
    CXAudioPutArea area("No Such Area", &prms, kWAVE, kExtensions);
    ScriptRunner runner([&](QDialog& ioDialog) {
        auto& dialog = static_cast<QFileDialog&>(ioDialog);
        dialog.setDirectory(QString::fromStdString(folder));
        ioDialog.accept();
        return dialog.result();
    });
    PutFileQuestion question;
    // The extension does not fit WAVE. It is corrected although there is no panel to show the
    // format.
    question.defaultName = "Take.aif";
    question.area = &area;
    PutFileAnswer answer;
    qtDialogs.PutFile(question, [&](const PutFileAnswer& inAnswer) { answer = inAnswer; });
    EXPECT_TRUE(answer.chosen);
    EXPECT_EQ(answer.path, PathOf("Take.wav"));
    EXPECT_EQ(prms.GetAudioFileType(), kWAVE);
    EXPECT_EQ(prms.GetBitPerSample(), 24);
    EXPECT_EQ(prms.GetNumOfChannels(), 1);
    EXPECT_EQ(prms.GetSamplingFreq(), 96000.0f);
}

TEST_F(AudioDialogsTest, ATypedPathSavesWhereItSaysAndAFolderOpens)
{
    fs::create_directories(PathOf("sub"));
    struct Case {
        const char* name;
        std::vector<std::string> typed; // each entered with Return
        std::string saved;              // empty: nothing is saved
        std::string told;               // the start of the message shown, if any
    };
    // 264 characters, more than the 255 bytes that common file systems allow for one name.
    const std::string tooLong = std::string(260, 'a') + ".aif";
    // A relative path counts from the folder shown. A typed folder is entered instead of saved to,
    // and the name typed next lands in it. The last two rows save nothing and show one message
    // each.
    const Case cases[] = {
        {"absolute", {PathOf("sub/x.aif")}, PathOf("sub/x.aif"), ""},
        {"relative", {"sub/x.aif"}, PathOf("sub/x.aif"), ""},
        {"a folder opens", {PathOf("sub"), "Take.wav"}, PathOf("sub/Take.wav"), ""},
        {"a relative folder opens", {"sub/", "Take.wav"}, PathOf("sub/Take.wav"), ""},
        {"missing folder", {PathOf("nowhere/x.aif")}, "", "The folder \u201C" + PathOf("nowhere") + "\u201D does not exist."},
        {"name too long", {tooLong}, "", "\u201C" + tooLong + "\u201D cannot be used as a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtFileDialogs qtDialogs;
        std::vector<std::string> messages;
        std::vector<std::string> folders; // the shown folder after each Return
        ScriptRunner typing([&](QDialog& ioDialog) {
            // The message box comes through the same runner while the file dialog is still open.
            // It is answered here so that the outer script can go on.
            if (auto* box = qobject_cast<QMessageBox*>(&ioDialog)) {
                messages.push_back(box->text().toStdString());
                return int(QMessageBox::Ok);
            }
            auto& dialog = static_cast<QFileDialog&>(ioDialog);
            dialog.setDirectory(QString::fromStdString(folder));
            dialog.show();
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            for (const std::string& text : c.typed) {
                // Once a name is accepted the dialog is finished, and further names would go to a
                // closed dialog.
                if (dialog.result() == QDialog::Accepted)
                    break;
                name->setText(QString::fromStdString(text));
                // The first name is entered with Return; in a folder it opened,
                // the next one with Save (whose state follows the listing).
                if (folders.empty())
                    QTest::keyClick(name, Qt::Key_Return);
                else
                    ioDialog.accept();
                // Read after each entry, so the first element shows whether the typed folder was
                // entered.
                folders.push_back(dialog.directory().absolutePath().toStdString());
            }
            // A refused name leaves the dialog open; it is cancelled here, which makes the answer
            // empty.
            if (dialog.result() != QDialog::Accepted)
                dialog.reject();
            return dialog.result();
        });
        const PutFileAnswer answer = PutTake(qtDialogs);
        EXPECT_EQ(answer.chosen, !c.saved.empty());
        EXPECT_EQ(answer.path, c.saved);
        // Only the rows with two names open a folder first; the others have nothing to check here.
        if (c.typed.size() > 1) {
            ASSERT_GE(folders.size(), 1u);
            EXPECT_EQ(folders.front(), PathOf("sub")) << "the folder typed opens and the dialog stays";
        }
        if (c.told.empty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            // A search that may match at position 0 alone: the message has to start with the given
            // text, and what follows is left open.
            EXPECT_EQ(messages[0].rfind(c.told, 0), 0u) << messages[0];
        }
        EXPECT_FALSE(fs::exists(PathOf("-" + folder.substr(1))));
    }
    std::vector<std::string> left;
    // The folder "sub" was made by the test. Anything else would be a file the dialog created on
    // its own.
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"sub"}) << "a dialog only answers: it writes nothing";
}

TEST_F(AudioDialogsTest, TheQtSaveDialogAsksBeforeReplacingAFile)
{
    const std::string existing = PathOf("Take.wav");
    WriteWave(existing, 1, 8000, 10);
    // The dialog asks about replacing but must not touch the file, whichever way the user answers.
    const auto before = fs::file_size(existing);
    QtFileDialogs qtDialogs;
    FileDialogs::Install(&qtDialogs);
    for (const bool replace : {true, false}) {
        int questions = 0;
        ScriptRunner runner([&](QDialog& ioDialog) {
            // The question comes up while the accept below is still running, so the script is
            // entered a second time, now with the message box.
            if (auto* box = qobject_cast<QMessageBox*>(&ioDialog)) {
                ++questions;
                for (QAbstractButton* button : box->buttons()) {
                    // The answer is the button clicked. The value returned afterwards is 0 in both
                    // rounds and does not decide.
                    if (button->text() == (replace ? QStringLiteral("Replace") : QStringLiteral("Cancel")))
                        button->click();
                }
                return 0;
            }
            auto& dialog = static_cast<QFileDialog&>(ioDialog);
            dialog.setDirectory(QString::fromStdString(folder));
            dialog.selectFile(QStringLiteral("Take.wav"));
            ioDialog.accept();
            // After Cancel in the question the save dialog stays open for another name, so the
            // script has to close it.
            if (dialog.result() != QDialog::Accepted)
                dialog.reject();
            return dialog.result();
        });
        CXAudioFileFactoryUtilities utilities;
        AudioSaveAnswer answer;
        const OSStatus status = utilities.ModalAskPutFile(0, nullptr, CXString("Take"), kWAVE, &client, answer);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(status, replace ? kStatusNoErr : kStatusUserCanceled);
        EXPECT_EQ(answer.replacing, replace);
        // A cancelled dialog leaves no path behind, not even the one the question was about.
        EXPECT_EQ(answer.path, replace ? existing : std::string());
    }
    FileDialogs::Install(&dialogs);
    EXPECT_EQ(fs::file_size(existing), before);
}

// ---- Names with double quotes in the Qt dialogs -----------------------------------
// Qt reads a name field holding a double quote as its list form of several
// names ("a.wav" "b.wav") and would answer "x" for dq "x" name.wav.

QLineEdit* NameFieldOf(QDialog& inDialog)
{
    return inDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Types into the name field of the active dialog as a user does (Qt's
// dialog puts the names of the rows it selects into a field without focus).
void TypeName(QDialog& ioDialog, const std::string& inText)
{
    // Key events need an active window and a field with focus.
    ioDialog.activateWindow();
    // A failed assertion in a helper leaves the helper only. The test then goes on with an empty
    // or partly filled field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ioDialog));
    QLineEdit* name = NameFieldOf(ioDialog);
    name->setFocus();
    name->clear();
    for (const QChar letter : QString::fromStdString(inText)) {
        // Plain ASCII can be sent as a key. Other letters have no key code here and are sent as an
        // event that carries the text.
        if (letter.unicode() < 0x80)
            QTest::keyClick(name, static_cast<char>(letter.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
    // Shows that the field took the text unchanged, before a test draws conclusions from it.
    ASSERT_EQ(name->text().toStdString(), inText);
}

QPushButton* AcceptButtonOf(QFileDialog& inDialog)
{
    auto* buttons = inDialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // The button box holds a different standard button for each mode, and asking for the wrong one
    // gives null.
    return buttons->button(inDialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                            : QDialogButtonBox::Open);
}

// Qt's own warnings run a nested event loop outside the modal runner: they
// are recorded and closed, so that a dialog that shows one fails its test
// rather than waiting.
class StrayBoxCloser {
public:
    explicit StrayBoxCloser(std::vector<std::string>& outTexts)
    {
        // Keeps a reference to the caller's list, so the list has to be declared before the closer
        // and outlive it.
        QObject::connect(&mTimer, &QTimer::timeout, [&outTexts]() {
            // The timer fires inside a nested event loop too, so it can reach a box that is
            // holding up the test.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                outTexts.push_back(box->text().toStdString());
                box->reject();
            }
        });
        mTimer.start(20);
    }

private:
    QTimer mTimer;
};

TEST_F(AudioDialogsTest, TheQtSaveDialogSavesANameWithQuotesWhole)
{
    fs::create_directories(PathOf("sub"));
    // These files are traps. If the field were read as a list of quoted names, dq "x" name.wav
    // would mean the file x, and the quoted "Take.wav" the existing Take.wav. Either would bring
    // up the replace question, which the first rows must not show.
    WriteWave(PathOf("x"), 1, 8000, 10);
    WriteWave(PathOf("Take.wav"), 1, 8000, 10);
    WriteWave(PathOf("q \"x\".wav"), 1, 8000, 10);
    struct Case {
        const char* name;
        std::string typed;
        std::string saved;
        bool asked; // the replace question, answered Replace
    };
    // The quotes are part of each saved name, even when they enclose all of it, and a single one
    // is no error. The last row alone names an existing file and gets the question.
    const Case cases[] = {
        {"quotes inside", "dq \"x\" name.wav", PathOf("dq \"x\" name.wav"), false},
        {"a typed path", PathOf("sub") + "/dq \"x\" \u00FC.wav", PathOf("sub/dq \"x\" \u00FC.wav"), false},
        {"the whole name quoted", "\"Take.wav\"", PathOf("\"Take.wav\""), false},
        {"a leading dash and a lone quote", "-ab\"", PathOf("-ab\""), false},
        {"an existing name is asked about", "q \"x\".wav", PathOf("q \"x\".wav"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtFileDialogs qtDialogs;
        std::vector<std::string> questions;
        bool saveEnabled = false;
        ScriptRunner typing([&](QDialog& ioDialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&ioDialog)) {
                questions.push_back(box->text().toStdString());
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QStringLiteral("Replace"))
                        button->click();
                return 0;
            }
            auto& dialog = static_cast<QFileDialog&>(ioDialog);
            dialog.setDirectory(QString::fromStdString(folder));
            dialog.show();
            TypeName(dialog, c.typed);
            // Read before Return, because the dialog is closed afterwards.
            saveEnabled = AcceptButtonOf(dialog)->isEnabled();
            QTest::keyClick(NameFieldOf(dialog), Qt::Key_Return);
            if (dialog.result() != QDialog::Accepted)
                dialog.reject();
            return dialog.result();
        });
        const PutFileAnswer answer = PutTake(qtDialogs);
        EXPECT_TRUE(saveEnabled);
        EXPECT_TRUE(answer.chosen);
        EXPECT_EQ(answer.path, c.saved);
        EXPECT_EQ(answer.replacing, c.asked);
        if (c.asked) {
            // The name stands in quotes inside the message, and its own quotes are not escaped.
            EXPECT_EQ(questions,
                      std::vector<std::string>{"\"q \"x\".wav\" already exists. Do you want to replace it?"});
        } else {
            // The text after the check is evaluated only when it fails, so an empty list is not
            // read here.
            EXPECT_TRUE(questions.empty()) << questions.front();
        }
    }
}

TEST_F(AudioDialogsTest, TheQtOpenAndFolderDialogsChooseNamesWithQuotesWhole)
{
    // Qt would take the typed name for "dq", which exists.
    const std::string quoted = "name with spaces \u00E9 'q' \"dq\".wav";
    const std::string picked = "-b \"2\".wav";
    // The file dq is the trap for the typed name, as the quoted part alone would point to it. The
    // leading dash of the other name checks the list form without a blank in front.
    for (const std::string& name : {quoted, picked, std::string("a.wav"), std::string("dq")})
        WriteWave(PathOf(name), 1, 8000, 10);
    fs::create_directories(PathOf("my \"x\" folder"));
    // The folder x is the same trap for the folder dialog.
    fs::create_directories(PathOf("x"));
    struct Case {
        const char* name;
        bool folders;                    // the folder dialog, else the open dialog for several files
        std::string typed;               // typed and entered with Return
        std::vector<std::string> picked; // else clicked in the list, then Open
        std::vector<std::string> chosen;
        std::string told;                // the start of the message shown, if any
    };
    // A typed text is first of all one name, with its quotes; the list form with two quoted names
    // works as well, even if one of them holds quotes. Picked rows come back in the order they
    // were clicked. The missing name is told and nothing is chosen.
    const Case cases[] = {
        {"typed", false, quoted, {}, {PathOf(quoted)}, ""},
        {"typed as a path", false, PathOf(quoted), {}, {PathOf(quoted)}, ""},
        {"picked in the list", false, "", {picked}, {PathOf(picked)}, ""},
        {"two typed in the list form", false, "\"a.wav\" \"" + quoted + "\"", {}, {PathOf("a.wav"), PathOf(quoted)},
         ""},
        {"two picked together", false, "", {picked, "a.wav"}, {PathOf(picked), PathOf("a.wav")}, ""},
        {"a missing name is told", false, "no \"such\".wav", {}, {}, "no \"such\".wav\nFile not found."},
        {"a folder typed", true, "my \"x\" folder", {}, {PathOf("my \"x\" folder")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtFileDialogs qtDialogs;
        std::vector<std::string> told;
        // Qt's own warnings land in the same list as the boxes that come through the runner, so an
        // unexpected one fails the checks below.
        StrayBoxCloser closer(told);
        bool openEnabled = false;
        std::string field;
        ScriptRunner running([&](QDialog& ioDialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&ioDialog)) {
                told.push_back(box->text().toStdString());
                return int(QMessageBox::Ok);
            }
            auto& dialog = static_cast<QFileDialog&>(ioDialog);
            dialog.show();
            // The list shown: the names' list or the details' tree.
            auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
            // Which of the two views is visible depends on the dialog's view mode; clicks on a
            // hidden one would reach nothing.
            if (!list->isVisible())
                list = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
            // The folder's listing arrives from the file system model's thread.
            const int listed = c.folders ? 2 : 6;
            // Waits until the test's entries are there, four files and two folders, or the two
            // folders alone in the folder dialog. Typing or clicking earlier would meet an
            // incomplete list.
            for (int round = 0; round < 2000 && list->model()->rowCount(list->rootIndex()) < listed; ++round)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (c.picked.empty()) {
                TypeName(dialog, c.typed);
                // Read while the dialog is still open; Return may close it.
                openEnabled = AcceptButtonOf(dialog)->isEnabled();
                QTest::keyClick(NameFieldOf(dialog), Qt::Key_Return);
            } else {
                const QAbstractItemModel* model = list->model();
                // A click gives the list the focus (a test's click does not):
                // the dialog then shows the rows picked in the name field.
                list->setFocus(Qt::MouseFocusReason);
                for (const std::string& name : c.picked) {
                    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                        const QModelIndex index = model->index(row, 0, list->rootIndex());
                        if (index.data().toString().toStdString() != name)
                            continue;
                        // A row outside the visible part has no place that a click could hit.
                        list->scrollTo(index);
                        // The first click selects its row alone, and the Control key adds the
                        // others instead of replacing it.
                        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                                          name == c.picked.front() ? Qt::NoModifier : Qt::ControlModifier,
                                          list->visualRect(index).center());
                    }
                }
                // Copied before the Open button is clicked, to compare how the dialog wrote the
                // selection into its field.
                field = NameFieldOf(dialog)->text().toStdString();
                openEnabled = AcceptButtonOf(dialog)->isEnabled();
                QTest::mouseClick(AcceptButtonOf(dialog), Qt::LeftButton);
            }
            if (dialog.result() != QDialog::Accepted)
                dialog.reject();
            return dialog.result();
        });
        ChooseQuestion question;
        question.startFolder = folder;
        question.multiple = true;
        // Both dialogs get the same question, several choices allowed; the folder row still
        // answers one path.
        const ChooseAnswer answer = c.folders ? qtDialogs.ChooseFolder(question) : qtDialogs.ChooseFile(question);
        EXPECT_EQ(answer.paths, c.chosen);
        EXPECT_EQ(answer.chosen, !c.chosen.empty());
        // The button is disabled in the one row that ends in a message, since no file has the
        // typed name.
        EXPECT_EQ(openEnabled, c.told.empty()) << "Open follows whether the names can be chosen";
        if (c.picked.size() > 1) {
            // Each name is put in quotes and its own quotes are not escaped, so the field reads
            // "-b "2".wav" "a.wav". The two files still have to come back whole.
            EXPECT_EQ(field, "\"" + picked + "\" \"a.wav\"") << "the rows picked are shown as Qt writes them";
        }
        if (c.told.empty()) {
            EXPECT_TRUE(told.empty()) << told.front();
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].rfind(c.told, 0), 0u) << told[0];
        }
    }
}

TEST_F(AudioDialogsTest, TheQtOpenPanelShowsANameWithQuotesAsItIsTyped)
{
    MasterMix master;
    const std::string quoted = PathOf("take \"one\".wav");
    WriteWave(quoted, 2, 44100, 44100);
    // An existing file under the quoted part of the name. It is no sound, so the label would show
    // no format if the panel looked at it.
    std::ofstream(PathOf("one")) << "Qt would take the typed name for this file";
    QtFileDialogs qtDialogs;
    FileDialogs::Install(&qtDialogs);
    std::string format;
    ScriptRunner runner([&](QDialog& ioDialog) {
        auto& dialog = static_cast<QFileDialog&>(ioDialog);
        dialog.setDirectory(QString::fromStdString(folder));
        dialog.show();
        // Gives the folder's listing time to arrive before the name is typed.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        TypeName(dialog, "take \"one\".wav");
        // The panel follows the typed name letter by letter; the text is read before Return, while
        // the dialog is still up.
        format = Find<QLabel>(dialog, CXAudioOpenArea::kFormatText)->text().toStdString();
        QTest::keyClick(NameFieldOf(dialog), Qt::Key_Return);
        if (dialog.result() != QDialog::Accepted)
            dialog.reject();
        return dialog.result();
    });
    CXAudioFileFactoryUtilities utilities;
    FSRef file;
    const OSStatus status = utilities.ModalAskChooseOneFile(0, nullptr, &file, nullptr, nullptr, &client, nullptr);
    FileDialogs::Install(&dialogs);
    EXPECT_EQ(status, kStatusNoErr);
    EXPECT_EQ(file.path, quoted);
    EXPECT_EQ(format, "WAVE Audio File");
}

TEST_F(AudioDialogsTest, TheQtSaveSheetKeepsTheCommandsLockedUntilItIsAnswered)
{
    QtFileDialogs qtDialogs;
    FileDialogs::Install(&qtDialogs);
    QWidget window;
    // Statics, because the callbacks are plain functions without captures. They are cleared here
    // and the path again for each case.
    static std::string sChosen;
    static int sCancels = 0;
    sChosen.clear();
    sCancels = 0;
    auto saveAs = [](const std::string& inURL, bool, CAudioFilePrms* inPrms, CXFileNavigationClient*,
                     std::int32_t*) {
        // Adds the format to the path, so one comparison checks the file and the record handed to
        // the callback.
        sChosen = inURL + (inPrms->GetAudioFileType() == kWAVE ? " WAVE" : " other");
        return kStatusNoErr;
    };
    struct Case {
        bool accept;
        const char* chosen;
        int cancels;
    };
    for (const Case c : {Case{true, "Take.wav WAVE", 0}, Case{false, "", 1}}) {
        sChosen.clear();
        CXAudioFileFactoryUtilities utilities;
        utilities.SetCancelCallback([](CXFileNavigationClient*, std::int32_t*) {
            ++sCancels;
            return kStatusNoErr;
        });
        ASSERT_EQ(utilities.AskPutFile(0, nullptr, CXString("Take"), kWAVE, saveAs, &window, &client, nullptr),
                  kStatusNoErr);
        // The question has returned, but the sheet is still open, and so the commands stay locked.
        EXPECT_EQ(client.locks, 1);
        // The sheet belongs to the window it was opened on and is found as its child; no modal
        // runner is involved.
        auto* sheet = window.findChild<QFileDialog*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        sheet->setDirectory(QString::fromStdString(folder));
        sheet->selectFile(QStringLiteral("Take.wav"));
        // The cast is needed because accept is public in QDialog but protected in QFileDialog.
        if (c.accept)
            static_cast<QDialog*>(sheet)->accept();
        else
            sheet->reject();
        // Checked right after the answer, for accepting and for cancelling: either way the lock
        // must be given back.
        EXPECT_EQ(client.locks, 0);
        EXPECT_EQ(sChosen, c.accept ? PathOf(c.chosen) : std::string());
        EXPECT_EQ(sCancels, c.cancels);
        // A dialog deleted later waits for an event loop, which the test does not run, so the
        // pending deletion is carried out here. Otherwise the next round would find the old sheet.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.findChild<QFileDialog*>(), nullptr);
    }
    FileDialogs::Install(&dialogs);
}

TEST_F(AudioDialogsTest, ReviewDocumentsAnswersTheUsersChoice)
{
    QtFileDialogs qtDialogs;
    FileDialogs::Install(&qtDialogs);
    // The empty text stands for a box closed without a click, which answers 1 like a cancel; the
    // two named buttons answer 9 and 10.
    for (const auto& [choice, expected] : std::vector<std::pair<QString, std::int32_t>>{
             {QStringLiteral("Review Changes..."), 9}, {QStringLiteral("Discard Changes"), 10}, {QString(), 1}}) {
        // A plain reference, because a lambda cannot capture a structured binding in C++17.
        const QString& button = choice;
        QString text;
        ScriptRunner runner([&](QDialog& ioDialog) {
            auto& box = static_cast<QMessageBox&>(ioDialog);
            text = box.text();
            for (QAbstractButton* candidate : box.buttons()) {
                if (!button.isEmpty() && candidate->text() == button)
                    candidate->click();
            }
            return 0;
        });
        CXNavFileUtilities utilities;
        EXPECT_EQ(utilities.AskReviewDocuments(3), expected);
        // The number given to the question has to appear in its text.
        EXPECT_TRUE(text.contains(QStringLiteral("3 documents")));
    }
    FileDialogs::Install(&dialogs);
}

TEST_F(AudioDialogsTest, FolderDialogsStartAtTheDefaultLocationWhileItExists)
{
    // Static for the callback without captures, and emptied so that a call shows up as a path.
    static std::string sFolder;
    sFolder.clear();
    const std::string inner = PathOf("inner");
    fs::create_directory(inner);
    CXNavFileUtilities utilities;
    EXPECT_EQ(utilities.SetDefaultLocation(nullptr), kStatusNilPointer);
    FSRef start;
    start.path = inner;
    // The location is kept by this object for its later questions, so the two folder dialogs below
    // start from it without being told.
    EXPECT_EQ(utilities.SetDefaultLocation(&start), kStatusNoErr);
    auto chosen = [](CXFileNavigationClient*, const std::string& inURL, std::int32_t*) {
        sFolder = inURL;
        return kStatusNoErr;
    };
    dialogs.QueueChooseFolder(folder);
    EXPECT_EQ(utilities.AskChooseFolder(chosen, nullptr, &client), kStatusNoErr);
    EXPECT_EQ(sFolder, folder);
    // The dialog starts at the default location, while the answer is the folder the user chose;
    // the two are independent.
    EXPECT_EQ(dialogs.GetAsked().back().startFolder, inner);
    EXPECT_EQ(client.locks, 0);

    // The stored location now points to nothing. The next dialog must start with no folder given
    // instead of one that is gone, and since nothing is queued it ends as cancelled.
    fs::remove(inner);
    sFolder.clear();
    EXPECT_EQ(utilities.AskCreateNewFolder(chosen, nullptr, &client), kStatusUserCanceled);
    EXPECT_EQ(sFolder, "");
    EXPECT_EQ(dialogs.GetAsked().back().startFolder, "");
}

// ---- The raw-data dialogs --------------------------------------------------------

TEST_F(AudioDialogsTest, TheRawPanelShowsTheRecordAndWritesTheDescriptionBack)
{
    struct Start {
        std::uint16_t bits;
        std::uint8_t floats;
        std::uint16_t channels;
        std::int32_t order;
        std::int32_t format, channelItem, orderItem;
    };
    // The sample format items are those of the save panel, and byte order has big-endian first.
    // Values without an item fall back: 12 bits show as 16, six channels as stereo.
    const Start starts[] = {
        {8, 0, 1, kByteOrderBigEndian, 1, 2, 1},     {16, 0, 2, kByteOrderLittleEndian, 2, 1, 2},
        {24, 0, 2, kByteOrderBigEndian, 3, 1, 1},    {32, 0, 2, kByteOrderBigEndian, 4, 1, 1},
        {32, 1, 1, kByteOrderLittleEndian, 5, 2, 2}, {12, 0, 6, kByteOrderBigEndian, 2, 1, 1},
    };
    for (const Start& c : starts) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels");
        CAudioFilePrms prms;
        prms.SetBitPerSample(c.bits);
        prms.Set32BitsAreFloats(c.floats);
        prms.SetNumOfChannels(c.channels);
        prms.SetByteOrder(c.order);
        // Cut to whole hertz and not rounded: the field shows 22050.
        prms.SetSamplingFreq(22050.7f);
        prms.SetSampleOffset(512);
        // The panel comes in two forms. The one for opening has the option checkbox and takes the
        // record's offset of 512; the one for saving starts at 0.
        for (bool opening : {false, true}) {
            CXRawDataArea area(&prms, opening);
            ScriptedFileDialogs::Host host;
            area.Start(host);
            EXPECT_EQ(area.FindControl(CXRawDataArea::kSampleFormatPopup)->value, c.format);
            EXPECT_EQ(area.FindControl(CXRawDataArea::kChannelsPopup)->value, c.channelItem);
            EXPECT_EQ(area.FindControl(CXRawDataArea::kByteOrderPopup)->value, c.orderItem);
            EXPECT_EQ(area.FindControl(CXRawDataArea::kSampleRateEdit)->text, "22050");
            EXPECT_EQ(area.FindControl(CXRawDataArea::kSampleOffsetEdit)->text, opening ? "512" : "0")
                << "raw data is saved from its first byte";
            EXPECT_EQ(area.FindControl(CXRawDataArea::kOptionCheckbox) != nullptr, opening);
        }
    }

    // What the user sets comes back; the rate within its limits, digits only.
    struct Set {
        std::int32_t format, channels, order;
        const char* rate;
        const char* offset;
        std::uint16_t bits;
        std::uint8_t floats;
        std::uint16_t channelCount;
        std::int32_t byteOrder;
        float hertz;
        std::uint32_t bytes;
    };
    // Digits alone count, so "x7y" is 7. Rates are held between 8000 and 192000, and an offset too
    // large for 32 bits stops at 4294967295. An empty rate gives the lower limit, an empty offset
    // 0. The floating-point mark is cleared by item 4 and set by item 5; items 3 and 1 leave it at
    // 1.
    const Set sets[] = {
        {5, 2, 2, "48000", "44", 32, 1, 1, kByteOrderLittleEndian, 48000.0f, 44},
        {4, 1, 1, "200000", "x7y", 32, 0, 2, kByteOrderBigEndian, 192000.0f, 7},
        {3, 2, 1, "1000", "99999999999", 24, 1, 1, kByteOrderBigEndian, 8000.0f, 4294967295u},
        {1, 1, 2, "", "", 8, 1, 2, kByteOrderLittleEndian, 8000.0f, 0},
    };
    for (const Set& c : sets) {
        SCOPED_TRACE(c.rate);
        CAudioFilePrms prms;
        prms.Set32BitsAreFloats(1); // kept by the items that do not say
        CXRawDataArea area(&prms, true);
        ScriptedFileDialogs::Host host;
        area.Start(host);
        area.UserSetsValue(host, CXRawDataArea::kSampleFormatPopup, c.format);
        area.UserSetsValue(host, CXRawDataArea::kChannelsPopup, c.channels);
        area.UserSetsValue(host, CXRawDataArea::kByteOrderPopup, c.order);
        area.UserSetsText(host, CXRawDataArea::kSampleRateEdit, c.rate);
        area.UserSetsText(host, CXRawDataArea::kSampleOffsetEdit, c.offset);
        // Until this call the record keeps its old values; the changes so far stand in the
        // controls.
        area.Accepting(host);
        EXPECT_EQ(prms.GetBitPerSample(), c.bits);
        EXPECT_EQ(prms.GetAre32BitsFloats(), c.floats);
        EXPECT_EQ(prms.GetNumOfChannels(), c.channelCount);
        EXPECT_EQ(prms.GetByteOrder(), c.byteOrder);
        EXPECT_EQ(prms.GetSamplingFreq(), c.hertz);
        EXPECT_EQ(prms.GetSampleOffset(), c.bytes);
    }
    // Read directly, a minus sign makes the whole text 0 instead of being dropped, while a leading
    // blank is skipped.
    EXPECT_EQ(CXRawDataArea::ReadSampleOffset("-12"), 0u);
    EXPECT_EQ(CXRawDataArea::ReadSampleOffset(" 12"), 12u);
}

OSStatus RecordRawSave(const std::string& inURL, bool, CAudioFilePrms* inPrms, CXFileNavigationClient*,
                       std::int32_t* ioContext)
{
    // As in the other recording callbacks, the context is the address of the test's list under
    // another pointer type.
    auto* seen = reinterpret_cast<std::vector<std::string>*>(ioContext);
    // One line holds all that the panel decides: name, bits, channels and byte order, as in
    // "Take.raw 24 1 2", where 2 is little-endian.
    seen->push_back(fs::path(inURL).filename().string() + " " + std::to_string(inPrms->GetBitPerSample()) + " " +
                    std::to_string(inPrms->GetNumOfChannels()) + " " + std::to_string(inPrms->GetByteOrder()));
    return kStatusNoErr;
}

OSStatus RecordRawOpen(const std::string& inURL, std::uint8_t inOption, CAudioFilePrms* inPrms,
                       CXFileNavigationClient*, std::int32_t* ioContext)
{
    auto* opened = reinterpret_cast<std::vector<std::string>*>(ioContext);
    // The number after the option's mark is the offset of the samples in the file, so "A.raw+128"
    // means option on and 128 bytes skipped.
    opened->push_back(fs::path(inURL).filename().string() + (inOption != 0 ? "+" : "-") +
                      std::to_string(inPrms->GetSampleOffset()));
    return fs::path(inURL).filename() == "stop.raw" ? kStatusIOErr : kStatusNoErr;
}

TEST_F(AudioDialogsTest, RawDialogsHandTheDescriptionToTheirCallbacks)
{
    // No master mix is made in this test: the raw dialogs have no pre-listening and work without
    // one.
    CXNavRawAudioFile raw;
    std::vector<std::string> seen;
    auto* context = reinterpret_cast<std::int32_t*>(&seen);

    // Save: the panel starts from the caller's record; the name is kept.
    CAudioFilePrms prms;
    // The script does not touch the byte order, so its 2 in the result shows that the panel
    // started from the caller's record.
    prms.SetByteOrder(kByteOrderLittleEndian);
    PutFileAnswer chosen;
    chosen.chosen = true;
    chosen.path = PathOf("Take.raw");
    dialogs.QueuePutFile(chosen);
    dialogs.QueueAreaScript([](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
        EXPECT_EQ(ioHost.saveName, "Take.raw");
        // The raw panel's pop-ups use the same item numbers as the save panel, whose constants
        // serve here.
        ioArea.UserSetsValue(ioHost, CXRawDataArea::kSampleFormatPopup, CXAudioPutArea::kSample24);
        ioArea.UserSetsValue(ioHost, CXRawDataArea::kChannelsPopup, CXAudioPutArea::kChannelsMono);
    });
    EXPECT_EQ(raw.AskPutFile(&prms, CXString("Take.raw"), kAIFF, &RecordRawSave, nullptr, &client, context),
              kStatusNoErr);
    EXPECT_EQ(seen, (std::vector<std::string>{"Take.raw 24 1 2"}));
    EXPECT_EQ(dialogs.GetAsked().back().areaWindow, "Put RawData");
    // The panel works on a copy: the callback saw 24 bits, but the record still says 16.
    EXPECT_EQ(prms.GetBitPerSample(), 16) << "the caller's record is not changed";
    seen.clear();
    // A null record is allowed and the panel then has its own; nothing is queued, so the question
    // ends as cancelled.
    EXPECT_EQ(raw.AskPutFile(nullptr, CXString("Take.raw"), kAIFF, &RecordRawSave, nullptr, &client, context),
              kStatusUserCanceled);
    EXPECT_TRUE(seen.empty());

    // Open several: by name, with the option and the offset; a failure stops the rest.
    for (const char* name : {"b.raw", "A.raw", "stop.raw", "z.raw", "one.raw"})
        std::ofstream(PathOf(name)) << "data";
    dialogs.QueueChooseFiles({PathOf("b.raw"), PathOf("A.raw"), PathOf("stop.raw"), PathOf("z.raw")});
    dialogs.QueueAreaScript([](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
        // Set once in the panel, the offset goes to each file opened with it.
        ioArea.UserSetsText(ioHost, CXRawDataArea::kSampleOffsetEdit, "128");
    });
    EXPECT_EQ(raw.AskGetFileList(1, &RecordRawOpen, nullptr, nullptr, nullptr, &client, context), kStatusIOErr);
    // Sorted without regard to the selection's order, and z.raw is missing because stop.raw failed
    // before it.
    EXPECT_EQ(seen, (std::vector<std::string>{"A.raw+128", "b.raw+128", "stop.raw+128"}));
    EXPECT_EQ(dialogs.GetAsked().back().areaWindow, "Get RawData");

    // Choose one: the option as the user left it; cancelled calls nothing.
    seen.clear();
    dialogs.QueueChooseFile(PathOf("one.raw"));
    dialogs.QueueAreaScript([](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
        ioArea.UserSetsValue(ioHost, CXRawDataArea::kOptionCheckbox, 0);
    });
    EXPECT_EQ(raw.AskChooseOneFile(1, &RecordRawOpen, nullptr, nullptr, nullptr, &client, context), kStatusNoErr);
    EXPECT_EQ(seen, (std::vector<std::string>{"one.raw-0"}));
    // The queue is empty again, so this is a cancel; the list must still hold the one entry from
    // before.
    EXPECT_EQ(raw.AskChooseOneFile(1, &RecordRawOpen, nullptr, nullptr, nullptr, &client, context),
              kStatusUserCanceled);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(client.locks, 0);
}

TEST_F(AudioDialogsTest, TheQtRawDialogsCarryTheirPanels)
{
    QtFileDialogs qtDialogs;
    FileDialogs::Install(&qtDialogs);
    std::vector<int> found;
    ScriptRunner runner([&](QDialog& ioDialog) {
        auto& dialog = static_cast<QFileDialog&>(ioDialog);
        found.clear();
        // Looks the controls up by number and keeps 1 or 0 for each. Number 1004 is the sample
        // offset and 2000 the option, which the save panel lacks.
        for (std::int32_t id : {1001, 1002, 1003, 1004, 1005, 2000})
            found.push_back(dialog.findChild<QWidget*>(QStringLiteral("afFu_%1").arg(id)) != nullptr ? 1 : 0);
        auto* order = Find<QComboBox>(dialog, 1005);
        auto* sample = Find<QComboBox>(dialog, 1001);
        if (order == nullptr || sample == nullptr)
            return int(QDialog::Rejected);
        order->setCurrentIndex(1);  // little-endian
        sample->setCurrentIndex(4); // 32-bit floating point
        // One script serves both questions of this test. The mode tells them apart: the save
        // dialog is accepted and the open dialog cancelled.
        if (dialog.acceptMode() == QFileDialog::AcceptSave) {
            dialog.setDirectory(QString::fromStdString(folder));
            dialog.selectFile(QStringLiteral("Take.raw"));
            ioDialog.accept();
        } else {
            ioDialog.reject();
        }
        return dialog.result();
    });
    std::vector<std::string> seen;
    CXNavRawAudioFile raw;
    // Without a caller's record the channels come from the panel's own start, which is stereo, the
    // first 2 in the result. The second 2 is the little-endian order chosen in the script.
    ASSERT_EQ(raw.AskPutFile(nullptr, CXString("Take.raw"), kAIFF, &RecordRawSave, nullptr, &client,
                             reinterpret_cast<std::int32_t*>(&seen)),
              kStatusNoErr);
    EXPECT_EQ(found, (std::vector<int>{1, 1, 1, 0, 1, 0})) << "the save panel has no offset and no option";
    EXPECT_EQ(seen, (std::vector<std::string>{"Take.raw 32 2 2"}));
    // A null context is possible here because the cancelled dialog does not call the callback,
    // which would use it.
    EXPECT_EQ(raw.AskChooseOneFile(0, &RecordRawOpen, nullptr, nullptr, nullptr, &client, nullptr),
              kStatusUserCanceled);
    EXPECT_EQ(found, (std::vector<int>{1, 1, 1, 1, 1, 1}));
    FileDialogs::Install(&dialogs);
}

} // namespace

TEST_F(AudioDialogsTest, EveryNameTypedInTheQtOpenDialogIsChosen)
{
    MasterMix master;
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        WriteWave(PathOf(name), 1, 8000, 10);
    QtFileDialogs qtDialogs;
    FileDialogs::Install(&qtDialogs);
    ScriptRunner runner([&](QDialog& ioDialog) {
        auto& dialog = static_cast<QFileDialog&>(ioDialog);
        dialog.setDirectory(QString::fromStdString(folder));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr)
            return int(QDialog::Rejected);
        // The folder's listing arrives from the file system model's thread.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        name->setFocus();
        name->clear();
        // Three names in Qt's list form, each in quotes. All of them have to be chosen, not just
        // the first or the last.
        QTest::keyClicks(name, "\"one.wav\" \"two.wav\" \"three.wav\"");
        // Lets the dialog react to the typed text before it is accepted.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        ioDialog.accept(); // Open
        return dialog.result();
    });
    std::vector<FSRef> files;
    // The temporary object lasts until the end of this statement, which is enough because the
    // modal question returns after the dialog is finished.
    const OSStatus status = CXNavFileUtilities().ModalAskGetFileList(files, nullptr, nullptr, nullptr, "Add");
    FileDialogs::Install(&dialogs);
    ASSERT_EQ(status, kStatusNoErr);
    std::vector<std::string> names;
    for (const FSRef& file : files)
        names.push_back(fs::path(file.path).filename().string());
    // The files come back sorted by name, so "three" stands before "two" although it was typed
    // after it.
    EXPECT_EQ(names, (std::vector<std::string>{"one.wav", "three.wav", "two.wav"}));
}

namespace {

// A file chosen by typing its name, or by clicking it, is the file the open
// dialog's pre-listen plays.
TEST_F(AudioDialogsTest, PreListenPlaysTheFileTypedOrClickedInTheQtOpenDialog)
{
    const std::string wave = PathOf("Take.wav");
    WriteWave(wave, 2, 44100, 4410);
    // A second sound in the folder: a panel that took the first row or an old selection would play
    // this one.
    WriteWave(PathOf("Other.wav"), 2, 44100, 4410);
    struct Case {
        const char* how;
        bool typed;
    };
    const Case cases[] = {{"typed", true}, {"clicked", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new player for each case, so the starts of the typed round cannot count for the
        // clicked one.
        RecordingPlayer player;
        CXAudioOpenArea area("Get Custom Area", &player, 1, nullptr);
        QtFileDialogs qtDialogs;
        std::string format;
        bool enabled = false;
        ScriptRunner running([&](QDialog& ioDialog) {
            auto& dialog = static_cast<QFileDialog&>(ioDialog);
            dialog.show();
            auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (!list->isVisible())
                list = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
            // Both files have to be listed before one is typed or clicked; the wait ends after
            // 2000 rounds at the latest.
            for (int round = 0; round < 2000 && list->model()->rowCount(list->rootIndex()) < 2; ++round)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (c.typed) {
                TypeName(dialog, "Take.wav");
            } else {
                const QAbstractItemModel* model = list->model();
                list->setFocus(Qt::MouseFocusReason);
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, 0, list->rootIndex());
                    if (index.data().toString() == QStringLiteral("Take.wav"))
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                }
            }
            // Lets the selection reach the panel, which then fills its label and enables the
            // button read next.
            QApplication::processEvents();
            format = Find<QLabel>(dialog, 1000)->text().toStdString();
            auto* preListen = Find<QPushButton>(dialog, 3000);
            enabled = preListen->isEnabled();
            // Through the window, as a user's click comes: a list of
            // completions the typing shows would take it first.
            const QPoint at = preListen->mapTo(&dialog, preListen->rect().center());
            QTest::mousePress(dialog.windowHandle(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(dialog.windowHandle(), Qt::LeftButton, {}, at);
            QApplication::processEvents();
            // The dialog is ended as cancelled, so the player can only have been started by the
            // click on the button.
            return int(QDialog::Rejected);
        });
        ChooseQuestion question;
        question.startFolder = folder;
        question.area = &area;
        question.multiple = true;
        qtDialogs.ChooseFile(question);
        EXPECT_EQ(format, "WAVE Audio File");
        EXPECT_TRUE(enabled);
        // Exactly one start, with the full path of the chosen file.
        EXPECT_EQ(player.started, std::vector<std::string>{wave});
    }
}

} // namespace
