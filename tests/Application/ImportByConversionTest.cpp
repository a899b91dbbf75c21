// Files of a format the program converts on opening (an MP3 made by lame):
// the command line, File > Open, a drop on the documents drawer and the
// import menu item each ask where the AIFF file goes and open it with the
// source's decoded sound; declining opens nothing and leaves no file.
#include "AppTestSupport.h"
#include "DocumentTestSupport.h"

#include <sndfile.h>

#include <cmath>
#include <functional>

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "AppSetupCommands.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFilePrms.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioSample.h"
#include "CXAudioGeneratorMgrGUI.h"
#include "CXAudioGeneratorMgrWnd.h"
#include "CXCommandActions.h"
#include "CProgressBarUser.h"
#include "CScriptedProgressDisplay.h"
#include "FileDialogs.h"
#include "ScriptedFileDialogs.h"

using namespace apptest;

namespace {

constexpr const char* kQuestion =
    "This audio file needs to be converted to a standard audio file to work with it. Do you wish to proceed?";

using doctest::ReadSound;
using Sound = doctest::SoundData;

// Half a second of two tones (one per channel) below full scale, encoded by lame.
fs::path MakeMP3(const fs::path& inFolder)
{
    fs::create_directories(inFolder);
    const fs::path wave = inFolder / "tone source.wav", mp3 = inFolder / "tone.mp3";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(wave.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return {};
    std::vector<float> frames(2 * 22050);
    for (std::size_t frame = 0; frame < 22050; ++frame) {
        frames[2 * frame] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * frame / 44100.0));
        frames[2 * frame + 1] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 660.0 * frame / 44100.0));
    }
    sf_writef_float(file, frames.data(), 22050);
    sf_close(file);
    const std::string command = "lame --quiet -b 192 '" + wave.string() + "' '" + mp3.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? mp3 : fs::path();
}

std::vector<CAudioFileEditorDoc*> Editors()
{
    std::vector<CAudioFileEditorDoc*> editors;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document); editor != nullptr && !editor->IsClosed())
            editors.push_back(editor);
    return editors;
}

// The editor's sound: a copy the document saves, read back.
Sound EditorSound(CAudioFileEditorDoc* inDocument, const fs::path& inCopy)
{
    CAudioFilePrms* prms = inDocument->GetAudioFilePrms();
    EXPECT_EQ(inDocument->DoSaveACopyAs(inCopy.string(), true, prms), 0);
    prms->Release(nullptr);
    return ReadSound(inCopy.string());
}

// The same length and rate, and samples within the 16-bit step.
void ExpectSameSound(const Sound& inEditor, const Sound& inSource)
{
    ASSERT_EQ(inEditor.frames, inSource.frames);
    ASSERT_EQ(inEditor.channels, inSource.channels);
    EXPECT_EQ(inEditor.rate, inSource.rate);
    float largest = 0.0f;
    for (std::size_t i = 0; i < inSource.samples.size(); ++i)
        largest = std::max(largest, std::fabs(inEditor.samples[i] - inSource.samples[i]));
    EXPECT_LE(largest, 1.5f / 32768.0f);
}

QAction* MenuItem(RecordingApp& inApp, std::int32_t inCommand)
{
    QAction* action = inApp.GetCommandActions()->Find(inCommand);
    if (action != nullptr)
        CXCommandActions::UpdateStatus(action);
    return action;
}

// A file dropped on the documents drawer's table.
void DropOnDocumentsDrawer(const fs::path& inFile)
{
    CXAudioGeneratorMgrWnd* drawer = AppSetupCommands::GetDocumentsDrawer();
    ASSERT_NE(drawer, nullptr);
    CXAudioGeneratorMgrGUI* table = drawer->GetTable();
    ASSERT_NE(table, nullptr);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(inFile.string()))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &drop);
}

class ImportByConversionTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (std::system("command -v lame > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "lame is not installed";
        mPreviousDialogs = FileDialogs::Install(&mDialogs);
        mInstalled = true;
        mFolder = fs::path(Home()) / "import";
        mMP3 = MakeMP3(mFolder);
        ASSERT_FALSE(mMP3.empty());
        mSource = ReadSound(mMP3.string());
        ASSERT_GT(mSource.frames, 20000);
    }
    void TearDown() override
    {
        if (mInstalled)
            FileDialogs::Install(mPreviousDialogs);
        AppFixture::TearDown();
    }

    ScriptedFileDialogs mDialogs;
    FileDialogs* mPreviousDialogs = nullptr;
    bool mInstalled = false;
    fs::path mFolder, mMP3;
    Sound mSource;
};

} // namespace

TEST_F(ImportByConversionTest, AnMP3OpensAsItsDecodedSoundByEveryWayOfOpeningIt)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    struct Way {
        const char* name;
        bool asks; // the conversion question comes first
        std::function<void()> open;
    };
    const Way ways[] = {
        {"command line", true, [&] { app.OpenDocument(mMP3.string()); }},
        {"File > Open", true,
         [&] {
             mDialogs.QueueChooseFiles({mMP3.string()});
             QAction* item = MenuItem(app, 1201);
             ASSERT_TRUE(item != nullptr && item->isEnabled());
             item->trigger();
         }},
        {"drop", true, [&] { DropOnDocumentsDrawer(mMP3); }},
        {"Import Other Audio File", false,
         [&] {
             mDialogs.QueueChooseFile(mMP3.string());
             QAction* item = MenuItem(app, CVelmoraApp::kCmdImportByConversion);
             ASSERT_TRUE(item != nullptr && item->isEnabled());
             item->trigger();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const fs::path target = mFolder / way.name / "tone.aif";
        fs::create_directories(target.parent_path());
        mAlerts.ClearRecords();
        mDialogs.ClearAsked();
        if (way.asks)
            mAlerts.QueueAnswer(kAlertStdAlertOKButton);
        PutFileAnswer where;
        where.chosen = true;
        where.path = target.string();
        mDialogs.QueuePutFile(where);
        way.open();
        QCoreApplication::processEvents();

        ASSERT_EQ(mAlerts.GetCount(), way.asks ? 1u : 0u);
        if (way.asks) {
            EXPECT_EQ(mAlerts.GetLast().request.message, kQuestion);
        }
        const ScriptedFileDialogs::Asked& asked = mDialogs.GetAsked().back();
        EXPECT_EQ(asked.kind, ScriptedFileDialogs::Kind::kPutFile);
        EXPECT_EQ(asked.defaultName, "tone.aif");
        EXPECT_EQ(asked.fileType, TypeCode("AIFF"));
        const auto editors = Editors();
        ASSERT_EQ(editors.size(), 1u);
        FSRef file;
        ASSERT_EQ(editors[0]->GetFileSpecifier(&file), 0);
        EXPECT_EQ(file.path, target.string());
        EXPECT_EQ(editors[0]->GetAudioSample()->GetNumOfFrames(), static_cast<std::uint32_t>(mSource.frames));
        ExpectSameSound(EditorSound(editors[0], mFolder / way.name / "copy.aif"), mSource);
        delete editors[0];
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declining the conversion opens nothing and asks nothing more.
    mAlerts.ClearRecords();
    mDialogs.ClearAsked();
    mAlerts.QueueAnswer(2);
    EXPECT_EQ(app.OpenDocument(mMP3.string()), 0);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_TRUE(mDialogs.GetAsked().empty());
    EXPECT_TRUE(Editors().empty());
}

TEST_F(ImportByConversionTest, AFileThatCannotBeDecodedIsToldAndLeavesNothing)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    // Named as an MP3, holding text: never opened as raw samples.
    const fs::path fake = mFolder / "notes.mp3";
    WriteAll(fake, "this is not an mp3 file at all, only text");
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    EXPECT_EQ(app.OpenDocument(fake.string()), 0);
    ASSERT_EQ(mAlerts.GetCount(), 2u);
    EXPECT_EQ(mAlerts.GetLast().request.message, ListEntry(12015, 1));
    EXPECT_TRUE(mDialogs.GetAsked().empty()) << "no place is asked for";
    EXPECT_TRUE(Editors().empty());
    EXPECT_FALSE(fs::exists(mFolder / "notes.aif"));
}

// A FLAC file of more than two channels brought in by the import menu item
// (MP3, the one such format opened by name, holds at most two): the channel
// alert names it before any place is asked for, and no AIFF file is made
// (before, the whole sound was converted into a file that the program then
// refused to open).
TEST_F(ImportByConversionTest, ASoundOfMoreThanTwoChannelsIsRefusedBeforeAFileIsMade)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    for (const int channels : {3, 6, 8}) {
        const std::string name = std::to_string(channels) + " channels";
        SCOPED_TRACE(name);
        const fs::path flac = mFolder / (name + ".flac");
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = channels;
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(flac.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        const std::vector<float> frames(static_cast<std::size_t>(channels) * 4800, 0.25f);
        sf_writef_float(file, frames.data(), 4800);
        sf_close(file);
        mAlerts.ClearRecords();
        mDialogs.ClearAsked();
        mDialogs.QueueChooseFile(flac.string());
        QAction* item = MenuItem(app, CVelmoraApp::kCmdImportByConversion);
        ASSERT_TRUE(item != nullptr && item->isEnabled());
        item->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        const std::string message = mAlerts.GetLast().request.message;
        EXPECT_EQ(message.rfind("\u201C" + name + ".flac\u201D: ", 0), 0u) << message;
        EXPECT_NE(message.find("only mono and stereo"), std::string::npos) << message;
        for (const ScriptedFileDialogs::Asked& asked : mDialogs.GetAsked())
            EXPECT_NE(asked.kind, ScriptedFileDialogs::Kind::kPutFile);
        EXPECT_TRUE(Editors().empty());
        EXPECT_FALSE(fs::exists(mFolder / (name + ".aif")));
    }
}

// Stop in the progress display while the MP3 is converted: nothing opens,
// no failure is told (only the question was asked), and neither the new
// file nor anything beside it is left; a file already of that name stays.
TEST_F(ImportByConversionTest, StoppingTheConversionOpensNothingAndLeavesNoFile)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "replacing a file" : "a new file");
        const fs::path target = mFolder / "stopped" / "tone.aif";
        fs::remove_all(target.parent_path());
        fs::create_directories(target.parent_path());
        if (existing)
            WriteAll(target, "the earlier file");
        mAlerts.ClearRecords();
        mAlerts.QueueAnswer(kAlertStdAlertOKButton);
        PutFileAnswer where;
        where.chosen = true;
        where.replacing = existing;
        where.path = target.string();
        mDialogs.QueuePutFile(where);
        auto* display = new CScriptedProgressDisplay;
        CProgressBarUser::AssignProgressBarImp(display);
        display->PressStopAfterUpdates(1);
        EXPECT_EQ(app.OpenDocument(mMP3.string()), 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(display->IsCancelRequested()) << "the conversion shows its progress with a Stop";
        EXPECT_FALSE(display->IsVisible());
        CProgressBarUser::ReleaseProgressBarImp();

        ASSERT_EQ(mAlerts.GetCount(), 1u) << mAlerts.GetLast().request.message;
        EXPECT_EQ(mAlerts.GetLast().request.message, kQuestion);
        EXPECT_TRUE(Editors().empty());
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(target.parent_path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, existing ? std::vector<std::string>{"tone.aif"} : std::vector<std::string>{});
        if (existing) {
            EXPECT_EQ(ReadAll(target), "the earlier file");
        }
    }
}

// Converting onto a file that an editor has open, after agreeing to replace
// it, gives the alert of a loaded file: the open file keeps its bytes, its
// editor stays the only one and shows what it showed.
TEST_F(ImportByConversionTest, AConversionDoesNotReplaceAFileThatIsOpen)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    const fs::path open = mFolder / "tone source.wav";
    ASSERT_EQ(app.OpenDocument(open.string()), 0);
    ASSERT_EQ(Editors().size(), 1u);
    const std::string before = ReadAll(open);

    mAlerts.ClearRecords();
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    mDialogs.QueuePutFile({true, open.string(), true});
    app.OpenDocument(mMP3.string());
    QCoreApplication::processEvents();

    ASSERT_EQ(mAlerts.GetCount(), 2u);
    EXPECT_NE(mAlerts.GetLast().request.message.find("already loaded"), std::string::npos)
        << mAlerts.GetLast().request.message;
    EXPECT_EQ(ReadAll(open), before);
    const auto editors = Editors();
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0]->GetAudioSample()->GetNumOfFrames(), 22050u);
}
