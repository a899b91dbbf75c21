// Saving an editor document: Save As through the save dialog, its failure,
// Save a Copy As and Save in place; Save As from the File menu of the
// running program, through its own save dialog.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "ActiveEditorTestSupport.h"
#include "AppTestSupport.h"
#include "CAudioFileClipboard.h"
#include "CAudioFilePrms.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CUndoRedoManager.h"
#include "CXAudioPutArea.h"
#include "CXCommandActions.h"
#include "CXWindow.h"
#include "DocumentTestSupport.h"
#include "Qt/ScriptedModalRunner.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// Scripted save dialogs that note whether the document's commands were
// locked while the dialog was up.
class LockWatchingDialogs : public ScriptedFileDialogs {
public:
    void PutFile(const PutFileQuestion& inQuestion, std::function<void(const PutFileAnswer&)> inOnAnswer) override
    {
        lockedWhileOpen = watched != nullptr && watched->AreCmdsLocked();
        ScriptedFileDialogs::PutFile(inQuestion, std::move(inOnAnswer));
    }
    CCommandHandler* watched = nullptr;
    bool lockedWhileOpen = false;
};

class EditorSavingTest : public DocumentTest {
protected:
    void SetUp() override
    {
        if (!HaveSox())
            GTEST_SKIP() << "sox is not installed";
        FileDialogs::Install(&mWatching);
        mPath = MakeFixture("Tone.wav");
        ASSERT_FALSE(mPath.empty());
        mOriginal = ReadSound(mPath);
        mDocument = Open(mPath);
        ASSERT_NE(mDocument, nullptr);
        mWatching.watched = mDocument;
        // One edit: the document is modified and has a step to undo.
        CAudioSelection selection(kChannelBoth, 20000, 40000);
        mDocument->SendSelection(&selection, 0);
        ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kNormalize, nullptr));
        ASSERT_TRUE(mDocument->IsModified());
        ASSERT_TRUE(mDocument->CanUndo());
    }
    std::string Title() const { return mDocument->GetDocWindow()->GetDescriptor(); }
    // Files in the folder besides the ones the test made.
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mDir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    LockWatchingDialogs mWatching;
    std::string mPath;
    SoundData mOriginal;
    CAudioFileEditorDoc* mDocument = nullptr;
};

// What sndfile-info says about a file.
std::string SndfileInfo(const std::string& inPath)
{
    std::string text;
    if (FILE* pipe = ::popen(("sndfile-info '" + inPath + "' 2>&1").c_str(), "r"); pipe != nullptr) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            text += buffer;
        ::pclose(pipe);
    }
    return text;
}

TEST_F(EditorSavingTest, SaveAsThroughTheDialogWritesTheChosenFormatAndContinuesOnIt)
{
    EXPECT_EQ(Title(), "*Tone.wav");
    mWatching.QueuePutFile({true, Path("Take.aif"), false});
    std::string proposed;
    mWatching.QueueAreaScript([&](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
        proposed = ioHost.saveName;
        ioHost.saveName = "Take.aif";
        ioArea.UserSetsValue(ioHost, CXAudioPutArea::kFormatPopup, CXAudioPutArea::kFormatWAVE);
        ioArea.UserSetsValue(ioHost, CXAudioPutArea::kSampleFormatPopup, CXAudioPutArea::kSample24);
    });
    ASSERT_TRUE(mDocument->ObeyCommand(C("svas"), nullptr));
    ASSERT_EQ(mWatching.GetAsked().size(), 1u);
    EXPECT_EQ(proposed, "Tone.wav");
    EXPECT_EQ(mWatching.GetAsked()[0].finalSaveName, "Take.wav");
    EXPECT_EQ(mWatching.GetAsked()[0].startFolder, mDir.string());
    EXPECT_TRUE(mWatching.lockedWhileOpen);
    EXPECT_FALSE(mDocument->AreCmdsLocked());
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(Title(), "Take.wav");
    EXPECT_FALSE(mDocument->IsModified());
    EXPECT_FALSE(mDocument->CanUndo());
    FSRef file;
    ASSERT_EQ(mDocument->GetFileSpecifier(&file), 0);
    EXPECT_EQ(fs::path(file.path).filename(), "Take.wav");

    const std::string info = SndfileInfo(Path("Take.wav"));
    EXPECT_NE(info.find("WAVE"), std::string::npos) << info;
    EXPECT_NE(info.find("Bit Width     : 24"), std::string::npos) << info;
    const SoundData saved = ReadSound(Path("Take.wav"));
    EXPECT_EQ(saved.frames, mOriginal.frames);
    EXPECT_EQ(saved.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
    // The original file is untouched.
    EXPECT_EQ(ReadSound(mPath).samples, mOriginal.samples);
}

TEST_F(EditorSavingTest, AFailedSaveAsAlertsAndKeepsHistoryMarkAndNoFile)
{
    const std::vector<std::string> before = Listing();
    mWatching.QueuePutFile({true, Path("Take.wav"), false});
    mWatching.QueueAreaScript([](FileDialogArea&, ScriptedFileDialogs::Host& ioHost) { ioHost.saveName = "Take.wav"; });
    FileFaults::FailNextWrite(ENOSPC);
    ASSERT_TRUE(mDocument->ObeyCommand(C("svas"), nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(Title(), "*Tone.wav");
    EXPECT_TRUE(mDocument->IsModified());
    EXPECT_TRUE(mDocument->CanUndo());
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(ReadSound(mPath).samples, mOriginal.samples);
}

// A name with the extension of a format only Export to Other Formats
// writes is refused with an alert naming it, and nothing is written: the
// file would hold a WAVE or AIFF file under an ".mp3" name (before, it did).
TEST_F(EditorSavingTest, ANameOfAnExportFormatIsRefusedAndNothingIsWritten)
{
    const std::vector<std::string> before = Listing();
    struct Case {
        const char* name;
        std::int32_t command;
        bool export_; // the selection question comes first
        const char* told;
    };
    const Case cases[] = {{"Take.mp3", C("svas"), false, "not MP3"},
                          {"Copy.FLAC", EditorCmd::kSaveACopyAs, false, "not FLAC"},
                          {"Export.ogg", EditorCmd::kExportToFile, true, "not OGG"},
                          {"Mono.opus", EditorCmd::kExportStereoToMono, true, "not OPUS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mAlerts.ClearRecords();
        if (c.export_)
            mAlerts.QueueAnswer(1); // "Selection"
        mWatching.QueuePutFile({true, Path(c.name), false});
        mWatching.QueueAreaScript([&c](FileDialogArea&, ScriptedFileDialogs::Host& ioHost) { ioHost.saveName = c.name; });
        ASSERT_TRUE(mDocument->ObeyCommand(c.command, nullptr));
        ASSERT_EQ(mAlerts.GetCount(), c.export_ ? 2u : 1u);
        const std::string told = mAlerts.GetLast().request.message;
        EXPECT_EQ(told.rfind(std::string("\u201C") + c.name + "\u201D", 0), 0u) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(Listing(), before);
        EXPECT_EQ(Title(), "*Tone.wav");
        EXPECT_TRUE(mDocument->IsModified());
    }
    EXPECT_EQ(ReadSound(mPath).samples, mOriginal.samples);
}

TEST_F(EditorSavingTest, SaveACopyLeavesTheDocumentAsItWas)
{
    mWatching.QueuePutFile({true, Path("Copy.wav"), false});
    mWatching.QueueAreaScript([](FileDialogArea&, ScriptedFileDialogs::Host& ioHost) { ioHost.saveName = "Copy.wav"; });
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kSaveACopyAs, nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(Title(), "*Tone.wav");
    EXPECT_TRUE(mDocument->CanUndo());
    EXPECT_TRUE(mDocument->IsModified());
    const SoundData copy = ReadSound(Path("Copy.wav"));
    EXPECT_EQ(copy.frames, mOriginal.frames);
    EXPECT_NE(copy.samples, mOriginal.samples);

    // A copy over an existing file the user did not agree to replace is refused.
    EXPECT_NE(mDocument->DoSaveACopyAs(Path("Copy.wav"), false), 0);
}

TEST_F(EditorSavingTest, SaveWritesInPlaceAndClearsTheMark)
{
    ASSERT_TRUE(mDocument->ObeyCommand(C("save"), nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_FALSE(mDocument->IsModified());
    EXPECT_EQ(Title(), "Tone.wav");
    const SoundData saved = ReadSound(mPath);
    EXPECT_EQ(saved.frames, mOriginal.frames);
    EXPECT_NE(saved.samples, mOriginal.samples);
}

// Save As and Save a Copy As onto a file that another editor has open, or
// that only a PlayList region reads, are refused with the alert of a loaded
// file even after the user agreed to replace it: that file keeps its bytes
// and this document stays on its own file with its changes. Onto its own
// file Save As still goes ahead.
TEST_F(EditorSavingTest, SavingOverAFileAnotherDocumentUsesIsRefused)
{
    const std::string opened = MakeFixture("Opened.wav");
    const std::string region = MakeFixture("Region.wav");
    ASSERT_FALSE(opened.empty());
    ASSERT_FALSE(region.empty());
    ASSERT_NE(Open(opened), nullptr);
    auto* regionSample = new CAudioSample();
    ASSERT_EQ(regionSample->Initialize(FSRef{region}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);

    struct Case {
        const char* name;
        std::function<OSStatus(const std::string&)> save;
    };
    const Case cases[] = {
        {"Save As", [&](const std::string& inPath) { return mDocument->DoSaveAs(inPath, true); }},
        {"Save a Copy As", [&](const std::string& inPath) { return mDocument->DoSaveACopyAs(inPath, true); }},
    };
    for (const Case& c : cases) {
        for (const std::string& target : {opened, region}) {
            SCOPED_TRACE(std::string(c.name) + " onto " + target);
            const std::string before = ReadBytes(target);
            mAlerts.ClearRecords();
            EXPECT_EQ(c.save(target), kStatusFileLoadedCannotDelete);
            ASSERT_EQ(mAlerts.GetCount(), 1u);
            EXPECT_NE(mAlerts.GetLast().request.message.find("already loaded"), std::string::npos);
            EXPECT_EQ(ReadBytes(target), before);
            EXPECT_EQ(Title(), "*Tone.wav");
            EXPECT_TRUE(mDocument->IsModified());
        }
    }
    regionSample->Release(nullptr);

    mAlerts.ClearRecords();
    EXPECT_EQ(mDocument->DoSaveAs(mPath, true), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_FALSE(mDocument->IsModified());
    EXPECT_NE(ReadSound(mPath).samples, mOriginal.samples);
}

// Save As and Save a Copy As into another channel count: the new file holds
// the sound mixed into that count (both channels of a mono sound, the mean
// of left and right for a stereo one), not the left channel alone or a
// silent second channel. After Save As the window draws the file it now
// edits, one lane per channel, instead of reading its overview into the
// arrays of the old count.
class ChannelCountSaveAsTest : public DocumentTest {};

TEST_F(ChannelCountSaveAsTest, TheNewFileHoldsTheMixAndTheWindowDrawsIt)
{
    struct Case {
        const char* name;
        bool saveAs;
        int channels;
        std::uint16_t savedChannels;
    };
    const Case cases[] = {
        {"Save As, mono to stereo", true, 1, 2},
        {"Save As, stereo to mono", true, 2, 1},
        {"Save a Copy As, mono to stereo", false, 1, 2},
        {"Save a Copy As, stereo to mono", false, 2, 1},
    };
    constexpr int kFrames = 20000;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left a ramp of 1/128 steps, right a constant: every mix is exact.
        SoundData data;
        data.channels = c.channels;
        data.rate = 44100;
        for (int i = 0; i < kFrames; ++i) {
            data.samples.push_back(static_cast<float>((i % 64) - 32) / 128.0f);
            if (c.channels == 2)
                data.samples.push_back(0.5f);
        }
        const std::string path = Path("Take" + std::to_string(n) + ".wav");
        const std::string saved = Path("Saved" + std::to_string(n++) + ".wav");
        ASSERT_TRUE(WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        CAudioFileEditorDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        CXWindow* window = document->GetDocWindow();
        ASSERT_NE(window, nullptr);
        window->resize(900, 500);
        window->grab();
        CAudioFilePrms* prms = document->GetAudioFilePrms();
        ASSERT_NE(prms, nullptr);
        prms->SetNumOfChannels(c.savedChannels);
        EXPECT_EQ(c.saveAs ? document->DoSaveAs(saved, true, prms) : document->DoSaveACopyAs(saved, true, prms), 0);
        prms->Release(nullptr);

        const SoundData written = ReadSound(saved);
        ASSERT_EQ(written.channels, c.savedChannels);
        ASSERT_EQ(written.frames, kFrames);
        int wrong = 0;
        for (int i = 0; i < kFrames; ++i) {
            const float left = data.samples[static_cast<std::size_t>(i * c.channels)];
            if (c.savedChannels == 2)
                wrong += written.samples[2 * i] != left || written.samples[2 * i + 1] != left;
            else
                wrong += written.samples[i] != (left + 0.5f) / 2.0f;
        }
        EXPECT_EQ(wrong, 0) << "frames not holding the mix";
        EXPECT_FALSE(window->grab().toImage().isNull());
        document->ObeyCommand(kCmdCloseByApp, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Save As through the save dialog, the rate field left as shown, of sounds
// at rates the field cannot hold: the new file has the sound's rate and
// plays as long as it did (before, a 384 kHz sound was written as 192 kHz,
// twice as long and an octave down, and a 4 kHz one as 8 kHz).
class RateSaveAsTest : public DocumentTest {};

TEST_F(RateSaveAsTest, SaveAsThroughTheDialogKeepsTheSoundsRate)
{
    struct Case {
        int rate;
        const char* opened;
        const char* saved;
        std::int32_t format;
    };
    const Case cases[] = {
        {384000, "High.wav", "High.aif", CXAudioPutArea::kFormatAIFF},
        {4000, "Low.aif", "Low.wav", CXAudioPutArea::kFormatWAVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        SoundData data;
        data.channels = 2;
        data.rate = c.rate;
        for (int i = 0; i < 3000; ++i) {
            data.samples.push_back(static_cast<float>((i % 64) - 32) / 128.0f);
            data.samples.push_back(0.25f);
        }
        const std::string path = Path(c.opened);
        const bool wave = std::string(c.opened).ends_with(".wav");
        ASSERT_TRUE(WriteSound(path, data, (wave ? SF_FORMAT_WAV : SF_FORMAT_AIFF) | SF_FORMAT_PCM_16));
        CAudioFileEditorDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        mDialogs.QueuePutFile({true, Path(c.saved), false});
        mDialogs.QueueAreaScript([&](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
            ioHost.saveName = c.saved;
            ioArea.UserSetsValue(ioHost, CXAudioPutArea::kFormatPopup, c.format);
        });
        ASSERT_TRUE(document->ObeyCommand(C("svas"), nullptr));
        EXPECT_EQ(mAlerts.GetCount(), 0u);
        const SoundData written = ReadSound(Path(c.saved));
        EXPECT_EQ(written.rate, c.rate);
        EXPECT_EQ(written.frames, 3000);
        EXPECT_EQ(written.samples, data.samples);
        document->ObeyCommand(kCmdCloseByApp, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Another program rewrote the file in place (as long, other samples) while
// the editor holds changes that still read from it: Save, Save a Copy As and
// Export refuse, each with the message that says why and names the file; the
// file stays as that program wrote it, nothing else is written and the
// changes stay unsaved (before, Save wrote a mix of both sounds as a
// success).
TEST_F(EditorSavingTest, AFileAnotherProgramRewroteIsNeitherSavedNorExportedMixed)
{
    std::string other = ReadBytes(mPath);
    for (std::size_t at = 64; at < other.size(); ++at)
        other[at] = static_cast<char>(~other[at]);
    std::ofstream(mPath, std::ios::binary | std::ios::trunc) << other;
    const std::vector<std::string> before = Listing();

    // inAlerts: the error comes last (an export first asks about the selection).
    const auto refused = [&](const char* inWhat, std::size_t inAlerts, const std::function<void()>& inDo) {
        SCOPED_TRACE(inWhat);
        mAlerts.ClearRecords();
        inDo();
        ASSERT_EQ(mAlerts.GetCount(), inAlerts);
        const std::string& message = mAlerts.GetRecords().back().request.message;
        EXPECT_NE(message.find("Tone.wav"), std::string::npos) << message;
        EXPECT_NE(message.find("Another program changed it"), std::string::npos) << message;
        EXPECT_EQ(ReadBytes(mPath), other);
        EXPECT_EQ(Listing(), before);
        EXPECT_TRUE(mDocument->IsModified());
    };
    refused("Save", 1, [&] { ASSERT_TRUE(mDocument->ObeyCommand(C("save"), nullptr)); });
    refused("Save a Copy As", 1, [&] {
        mWatching.QueuePutFile({true, Path("Copy.wav"), false});
        mWatching.QueueAreaScript(
            [](FileDialogArea&, ScriptedFileDialogs::Host& ioHost) { ioHost.saveName = "Copy.wav"; });
        ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kSaveACopyAs, nullptr));
    });
    refused("Export", 2, [&] {
        mAlerts.QueueAnswer(1); // the selection
        mWatching.QueuePutFile({true, Path("Export.wav"), false});
        ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kExportToFile, nullptr));
    });
}

// Another program rewrote the file in place (as long with other samples, or
// cut to its header) while the editor's sound still reads from it: Copy, Cut
// and an off-line process are refused with a message that names the file and
// says why, and leave the clipboard, the sound, its history and the file as
// they were (before, Copy put the other program's samples on the clipboard,
// or, past the cut, failed with the editor's general message and a bare
// code; Normalize mixed them into the sound).
TEST_F(EditorSavingTest, EditsThatWouldReadAnotherProgramsRewriteAreRefusedByName)
{
    const std::string original = ReadBytes(mPath);
    std::string inverted = original;
    for (std::size_t at = 64; at < inverted.size(); ++at)
        inverted[at] = static_cast<char>(~inverted[at]);
    const struct {
        const char* name;
        std::string bytes;
    } kWrites[] = {{"rewritten in place, as long", inverted}, {"cut to its header", original.substr(0, 44)}};
    const struct {
        const char* name;
        std::int32_t command;
    } kEdits[] = {{"Copy", C("copy")}, {"Cut", C("cut ")}, {"Normalize", EditorCmd::kNormalize}};

    bool first = true;
    for (const auto& write : kWrites) {
        SCOPED_TRACE(write.name);
        if (!first) {
            mDocument->SetModified(false, false);
            mDocument->ObeyCommand(kCmdCloseByApp, nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            std::ofstream(mPath, std::ios::binary | std::ios::trunc) << original;
            mDocument = Open(mPath);
            ASSERT_NE(mDocument, nullptr);
            CAudioSelection normalized(kChannelBoth, 20000, 40000);
            mDocument->SendSelection(&normalized, 0);
            ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kNormalize, nullptr));
        }
        first = false;
        std::ofstream(mPath, std::ios::binary | std::ios::trunc) << write.bytes;
        CAudioSample* sample = mDocument->GetAudioSample();
        ASSERT_NE(sample, nullptr);
        const std::uint32_t frames = sample->GetNumOfFrames();
        const std::uint32_t steps = mDocument->GetUndoRedoManager()->GetActionCount();

        for (const auto& edit : kEdits) {
            SCOPED_TRACE(edit.name);
            CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
            ASSERT_NE(clipboard, nullptr);
            const std::uint32_t clipped = clipboard->GetClipboardLength();
            CAudioSelection selection(kChannelBoth, 1000, 13345);
            mDocument->SendSelection(&selection, 0);
            mAlerts.ClearRecords();
            ASSERT_TRUE(mDocument->ObeyCommand(edit.command, nullptr));
            EXPECT_EQ(mAlerts.GetCount(), 1u);
            const std::string message = mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : std::string();
            EXPECT_NE(message.find("Tone.wav"), std::string::npos) << message;
            EXPECT_NE(message.find("samples are no longer the ones shown"), std::string::npos) << message;
            EXPECT_EQ(clipboard->GetClipboardLength(), clipped);
            EXPECT_EQ(sample->GetNumOfFrames(), frames);
            EXPECT_EQ(mDocument->GetUndoRedoManager()->GetActionCount(), steps);
            EXPECT_EQ(ReadBytes(mPath), write.bytes);
        }
    }
}

// A file deleted behind the program's back while its editor holds changes:
// Save As and Save a Copy As from the File menu still put up the dialog
// (in the file's old folder, which is still there) and write the edited
// sound whole, read through the program's open handle of the deleted file
// (before, both items did nothing at all, so the changes could be saved
// nowhere). The old folder is found also when its name is not UTF-8.
class DeletedFileSavingTest : public apptest::AppDialogsFixture {};

TEST_F(DeletedFileSavingTest, SaveAsAndSaveACopyWriteTheEditedSoundOfADeletedFile)
{
    struct Case {
        const char* name;
        std::int32_t command;
        bool continuesOnTheNewFile;
        const char* folder;
    };
    const Case cases[] = {{"Save As", C("svas"), true, "deleted"},
                          {"Save As, folder not named in UTF-8", C("svas"), true, "d\xe9leted"},
                          {"Save a Copy As", EditorCmd::kSaveACopyAs, false, "deleted"}};
    apptest::RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::path(apptest::Home()) / (c.folder + (" " + std::to_string(n++)));
        const fs::path wave = folder / "Take.wav";
        apptest::WriteWave(wave);
        const SoundData original = ReadSound(wave.string());
        CAudioFileEditorDoc* document = apptest::OpenInActiveEditor(app, wave);
        ASSERT_NE(document, nullptr);
        CAudioSelection cut(kChannelBoth, 1000, 3000);
        ASSERT_EQ(document->SendSelection(&cut, 0), 0);
        ASSERT_TRUE(document->ObeyCommand(C("clea"), nullptr));
        ASSERT_TRUE(document->IsModified());
        fs::remove(wave);
        // Back in the editor once the edit's progress window is gone.
        document->GetDocWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(document->GetDocWindow(), 10000));

        const fs::path saved = folder / "Rescued.wav";
        mDialogs.ClearAsked();
        mDialogs.QueuePutFile({true, saved.string(), false});
        mDialogs.QueueAreaScript(
            [](FileDialogArea&, ScriptedFileDialogs::Host& ioHost) { ioHost.saveName = "Rescued.wav"; });
        QAction* item = app.GetCommandActions()->Find(c.command);
        ASSERT_NE(item, nullptr);
        CXCommandActions::UpdateStatus(item);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        ASSERT_EQ(mDialogs.GetAsked().size(), 1u) << "the save dialog was put up";
        EXPECT_EQ(mDialogs.GetAsked()[0].startFolder, folder.string());
        EXPECT_EQ(mAlerts.GetCount(), 0u);

        const SoundData rescued = ReadSound(saved.string());
        ASSERT_EQ(rescued.frames, original.frames - 2000);
        std::vector<float> expected(original.samples.begin(), original.samples.begin() + 2 * 1000);
        expected.insert(expected.end(), original.samples.begin() + 2 * 3000, original.samples.end());
        EXPECT_EQ(rescued.samples, expected);
        EXPECT_EQ(document->IsModified(), !c.continuesOnTheNewFile);
        document->ObeyCommand(kCmdCloseByApp, nullptr);
    }
    apptest::QuitWithoutSaving(app, mDialogs);
}

// Save answered to the quit's question for a document whose file was deleted
// or renamed behind the program's back: the alert says the file is gone
// (before: "could not be read or written" with a bare code), the quit stops
// with the changes kept, and nothing is written at either name.
TEST_F(DeletedFileSavingTest, SavingAtQuitAFileGoneFromItsPlaceSaysSoAndKeepsTheChanges)
{
    struct Case {
        const char* name;
        bool renamed;
    };
    const Case cases[] = {{"deleted", false}, {"renamed", true}};
    apptest::RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::path(apptest::Home()) / c.name;
        const fs::path wave = folder / "Take.wav", moved = folder / "Moved.wav";
        apptest::WriteWave(wave);
        const std::string bytes = apptest::ReadAll(wave);
        CAudioFileEditorDoc* document = apptest::OpenInActiveEditor(app, wave);
        ASSERT_NE(document, nullptr);
        CAudioSelection cut(kChannelBoth, 1000, 3000);
        ASSERT_EQ(document->SendSelection(&cut, 0), 0);
        ASSERT_TRUE(document->ObeyCommand(C("clea"), nullptr));
        if (c.renamed)
            fs::rename(wave, moved);
        else
            fs::remove(wave);
        mAlerts.ClearRecords();

        mDialogs.QueueSaveChanges(SaveChangesChoice::kSave);
        EXPECT_NE(app.DoQuit(TypeCode("ask ")), 0) << "the quit stops";
        EXPECT_NE(app.GetState(), CXWindowedApplication::kQuitting);
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_EQ(mAlerts.GetLast().request.message, "\u201CTake.wav\u201D: The file cannot be found.");
        EXPECT_TRUE(document->IsModified());
        EXPECT_FALSE(fs::exists(wave));
        if (c.renamed) {
            EXPECT_EQ(apptest::ReadAll(moved), bytes);
        }
        document->SetModified(false, false);
        document->ObeyCommand(kCmdCloseByApp, nullptr);
    }
    apptest::QuitWithoutSaving(app, mDialogs);
}

// The program's own save dialog, from the File menu's Save As: the user
// picks another file format, the name field follows with the format's
// extension, and Save writes that name. The file the dialog proposed (the
// document's own, selected in the list) is neither asked about nor touched;
// an existing file of the new name is the one the replace question names.
class FileMenuTest : public apptest::AppFixture {};

TEST_F(FileMenuTest, SaveAsInAnotherFormatWritesTheNameShownAndLeavesTheOriginal)
{
    struct Case {
        const char* name;
        bool aiffExists;
    };
    const Case cases[] = {{"a new name", false}, {"an existing file of the new name", true}};
    apptest::RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    const apptest::StProgramFileDialogs programDialogs;
    CXCommandActions& actions = *app.GetCommandActions();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::path(apptest::Home()) / ("take " + std::to_string(n++));
        const fs::path wave = folder / "Take.wav";
        const fs::path aiff = folder / "Take.aif";
        apptest::WriteWave(wave);
        if (c.aiffExists)
            apptest::WriteAll(aiff, "an older file");
        const std::string waveBytes = apptest::ReadAll(wave);
        CAudioFileEditorDoc* document = apptest::OpenInActiveEditor(app, wave);
        ASSERT_NE(document, nullptr);

        std::string shownName;
        bool dialogShown = false;
        // The user picks AIFF and clicks Save.
        auto useDialog = [&](QFileDialog& ioDialog) {
            dialogShown = true;
            auto* format = ioDialog.findChild<QComboBox*>(QStringLiteral("afFu_%1").arg(CXAudioPutArea::kFormatPopup));
            auto* name = ioDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = ioDialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_NE(format, nullptr);
            ASSERT_NE(name, nullptr);
            ASSERT_NE(buttons, nullptr);
            EXPECT_EQ(name->text().toStdString(), "Take.wav");
            format->setCurrentIndex(CXAudioPutArea::kFormatAIFF - 1);
            shownName = name->text().toStdString();
            QPushButton* save = buttons->button(QDialogButtonBox::Save);
            ASSERT_NE(save, nullptr);
            save->click();
        };
        // Replace questions are answered Replace and noted.
        std::vector<std::string> questions;
        ScriptedModalRunner runner;
        runner.mAction = [&](QDialog& ioDialog) {
            if (auto* fileDialog = qobject_cast<QFileDialog*>(&ioDialog)) {
                useDialog(*fileDialog);
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(&ioDialog);
            if (box == nullptr)
                return;
            questions.push_back(box->text().toStdString());
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Replace"))
                    button->click();
        };
        QAction* saveAs = actions.Find(TypeCode("svas"));
        ASSERT_NE(saveAs, nullptr);
        CXCommandActions::UpdateStatus(saveAs);
        ASSERT_TRUE(saveAs->isEnabled());
        saveAs->trigger();
        // A sheet on the document's window stays open for the user.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<QFileDialog*>(widget); sheet != nullptr && sheet->isVisible())
                useDialog(*sheet);
        ASSERT_TRUE(dialogShown) << "Save As shows the save dialog";
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(shownName, "Take.aif");
        if (c.aiffExists) {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_NE(questions[0].find("\"Take.aif\""), std::string::npos) << questions[0];
        } else {
            EXPECT_TRUE(questions.empty()) << questions.front();
        }
        EXPECT_TRUE(apptest::ReadAll(wave) == waveBytes) << "the document's file is as it was";
        const std::string written = apptest::ReadAll(aiff);
        ASSERT_GE(written.size(), 12u);
        EXPECT_EQ(written.substr(0, 4), "FORM");
        EXPECT_EQ(written.substr(8, 4), "AIFF");
        EXPECT_EQ(document->GetDocWindow()->GetDescriptor(), "Take.aif");
        document->ObeyCommand(kCmdCloseByApp, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

// A marker or a region added from the Markers menu is a change to save: the
// window's title shows the mark at once, as it does for an edit of the
// samples, and Save writes it and takes the mark away.
TEST_F(FileMenuTest, AMarkerOrRegionAddedMarksTheTitleUntilSaved)
{
    struct Case {
        const char* name;
        std::int32_t command;
        bool selectAll;
    };
    const Case cases[] = {
        {"marker at the edit marker", EditorCmd::kAddMarkerAtEdit, false},
        {"region of the selection", EditorCmd::kAddRegionOfSelection, true},
    };
    apptest::RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CXCommandActions& actions = *app.GetCommandActions();
    auto choose = [&actions](std::int32_t inCommand) {
        QAction* action = actions.Find(inCommand);
        ASSERT_NE(action, nullptr) << inCommand;
        CXCommandActions::UpdateStatus(action);
        ASSERT_TRUE(action->isEnabled()) << inCommand;
        action->trigger();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = fs::path(apptest::Home()) / (std::string(c.name) + ".wav");
        apptest::WriteWave(file);
        CAudioFileEditorDoc* document = apptest::OpenInActiveEditor(app, file);
        ASSERT_NE(document, nullptr);
        const std::string name = file.filename().string();
        CXWindow* window = document->GetDocWindow();
        if (c.selectAll)
            choose(TypeCode("sall"));
        EXPECT_EQ(window->GetDescriptor(), name);
        choose(c.command);
        EXPECT_EQ(window->GetDescriptor(), "*" + name);
        choose(TypeCode("save"));
        EXPECT_EQ(window->GetDescriptor(), name);
        EXPECT_FALSE(document->IsModified());
        document->ObeyCommand(kCmdCloseByApp, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

} // namespace

// Ctrl+W on a changed editor asks to save, and the question is answered by
// key: Return saves and closes, Escape keeps the document, Ctrl+D closes
// without saving (before, Don't Save could be reached only by Tab).
TEST_F(FileMenuTest, TheSaveQuestionOfCtrlWIsAnsweredByKey)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closed;
        bool written;
    };
    const Case cases[] = {{"Return", Qt::Key_Return, Qt::NoModifier, true, true},
                          {"Escape", Qt::Key_Escape, Qt::NoModifier, false, false},
                          {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, true, false}};
    apptest::RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    const apptest::StProgramFileDialogs programDialogs;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path wave = fs::path(apptest::Home()) / ("keys " + std::to_string(n++) + ".wav");
        apptest::WriteWave(wave);
        const std::string before = apptest::ReadAll(wave);
        CAudioFileEditorDoc* document = apptest::OpenInActiveEditor(app, wave);
        ASSERT_NE(document, nullptr);
        QWidget* window = document->GetDocWindow();
        // Select All, then Clear: the file changes.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Delete);
        QCoreApplication::processEvents();
        ASSERT_TRUE(document->IsModified());

        std::string asked;
        Qt::Key key = c.key;
        Qt::KeyboardModifiers modifiers = c.modifiers;
        const auto answer = [&](QMessageBox& ioBox) {
            asked = ioBox.text().toStdString();
            ioBox.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &ioBox; }, 10000));
            QTest::keyClick(&ioBox, key, modifiers);
        };
        ScriptedModalRunner runner;
        runner.mAction = [&](QDialog& ioDialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&ioDialog))
                answer(*box);
        };
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        // A sheet on the window waits for the user (answering it may take
        // other windows away).
        std::vector<QPointer<QMessageBox>> sheets;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
                sheets.emplace_back(box);
        for (const QPointer<QMessageBox>& box : sheets)
            if (box != nullptr && box->isVisible())
                answer(*box);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_NE(asked.find("save the changes"), std::string::npos) << asked;

        const auto& documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
        const bool open = std::find(documents.begin(), documents.end(), document) != documents.end();
        EXPECT_EQ(open, !c.closed);
        EXPECT_EQ(apptest::ReadAll(wave) != before, c.written);
        if (open) {
            ASSERT_TRUE(document->IsModified()) << "the change is still there";
            key = Qt::Key_D; // Don't Save, to close it for the next case
            modifiers = Qt::ControlModifier;
            document->ObeyCommand(kCmdCloseByApp, nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

// Undo back to the state the file was opened in takes the title's mark away:
// nothing is left to save, and closing asks nothing and leaves the file as it
// was; Redo brings the mark back. Steps by the Edit menu and by keys, over
// an edit of the samples and a marker added by M.
TEST_F(FileMenuTest, UndoBackToTheSavedStateTakesTheMarkAway)
{
    apptest::RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CXCommandActions& actions = *app.GetCommandActions();
    const fs::path wave = fs::path(apptest::Home()) / "undone.wav";
    apptest::WriteWave(wave);
    const std::string before = apptest::ReadAll(wave);
    CAudioFileEditorDoc* document = apptest::OpenInActiveEditor(app, wave);
    ASSERT_NE(document, nullptr);
    QWidget* window = document->GetDocWindow();
    const std::string name = wave.filename().string();
    auto choose = [&actions](std::int32_t inCommand) {
        QAction* action = actions.Find(inCommand);
        ASSERT_NE(action, nullptr) << inCommand;
        CXCommandActions::UpdateStatus(action);
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
    };
    auto key = [window](Qt::Key inKey, Qt::KeyboardModifiers inModifiers) {
        return [=] { QTest::keyClick(window, inKey, inModifiers); };
    };
    auto menu = [&choose](std::int32_t inCommand) { return [=] { choose(inCommand); }; };
    auto cut = [&] {
        CAudioSelection some(kChannelBoth, 100, 300);
        document->SendSelection(&some, 0);
        QTest::keyClick(window, Qt::Key_Delete);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        bool modified;
    };
    const Step steps[] = {
        {"an edit", cut, true},
        {"Edit > Undo", menu(kCmdUndo), false},
        {"Edit > Redo", menu(kCmdRedo), true},
        {"Ctrl+Z", key(Qt::Key_Z, Qt::ControlModifier), false},
        {"Shift+Ctrl+Z", key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), true},
        {"a second edit", cut, true},
        {"Ctrl+Z of the second edit", key(Qt::Key_Z, Qt::ControlModifier), true},
        {"Ctrl+Z of the first edit", key(Qt::Key_Z, Qt::ControlModifier), false},
        {"M adds a marker", key(Qt::Key_M, Qt::NoModifier), true},
        {"Edit > Undo of the marker", menu(kCmdUndo), false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(document->IsModified(), step.modified);
        EXPECT_EQ(document->GetDocWindow()->GetDescriptor(), (step.modified ? "*" : "") + name);
    }
    // Closing asks nothing (a question would be answered Save) and writes nothing.
    std::vector<std::string> asked;
    ScriptedModalRunner runner;
    runner.mAction = [&](QDialog& ioDialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&ioDialog)) {
            asked.push_back(box->text().toStdString());
            box->accept();
        }
    };
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            asked.push_back(box->text().toStdString());
            box->accept();
        }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(asked.empty()) << asked.front();
    const auto& documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
    EXPECT_EQ(std::find(documents.begin(), documents.end(), document), documents.end()) << "closed";
    EXPECT_TRUE(apptest::ReadAll(wave) == before) << "the file is as it was";
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

// The overview of a saved file is made again in the program's temporary
// folder. A folder that cannot take it (read-only, or something else in its
// place) does not turn a save that wrote the file into a failure: the
// document goes on with the saved sound, unmarked, and saves again.
TEST_F(EditorSavingTest, ASaveWhoseTemporaryFolderCannotTakeTheOverviewGoesOnWithTheSavedSound)
{
    FSRef temp;
    ASSERT_EQ(CAudioFileFactory::GetTempFolderFSRef(&temp), 0);
    const fs::path folder = temp.path;
    const fs::path aside = folder.string() + " aside";
    fs::rename(folder, aside);
    {
        std::ofstream blocker(folder);
        blocker << "in the way";
    }
    const std::uint32_t frames = mDocument->GetAudioSample()->GetNumOfFrames();
    ASSERT_TRUE(mDocument->ObeyCommand(C("save"), nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
    EXPECT_FALSE(mDocument->IsModified());
    EXPECT_EQ(mDocument->GetAudioSample()->GetNumOfFrames(), frames);
    const SoundData saved = ReadSound(mPath);
    EXPECT_EQ(saved.frames, mOriginal.frames);
    EXPECT_NE(saved.samples, mOriginal.samples);
    fs::remove(folder);
    fs::rename(aside, folder);

    CAudioSelection selection(kChannelBoth, 0, 10000);
    mDocument->SendSelection(&selection, 0);
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kSilence, nullptr));
    ASSERT_TRUE(mDocument->ObeyCommand(C("save"), nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
    EXPECT_FALSE(mDocument->IsModified());
    EXPECT_EQ(ReadSound(mPath).frames, mOriginal.frames);
}
