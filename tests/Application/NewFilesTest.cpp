// New audio files: the New dialog's file (made, opened; a replaced file
// only once the new one exists; a failure alerted), raw sample data opened
// with the format the user gives (in the raw open dialog's panel, or in the
// raw-format dialog for a file already chosen), a file from the audio clipboard and a
// stereo file joined from a left and a right file.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "CAGMgrNewFileMaker.h"
#include "CAppFileCreator.h"
#include "CScriptedProgressDisplay.h"
#include "CXAudioPutArea.h"
#include "CXRawDataArea.h"
#include "CXRawFileFormatDLG.h"
#include "DocumentTestSupport.h"
#include "Qt/ScriptedModalRunner.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

CXRawFileFormatDLG* RawDialogOf(QDialog& inHost)
{
    return dynamic_cast<CXRawFileFormatDLG*>(CXDialogWindow::FromWidget(inHost.findChild<QComboBox*>()));
}

// The two ways a new file is left unfinished: the disk fills up (told once)
// or the user presses Stop (not told).
struct Unfinished {
    const char* what;
    bool diskFull;
    OSStatus status;
    std::size_t alerts;
};
const Unfinished kUnfinished[] = {{"a full disk", true, -34, 1u}, {"Stop pressed", false, kStatusUserCanceled, 0u}};

// Runs inMake with the disk filling up at its first write or Stop pressed at
// the first progress, as inCase says; answers what inMake answers.
OSStatus MakeUnfinished(const Unfinished& inCase, const std::function<OSStatus()>& inMake)
{
    auto* display = new CScriptedProgressDisplay;
    CProgressBarUser::AssignProgressBarImp(display);
    if (inCase.diskFull)
        FileFaults::FailNextWrite(ENOSPC);
    else
        display->PressStopAfterUpdates(1);
    const OSStatus status = inMake();
    FileFaults::Reset();
    CProgressBarUser::ReleaseProgressBarImp();
    return status;
}

class NewFilesTest : public DocumentTest {
protected:
    // A mono or stereo 16-bit WAVE of a constant per channel.
    std::string MakeConstant(const std::string& inName, int inChannels, int inRate, std::vector<float> inValues,
                             int inFrames = 4410)
    {
        SoundData data;
        data.channels = inChannels;
        data.rate = inRate;
        for (int frame = 0; frame < inFrames; ++frame)
            for (int channel = 0; channel < inChannels; ++channel)
                data.samples.push_back(inValues[static_cast<std::size_t>(channel)]);
        const std::string path = Path(inName);
        EXPECT_TRUE(WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        return path;
    }

    std::size_t Documents() const { return CAudioGeneratorDoc::GetAudioGeneratorDocList().size(); }
    std::string FrontDescriptor() const
    {
        return CAudioGeneratorDoc::GetAudioGeneratorDocList().back()->GetDescriptor().GetUTF8();
    }

    // The one document holds the 1000 mono floats at 48000 Hz of inPath,
    // whose bytes stay inBytes.
    void ExpectFloatsOpenedAt48k(const std::string& inPath, const std::string& inBytes)
    {
        ASSERT_EQ(Documents(), 1u);
        auto* document = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()[0]);
        ASSERT_NE(document, nullptr);
        CAudioFilePrms* prms = document->GetAudioFilePrms();
        EXPECT_EQ(prms->GetNumOfChannels(), 1);
        EXPECT_EQ(prms->GetNumOfFrames(), 1000u);
        EXPECT_EQ(prms->GetSamplingFreq(), 48000.0f);
        prms->Release(nullptr);
        EXPECT_EQ(ReadBytes(inPath), inBytes) << "opening changes nothing on disk";
    }

    CAppFileCreator mCreator;
};

// ---- New audio file ----------------------------------------------------------------------------------------------

TEST_F(NewFilesTest, TheNewDialogsFileIsMadeInTheChosenFormatAndOpened)
{
    // The name is the panel's proposal in the chosen folder.
    mDialogs.QueuePutFile({true, Path("New.aif"), false});
    ASSERT_EQ(mCreator.AskNewAudioFileByUser(), 0);
    ASSERT_EQ(Documents(), 1u);
    EXPECT_EQ(FrontDescriptor().rfind("Untitled", 0), 0u);
    const SoundData made = ReadSound(Path(FrontDescriptor()));
    EXPECT_EQ(made.frames, 0);
    EXPECT_GT(made.channels, 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

TEST_F(NewFilesTest, ReplacingKeepsTheOldFileUntilTheNewOneIsMadeAndAFailureIsAlerted)
{
    const std::string old = MakeConstant("Old.wav", 1, 22050, {0.25f});
    const std::string before = ReadBytes(old);
    CAudioFilePrms prms;
    prms.SetFileType(TypeCode("WAVE"));

    // A folder that cannot be written: no file is made, the user is told,
    // the old file keeps every byte.
    fs::permissions(mDir, fs::perms::owner_write, fs::perm_options::remove);
    const bool writable = ::access(mDir.c_str(), W_OK) == 0; // root writes anyway
    if (!writable) {
        EXPECT_NE(mCreator.DoNewAudioFileByUser(old, true, &prms), 0);
        EXPECT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_EQ(ReadBytes(old), before);
        EXPECT_EQ(Documents(), 0u);
    }
    fs::permissions(mDir, fs::perms::owner_write, fs::perm_options::add);

    // A new file of no fitting folder at all: alerted, not answered 0.
    const std::size_t alerts = mAlerts.GetCount();
    EXPECT_NE(mCreator.DoNewAudioFileByUser(Path("missing/New.wav"), false, &prms), 0);
    EXPECT_EQ(mAlerts.GetCount(), alerts + 1);
    EXPECT_FALSE(fs::exists(Path("missing/New.wav")));

    // Replacing for real: the new empty file takes the old one's place, and
    // nothing is left beside it.
    ASSERT_EQ(mCreator.DoNewAudioFileByUser(old, true, &prms), 0);
    EXPECT_EQ(ReadSound(old).frames, 0);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mDir))
        ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(Documents(), 1u);
}

// A file open in an editor (reached through a symbolic link too) is not
// replaced by a new one: the alert of a loaded file, the old bytes stay and
// nothing more is opened.
TEST_F(NewFilesTest, ANewFileDoesNotReplaceOneThatIsOpen)
{
    const std::string old = MakeConstant("Open.wav", 1, 22050, {0.25f});
    const std::string link = Path("Link.wav");
    fs::create_symlink(old, link);
    ASSERT_NE(Open(old), nullptr);
    const std::string before = ReadBytes(old);
    CAudioFilePrms prms;
    prms.SetFileType(TypeCode("WAVE"));
    for (const std::string& target : {old, link}) {
        SCOPED_TRACE(target);
        mAlerts.ClearRecords();
        EXPECT_EQ(mCreator.DoNewAudioFileByUser(target, true, &prms), kStatusFileLoadedCannotDelete);
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_NE(mAlerts.GetLast().request.message.find("already loaded"), std::string::npos);
        EXPECT_EQ(ReadBytes(old), before);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(Documents(), 1u);
    }
}

TEST_F(NewFilesTest, WithoutADocumentManagerNewAndRawImportDoNothing)
{
    mManager.reset();
    EXPECT_EQ(mCreator.AskNewAudioFileByUser(), 0);
    EXPECT_EQ(mCreator.AskImportRawAudioFile(1), 0);
    CAudioFilePrms prms;
    EXPECT_EQ(mCreator.DoNewAudioFileByUser(Path("x.aif"), false, &prms), kStatusNilPointer);
    EXPECT_TRUE(mDialogs.GetAsked().empty());
}

// ---- Raw sample data ---------------------------------------------------------------------------------------------

TEST_F(NewFilesTest, RawFormatAnswersBecomeTheFilesParameters)
{
    struct Case {
        std::int32_t byteOrder, sampleFormat, channels;
        std::uint16_t bits;
        std::uint8_t floats;
        std::int32_t storedOrder;
        std::uint16_t storedChannels;
    };
    const Case cases[] = {
        {1, 1, 1, 8, 0, kByteOrderBigEndian, 1},   {2, 2, 2, 16, 0, kByteOrderLittleEndian, 2},
        {1, 3, 2, 24, 0, kByteOrderBigEndian, 2},  {2, 4, 1, 32, 0, kByteOrderLittleEndian, 1},
        {1, 5, 2, 32, 1, kByteOrderBigEndian, 2},  {1, 9, 3, 16, 0, kByteOrderBigEndian, 2}, // unknown: 16-bit, channels kept
    };
    for (const Case& c : cases) {
        CXRawFileFormatDLG::Format format;
        format.byteOrder = c.byteOrder;
        format.sampleFormat = c.sampleFormat;
        format.channels = c.channels;
        format.sampleRate = 22050.0;
        format.headerOffset = 100;
        CAudioFilePrms prms;
        CXRawFileFormatDLG::ToAudioFilePrms(format, prms);
        SCOPED_TRACE(c.sampleFormat);
        EXPECT_EQ(prms.GetAudioFileType(), TypeCode("RAW "));
        EXPECT_EQ(prms.GetBitPerSample(), c.bits);
        EXPECT_EQ(prms.GetAre32BitsFloats(), c.floats);
        EXPECT_EQ(prms.GetByteOrder(), c.storedOrder);
        EXPECT_EQ(prms.GetNumOfChannels(), c.storedChannels);
        EXPECT_EQ(prms.GetSamplingFreq(), 22050.0f);
        EXPECT_EQ(prms.GetSampleOffset(), 100u);
    }
}

// 1000 mono little-endian 32-bit floats of 0.5 behind a 64-byte header.
std::string FloatsBehindHeader()
{
    std::string bytes(64, 'h');
    const float half = 0.5f;
    for (int i = 0; i < 1000; ++i)
        bytes.append(reinterpret_cast<const char*>(&half), 4);
    return bytes;
}

TEST_F(NewFilesTest, RawImportTakesTheFileAndItsFormatFromOneDialog)
{
    const std::string bytes = FloatsBehindHeader();
    const std::string path = Path("capture.bin");
    std::ofstream(path, std::ios::binary) << bytes;

    ScriptedModalRunner runner; // no second question may come
    std::vector<std::string> proposed;
    mDialogs.QueueChooseFile(path);
    mDialogs.QueueAreaScript([&](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
        for (std::int32_t id : {CXRawDataArea::kByteOrderPopup, CXRawDataArea::kSampleFormatPopup,
                                CXRawDataArea::kChannelsPopup, CXRawDataArea::kOptionCheckbox})
            proposed.push_back(std::to_string(ioArea.FindControl(id)->value));
        for (std::int32_t id : {CXRawDataArea::kSampleRateEdit, CXRawDataArea::kSampleOffsetEdit})
            proposed.push_back(ioArea.FindControl(id)->text);
        ioArea.UserSetsValue(ioHost, CXRawDataArea::kByteOrderPopup, CXRawDataArea::kLittleEndian);
        ioArea.UserSetsValue(ioHost, CXRawDataArea::kSampleFormatPopup, CXAudioPutArea::kSample32Float);
        ioArea.UserSetsValue(ioHost, CXRawDataArea::kChannelsPopup, CXAudioPutArea::kChannelsMono);
        ioArea.UserSetsText(ioHost, CXRawDataArea::kSampleRateEdit, "48000");
        ioArea.UserSetsText(ioHost, CXRawDataArea::kSampleOffsetEdit, "64");
    });
    ASSERT_EQ(mCreator.AskImportRawAudioFile(1), 0);
    // The proposal: big-endian, 16-bit, stereo, 44100, no header; shown.
    EXPECT_EQ(proposed, (std::vector<std::string>{"1", "2", "1", "1", "44100", "0"}));
    ASSERT_FALSE(mDialogs.GetAsked().empty());
    EXPECT_EQ(mDialogs.GetAsked().back().areaWindow, CXRawDataArea::kGetWindow);
    EXPECT_EQ(runner.mRuns, 0);

    ExpectFloatsOpenedAt48k(path, bytes);
}

// The panel's "Open in a new window" choice decides whether the document's
// window shows, as in the ordinary open dialog.
TEST_F(NewFilesTest, RawImportShowsTheDocumentOnlyWhenTheUserAsksForAWindow)
{
    const std::string path = Path("capture.bin");
    std::ofstream(path, std::ios::binary) << FloatsBehindHeader();
    struct Case {
        std::uint8_t proposed;
        int checked; // the box as the user leaves it; -1 untouched
        bool shown;
    };
    const Case cases[] = {{1, -1, true}, {1, 0, false}, {0, -1, false}, {0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.proposed) + " " + std::to_string(c.checked));
        mDialogs.QueueChooseFile(path);
        mDialogs.QueueAreaScript([&](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
            EXPECT_EQ(ioArea.FindControl(CXRawDataArea::kOptionCheckbox)->value, c.proposed);
            if (c.checked >= 0)
                ioArea.UserSetsValue(ioHost, CXRawDataArea::kOptionCheckbox, c.checked);
        });
        ASSERT_EQ(mCreator.AskImportRawAudioFile(c.proposed), 0);
        ASSERT_EQ(Documents(), 1u);
        CAudioGeneratorDoc* document = CAudioGeneratorDoc::GetAudioGeneratorDocList()[0];
        EXPECT_EQ(document->IsDocWndVisible(), c.shown);
        delete document;
    }
}

// A file no audio format knows: the raw-format dialog describes it.
TEST_F(NewFilesTest, TheRawFormatDialogProposesTheDefaultsAndOpensTheDataInTheGivenFormat)
{
    const std::string bytes = FloatsBehindHeader();
    const std::string path = Path("capture.bin");
    std::ofstream(path, std::ios::binary) << bytes;

    ScriptedModalRunner runner;
    CXRawFileFormatDLG::Format proposed;
    proposed.sampleRate = 0;
    runner.mAction = [&](QDialog& ioHost) {
        CXRawFileFormatDLG* dialog = RawDialogOf(ioHost);
        ASSERT_NE(dialog, nullptr);
        // The proposal: big-endian, 16-bit, stereo, 44100, no header.
        ASSERT_EQ(dialog->DoCollectDLGValues(), 0);
        proposed = dialog->GetFormat();
        auto combo = [&](int inID) { return qobject_cast<QComboBox*>(dialog->FindControlByID(CXRawFileFormatDLG::kSignature, inID)); };
        auto field = [&](int inID) { return qobject_cast<QLineEdit*>(dialog->FindControlByID(CXRawFileFormatDLG::kSignature, inID)); };
        if (const char* folder = std::getenv("VELMORA_GRAB_FOLDER"))
            ioHost.grab().save(QString::fromStdString(std::string(folder) + "/raw-import.png"));
        combo(1)->setCurrentIndex(1);
        combo(2)->setCurrentIndex(4);
        combo(3)->setCurrentIndex(0);
        field(4)->setText("48000");
        field(5)->setText("abc"); // refused: the dialog stays open
        dialog->ProcessCommand(kCmdDialogOK);
        EXPECT_EQ(ioHost.result(), 0);
        field(5)->setText("64");
        dialog->ProcessCommand(kCmdDialogOK);
    };
    ASSERT_EQ(mCreator.AskRawFormatAndOpen(path, 1), 0);
    EXPECT_EQ(proposed.byteOrder, 1);
    EXPECT_EQ(proposed.sampleFormat, 2);
    EXPECT_EQ(proposed.channels, 2);
    EXPECT_EQ(proposed.sampleRate, 44100.0);
    EXPECT_EQ(proposed.headerOffset, 0u);
    EXPECT_TRUE(mDialogs.GetAsked().empty()) << "the file is known already";

    ExpectFloatsOpenedAt48k(path, bytes);
}

// The rate typed into the raw-format dialog: what no rate can be keeps the
// dialog open as typed; a number outside 4000 to 192000 Hz keeps it open too,
// with the nearest end in the field, and a second Return opens the file at
// the rate the field shows. A rate that reached the file unchecked opened
// it at a fraction of a hertz, or at 0 Hz for 1e-320 (positive as a double,
// zero as the file's float rate).
TEST_F(NewFilesTest, TheRawFormatDialogsRateFieldShowsWhatItDoesNotTakeBeforeTheFileOpens)
{
    struct Typed {
        const char* text;
        const char* shownAfterReturn; // null: the dialog closes
        float opensAt;
    };
    const Typed kCases[] = {
        {"1e-30", "4000", 4000.0f},  {"0.5", "4000", 4000.0f},       {"-0", "4000", 4000.0f},
        {"250000", "192000", 192000.0f}, {"1e309", "1e309", 0.0f},   {"nan", "nan", 0.0f},
        {"", "", 0.0f},                 {"22050,5", nullptr, 22050.5f}, {"48000", nullptr, 48000.0f},
        {"44,100", nullptr, 44100.0f},  {"192,001", "192000", 192000.0f},
    };
    const std::string path = Path("capture.bin");
    std::ofstream(path, std::ios::binary) << FloatsBehindHeader();
    for (const Typed& c : kCases) {
        SCOPED_TRACE(c.text);
        ScriptedModalRunner runner;
        runner.mAction = [&](QDialog& ioHost) {
            CXRawFileFormatDLG* dialog = RawDialogOf(ioHost);
            ASSERT_NE(dialog, nullptr);
            auto* rate = qobject_cast<QLineEdit*>(dialog->FindControlByID(CXRawFileFormatDLG::kSignature, 4));
            ASSERT_NE(rate, nullptr);
            rate->setFocus();
            rate->selectAll();
            QTest::keyClick(rate, Qt::Key_Backspace);
            QTest::keyClicks(rate, QString::fromLatin1(c.text));
            QTest::keyClick(rate, Qt::Key_Return);
            if (c.shownAfterReturn == nullptr)
                return;
            EXPECT_FALSE(ioHost.isHidden()) << "the dialog stays open";
            EXPECT_EQ(rate->text().toStdString(), c.shownAfterReturn);
            if (c.opensAt == 0.0f) {
                dialog->ProcessCommand(kCmdDialogCancel);
                return;
            }
            QTest::keyClick(rate, Qt::Key_Return);
        };
        const OSStatus status = mCreator.AskRawFormatAndOpen(path, 1);
        if (c.opensAt == 0.0f) {
            EXPECT_EQ(status, kStatusUserCanceled);
            EXPECT_EQ(Documents(), 0u);
            continue;
        }
        ASSERT_EQ(status, 0);
        ASSERT_EQ(Documents(), 1u);
        CAudioGeneratorDoc* document = CAudioGeneratorDoc::GetAudioGeneratorDocList()[0];
        auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document);
        ASSERT_NE(editor, nullptr);
        CAudioFilePrms* prms = editor->GetAudioFilePrms();
        EXPECT_EQ(prms->GetSamplingFreq(), c.opensAt);
        prms->Release(nullptr);
        delete document;
    }
}

TEST_F(NewFilesTest, CancellingEitherRawQuestionOpensNothing)
{
    const std::string path = Path("capture.bin");
    std::ofstream(path, std::ios::binary) << std::string(400, '\0');
    ScriptedModalRunner runner;
    runner.mAction = [](QDialog& ioHost) { RawDialogOf(ioHost)->ProcessCommand(kCmdDialogCancel); };
    EXPECT_EQ(mCreator.AskRawFormatAndOpen(path, 1), kStatusUserCanceled);
    mDialogs.QueueChooseFile("");
    EXPECT_EQ(mCreator.AskImportRawAudioFile(1), kStatusUserCanceled);
    EXPECT_EQ(runner.mRuns, 1);
    EXPECT_EQ(Documents(), 0u);
}

// ---- From the clipboard and from left and right files ------------------------------------------------------------

TEST_F(NewFilesTest, TheClipboardsFileTakesItsRateAndChannelsAndEveryFrame)
{
    const std::string source = MakeConstant("Source.wav", 2, 32000, {0.25f, -0.5f}, 8000);
    CAudioFileEditorDoc* document = Open(source);
    ASSERT_NE(document, nullptr);
    CAGMgrNewFileMaker maker;
    // Empty clipboard: alert and 3721 before any dialog.
    EXPECT_EQ(maker.DoNewAudioFileFromClip(), CAGMgrNewFileMaker::kClipboardEmpty);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_TRUE(mDialogs.GetAsked().empty());

    CAudioSelection selection(kChannelBoth, 1000, 4000);
    ASSERT_EQ(document->SendSelection(&selection, 0), 0);
    ASSERT_TRUE(document->ObeyCommand(C("copy"), nullptr));
    mDialogs.QueuePutFile({true, Path("Clip.wav"), false});
    ASSERT_EQ(mManager->DoCommand(kAGMgrCmdNewFileFromClipboard, nullptr), 0);
    EXPECT_EQ(FrontDescriptor().rfind("Clipboard.", 0), 0u);
    const SoundData made = ReadSound(Path(FrontDescriptor()));
    EXPECT_EQ(made.rate, 32000);
    EXPECT_EQ(made.channels, 2);
    ASSERT_EQ(made.frames, 3000);
    EXPECT_NEAR(made.samples[0], 0.25f, 1e-4);
    EXPECT_NEAR(made.samples[1], -0.5f, 1e-4);
    EXPECT_NEAR(made.samples.back(), -0.5f, 1e-4);
    EXPECT_EQ(Documents(), 2u);
}

// A clipboard's file that cannot be finished leaves no file behind: a full
// disk is told once, naming the file the user chose; a Stop is not told.
TEST_F(NewFilesTest, AClipboardsFileThatIsNotFinishedLeavesNoFileAndTellsAFullDisk)
{
    const std::string source = MakeConstant("Source.wav", 2, 44100, {0.25f, -0.5f}, 20000);
    CAudioFileEditorDoc* document = Open(source);
    ASSERT_NE(document, nullptr);
    CAudioSelection selection(kChannelBoth, 0, 20000);
    ASSERT_EQ(document->SendSelection(&selection, 0), 0);
    ASSERT_TRUE(document->ObeyCommand(C("copy"), nullptr));
    for (const Unfinished& c : kUnfinished) {
        SCOPED_TRACE(c.what);
        mAlerts.ClearRecords();
        CAGMgrNewFileMaker maker;
        CAudioFilePrms prms;
        prms.SetFileType(TypeCode("AIFF"));
        EXPECT_EQ(MakeUnfinished(c, [&] { return maker.DoNewAudioFileFromClip(Path("From Clip.aif"), false, &prms); }),
                  c.status);
        EXPECT_FALSE(fs::exists(Path("From Clip.aif")));
        ASSERT_EQ(mAlerts.GetCount(), c.alerts);
        if (c.alerts != 0) {
            EXPECT_NE(mAlerts.GetLast().request.message.find("From Clip.aif"), std::string::npos)
                << mAlerts.GetLast().request.message;
        }
        EXPECT_EQ(Documents(), 1u);
    }
}

TEST_F(NewFilesTest, TheLeftFileIsChosenByOrderOrByItsName)
{
    struct Case {
        const char* first;
        const char* second;
        bool secondIsLeft;
    };
    const Case cases[] = {{"Take R.aif", "Take L.aif", true},
                          {"Take L.aif", "Take R.aif", false},
                          {"a.wav", "b.wav", false},
                          {"Dir L.x/b.wav", "Dir L.x/Take.wav", false}};
    for (const Case& c : cases)
        EXPECT_EQ(CAGMgrNewFileMaker::SecondIsLeft(Path(c.second)), c.secondIsLeft) << c.second;
}

TEST_F(NewFilesTest, LeftAndRightJoinAtTheLeftFilesRate)
{
    const std::string right = MakeConstant("Voice R.wav", 1, 48000, {-0.5f}, 3000);
    const std::string left = MakeConstant("Voice L.wav", 1, 22050, {0.25f}, 2000);
    // Three files: the question; answered 1, the list is asked again, where
    // the files come in the order right, left.
    const std::string third = MakeConstant("third.wav", 1, 44100, {0.0f});
    mDialogs.QueueChooseFiles({right, left, third});
    mAlerts.QueueAnswer(1);
    mDialogs.QueueChooseFiles({right, left});
    mDialogs.QueuePutFile({true, Path("Voice.wav"), false});
    ASSERT_EQ(mManager->DoCommand(kAGMgrCmdLRToStereo, nullptr), 0);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    const SoundData made = ReadSound(Path(FrontDescriptor()));
    EXPECT_EQ(made.rate, 22050);
    ASSERT_EQ(made.channels, 2);
    ASSERT_EQ(made.frames, 3000);
    EXPECT_NEAR(made.samples[0], 0.25f, 1e-4);
    EXPECT_NEAR(made.samples[1], -0.5f, 1e-4);
    EXPECT_NEAR(made.samples[2 * 2500], 0.0f, 1e-4); // past the left file's end
    EXPECT_NEAR(made.samples[2 * 2500 + 1], -0.5f, 1e-4);
}

TEST_F(NewFilesTest, GivingUpOnTheSourcesEndsWithCancel)
{
    const std::string one = MakeConstant("One.wav", 1, 44100, {0.1f});
    CAGMgrNewFileMaker maker;
    mDialogs.QueueChooseFiles({});
    EXPECT_EQ(maker.DoLRToStereo(), kStatusUserCanceled);
    mDialogs.QueueChooseFiles({one});
    mDialogs.QueueChooseFile(""); // the right channel's question cancelled
    EXPECT_EQ(maker.DoLRToStereo(), kStatusUserCanceled);
    mDialogs.QueueChooseFiles({one, one, one});
    mAlerts.QueueAnswer(2);
    EXPECT_EQ(maker.DoLRToStereo(), kStatusUserCanceled);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(Documents(), 0u);
}

// A join that cannot be finished leaves no file behind: a full disk is told,
// a Stop in the progress display is not.
TEST_F(NewFilesTest, AJoinThatIsNotFinishedLeavesNoFile)
{
    const std::string left = MakeConstant("L.wav", 1, 44100, {0.1f}, 20000);
    const std::string right = MakeConstant("R.wav", 1, 44100, {-0.2f}, 20000);
    for (const Unfinished& c : kUnfinished) {
        SCOPED_TRACE(c.what);
        mAlerts.ClearRecords();
        CAGMgrNewFileMaker maker;
        CAGMgrNewFileMaker::LRToStereoCallbackStruct files{FSRef{left}, FSRef{right}};
        CAudioFilePrms prms;
        prms.SetFileType(TypeCode("AIFF"));
        EXPECT_EQ(MakeUnfinished(c, [&] { return maker.DoLRToStereo(Path("Joined.aif"), false, &prms, &files); }),
                  c.status);
        EXPECT_FALSE(fs::exists(Path("Joined.aif")));
        EXPECT_EQ(mAlerts.GetCount(), c.alerts);
        EXPECT_EQ(Documents(), 0u);
    }
}

TEST_F(NewFilesTest, AFailedJoinLeavesTheReplacedFileAsItWas)
{
    const std::string left = MakeConstant("L.wav", 1, 44100, {0.1f});
    const std::string target = MakeConstant("Target.wav", 2, 44100, {0.3f, 0.3f});
    const std::string before = ReadBytes(target);
    CAGMgrNewFileMaker maker;
    CAGMgrNewFileMaker::LRToStereoCallbackStruct files{FSRef{left}, FSRef{Path("gone.wav")}};
    CAudioFilePrms prms;
    prms.SetFileType(TypeCode("WAVE"));
    EXPECT_NE(maker.DoLRToStereo(target, true, &prms, &files), 0);
    EXPECT_EQ(ReadBytes(target), before);
    EXPECT_EQ(Documents(), 0u);
}

} // namespace
