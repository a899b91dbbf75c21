#pragma once
// Test support of the documents: a fixture with the file factory, the
// editing services, the clipboard, the document manager (master mix),
// scripted alerts and file dialogs, and fixtures written by sox and read
// back with libsndfile.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLabel>

#include "AlertPresenter.h"
#include "CAudioFileClipboard.h"
#include "CAudioSendsMgr.h"
#include "CAudioFileEditorDoc.h"
#include "CXAudioFileEditorWnd.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CAudioFileFactory.h"
#include "CAudioGeneratorManager.h"
#include "CAudioSample.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CUndoRedoManager.h"
#include "CAudioSelection.h"
#include "CAudioFilePrms.h"
#include "FileDialogs.h"
#include "FileFaults.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFileDialogs.h"

namespace doctest {

namespace fs = std::filesystem;

// Interleaved floats as libsndfile reads them, with the format's frame count.
struct SoundData {
    std::vector<float> samples;
    int channels = 0;
    int rate = 0;
    int format = 0;
    sf_count_t frames = 0;
};

inline SoundData ReadSound(const std::string& inPath)
{
    SoundData data;
    SF_INFO info{};
    SNDFILE* file = sf_open(inPath.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return data;
    data.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    sf_readf_float(file, data.samples.data(), info.frames);
    sf_close(file);
    data.channels = info.channels;
    data.rate = info.samplerate;
    data.format = info.format;
    data.frames = info.frames;
    return data;
}

inline bool WriteSound(const std::string& inPath, const SoundData& inData, int inFormat)
{
    SF_INFO info{};
    info.samplerate = inData.rate;
    info.channels = inData.channels;
    info.format = inFormat;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    sf_writef_float(file, inData.samples.data(), static_cast<sf_count_t>(inData.samples.size()) / inData.channels);
    sf_close(file);
    return true;
}

// A sound of inFrames frames at one level in every channel.
inline bool WriteLevel(const std::string& inPath, int inRate, int inChannels, std::size_t inFrames, float inLevel,
                       int inFormat)
{
    SoundData data;
    data.rate = inRate;
    data.channels = inChannels;
    data.samples.assign(inFrames * static_cast<std::size_t>(inChannels), inLevel);
    return WriteSound(inPath, data, inFormat);
}

inline std::string ReadBytes(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A command given as four characters ('copy', 'svas').
constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

inline bool HaveSox()
{
    return std::system("command -v sox > /dev/null 2>&1") == 0;
}

// A child process runs inSave over and over and is killed after a growing
// delay, 30 times: the target then holds inBefore or inAfter whole (put
// back to inBefore after each round); a save that finishes writes inAfter.
inline void ExpectKilledSavesLeaveOldOrNew(const std::string& inTarget, const std::string& inBefore,
                                           const std::string& inAfter, const std::function<void()>& inSave)
{
    for (int round = 0; round < 30; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                inSave();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(round * 300));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = ReadBytes(inTarget);
        EXPECT_TRUE(now == inBefore || now == inAfter) << "round " << round << ": " << now.size() << " bytes";
        std::ofstream(inTarget, std::ios::binary | std::ios::trunc) << inBefore;
    }
    inSave();
    EXPECT_EQ(ReadBytes(inTarget), inAfter) << "a save that finishes gives the new file";
}

// A 16-bit stereo WAVE file of 30000 frames at 44.1 kHz, every sample at the
// value; answers the path.
inline std::string WriteConstantSound(const std::string& inPath, float inValue)
{
    SoundData data;
    data.rate = 44100;
    data.channels = 2;
    data.frames = 30000;
    data.samples.assign(60000, inValue);
    EXPECT_TRUE(WriteSound(inPath, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    return inPath;
}

// The whole audio file as a region of the PlayList, with its CD track.
// The Process sheet open over an editor's window, or null.
inline CXOffLineEfxPlugDLG* OpenOffLineSheet(CAudioFileEditorDoc& inDocument)
{
    CXAudioFileEditorWnd* window = inDocument.GetEditorWindow();
    if (window == nullptr)
        return nullptr;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (auto* sheet = dynamic_cast<CXOffLineEfxPlugDLG*>(widget);
            sheet != nullptr && sheet->GetResult() == 0 && sheet->GetHost() != nullptr && sheet->GetHost()->isVisible())
            return sheet;
    return nullptr;
}

inline void AddFileRegion(CPlayList* inPlayList, const std::string& inPath)
{
    auto* sample = new CAudioSample();
    EXPECT_EQ(sample->Initialize(FSRef{inPath}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
    CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, 1, 0);
    sample->Release(nullptr);
    EXPECT_EQ(inPlayList->DoCommand(kPLCmdAddRegion, &request), 0);
}

class DocumentTest : public ::testing::Test {
protected:
    DocumentTest()
    {
        mDir = fs::temp_directory_path() / ("velmora-doc-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(sCounter++));
        fs::create_directories(mDir);
        EXPECT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
        InstallEditingServices();
        InstallEffectChains();
        EXPECT_EQ(CAudioFileClipboard::CreateAudioFileClipStaticInstance(), 0);
        mPreviousAlerts = AlertPresenter::SetCurrent(&mAlerts);
        mPreviousDialogs = FileDialogs::Install(&mDialogs);
        mManager = std::make_unique<CAudioGeneratorManager>();
    }
    ~DocumentTest() override
    {
        for (CAudioGeneratorDoc* document : std::vector<CAudioGeneratorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()))
            if (!document->IsClosed())
                delete document;
        QCoreApplication::processEvents();
        mManager.reset();
        FileFaults::Reset();
        FileDialogs::Install(mPreviousDialogs);
        AlertPresenter::SetCurrent(mPreviousAlerts);
        CAudioFileClipboard::DisposeAudioFileClipStaticInstance();
        CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }

    std::string Path(const std::string& inName) const { return (mDir / inName).string(); }

    // 2 s of a 16-bit stereo WAVE sine at -12 dBFS (sox) with an impulse of
    // 0.5 at frame 30000 on both channels.
    std::string MakeFixture(const std::string& inName = "fixture.wav")
    {
        const std::string path = Path(inName);
        const std::string sine = Path("sine-" + inName);
        const std::string command = "sox -n -r 44100 -c 2 -b 16 '" + sine + "' synth 2 sine 440 vol -12dB";
        if (std::system(command.c_str()) != 0)
            return {};
        SoundData data = ReadSound(sine);
        data.samples[2 * 30000] = 0.5f;
        data.samples[2 * 30000 + 1] = 0.5f;
        if (!WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16))
            return {};
        fs::remove(sine);
        return path;
    }

    // Opens the file through the document manager's command 501.
    CAudioFileEditorDoc* Open(const std::string& inPath, OSStatus* outStatus = nullptr)
    {
        const FSRef file{inPath};
        OpenAudioFileParams params;
        params.file = &file;
        const OSStatus status = mManager->DoCommand(kAGMgrCmdOpenAudioFileEditor, &params);
        if (outStatus != nullptr)
            *outStatus = status;
        return params.document;
    }

    // The document's samples as a copy saved beside and read back.
    SoundData SavedCopy(CAudioFileEditorDoc* inDocument, const std::string& inName)
    {
        const std::string path = Path(inName);
        CAudioFilePrms* prms = inDocument->GetAudioFilePrms();
        EXPECT_EQ(inDocument->DoSaveACopyAs(path, true, prms), 0);
        prms->Release(nullptr);
        return ReadSound(path);
    }

    // The Edit menu's undo text ("Undo Cut").
    static std::string UndoText(const CAudioFileEditorDoc* inDocument)
    {
        unsigned char text[256] = {0};
        inDocument->GetUndoRedoManager()->GetUndoString(text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }

    fs::path mDir;
    ScriptedAlertPresenter mAlerts;
    ScriptedFileDialogs mDialogs;
    std::unique_ptr<CAudioGeneratorManager> mManager;
    AlertPresenter* mPreviousAlerts = nullptr;
    FileDialogs* mPreviousDialogs = nullptr;
    static inline int sCounter = 0;
};

// A document on the sox fixture (see MakeFixture), with its samples as read
// before any edit.
class EditorFixtureTest : public DocumentTest {
protected:
    void SetUp() override
    {
        if (!HaveSox())
            GTEST_SKIP() << "sox is not installed";
        mPath = MakeFixture();
        ASSERT_FALSE(mPath.empty());
        mOriginal = ReadSound(mPath);
        mDocument = Open(mPath);
        ASSERT_NE(mDocument, nullptr);
        mSample = mDocument->GetAudioSample();
    }

    void Select(std::uint32_t inStart, std::uint32_t inEnd, std::uint16_t inChannel = kChannelBoth)
    {
        CAudioSelection selection(inChannel, inStart, inEnd);
        ASSERT_EQ(mDocument->SendSelection(&selection, 0), 0);
    }

    SoundData Saved(const std::string& inName) { return SavedCopy(mDocument, inName); }
    std::string UndoText() const { return DocumentTest::UndoText(mDocument); }

    std::uint32_t UndoCount() const { return mDocument->GetUndoRedoManager()->GetActionCount(); }

    // The file line at the foot of the editor window ("44100 Hz, 16-bit,
    // Stereo, 0:02.000").
    std::string FileLine() const
    {
        for (QLabel* label : mDocument->GetEditorWindow()->findChildren<QLabel*>())
            if (label->text().contains(" Hz, "))
                return label->text().toStdString();
        return {};
    }

    std::string mPath;
    SoundData mOriginal;
    CAudioFileEditorDoc* mDocument = nullptr;
    CAudioSample* mSample = nullptr;
};

} // namespace doctest
