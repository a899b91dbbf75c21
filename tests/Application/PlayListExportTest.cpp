// The PlayList document's exports: a 48 kHz PlayList as an AIFF CD image
// beside sox's conversion, the listing replacing an older one, exports
// that cannot be written, and the conversion quality asked before a
// PlayList at another rate goes out at 44.1 kHz.

#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <algorithm>

#include <QComboBox>

#include "CAudioFileEditorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CDDPImageWriter.h"
#include "CPLNewTrackPrms.h"
#include "CPhysicalFileSaver.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CPlayListRegion.h"
#include "CTempFileNames.h"
#include "CXDialogWindow.h"
#include "CXPLResamplingQIDDLG.h"
#include "CXSheetChoices.h"
#include "DocumentTestSupport.h"
#include "Qt/ScriptedModalRunner.h"
#include "CProgressBarUser.h"
#include "CScriptedProgressDisplay.h"
#include "StatusCodes.h"
#include "UserFolders.h"

namespace {

using namespace doctest;

class PlayListExportTest : public DocumentTest {
protected:
    PlayListExportTest()
    {
        mDoc = new CPlayListDoc();
        EXPECT_EQ(mDoc->Initialize(mManager->GetAudioManager(), nullptr, 0), 0);
        CXSheetChoices::Reset();
        // The conversion quality question: the item it opens on is noted,
        // then mAnswer is chosen (0: Cancel).
        mRunner.mAction = [this](QDialog& ioHost) {
            auto* dialog = dynamic_cast<CXPLResamplingQIDDLG*>(
                CXDialogWindow::FromWidget(ioHost.findChild<QComboBox*>()));
            ASSERT_NE(dialog, nullptr);
            mShown = dialog->GetQualityMenu()->GetValue();
            if (mAnswer == 0) {
                dialog->ProcessCommand(kCmdDialogCancel);
                return;
            }
            dialog->GetQualityMenu()->SetValue(mAnswer);
            dialog->ProcessCommand(kCmdDialogOK);
        };
    }

    // File > Export DDP image into inFolder from the PlayList's menu command;
    // the text of its one alert (empty, with a failure, when it is not one).
    std::string ExportDDPInto(const std::string& inFolder)
    {
        mAlerts.ClearRecords();
        mDialogs.QueueChooseFolder(inFolder);
        EXPECT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdExportDDP, nullptr));
        EXPECT_EQ(mAlerts.GetCount(), 1u);
        return mAlerts.GetCount() == 1u ? mAlerts.GetLast().request.message : std::string();
    }

    // Three ramps as three CD tracks, the second and third without a pause;
    // null when the PlayList does not hold them so.
    CPlayList* AddThreeRampsWithoutPauses()
    {
        for (int file = 0; file < 3; ++file)
            AddRamp();
        CPlayList* playList = mDoc->GetPlayList();
        if (playList->GetCDTracksCount() != 3u)
            return nullptr;
        for (std::int32_t index = 2; index <= 3; ++index)
            if (playList->DoSetCDTrackPause(playList->CDIndexToCDTrackID(index), 0, false) != 0)
                return nullptr;
        return playList;
    }

    // Two seconds of a −6 dBFS 1 kHz stereo tone at 48 kHz, as a region.
    std::string AddTone()
    {
        SoundData data;
        data.rate = 48000;
        data.channels = 2;
        data.frames = 96000;
        for (int n = 0; n < 96000; ++n) {
            const auto v = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * n / 48000.0));
            data.samples.push_back(v);
            data.samples.push_back(v);
        }
        // Written once: rewriting a file that regions read would have them
        // refuse to export it.
        const std::string path = Path("tone.wav");
        if (!fs::exists(path)) {
            EXPECT_TRUE(WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        }
        AddRegion(path);
        return path;
    }

    // The whole file as a region with its CD track.
    void AddRegion(const std::string& inPath) { AddFileRegion(mDoc->GetPlayList(), inPath); }

    // The parameters of a plain 16-bit stereo 44.1 kHz WAVE export (the
    // caller releases them).
    static CAudioFilePrms* NewCDWavePrms()
    {
        auto* prms = new CAudioFilePrms;
        prms->SetFileType(TypeCode("WAVE"));
        prms->SetBitPerSample(16);
        prms->SetNumOfChannels(2);
        prms->SetSamplingFreq(44100.0f);
        return prms;
    }

    // One second of a ramp at 44.1 kHz, as a region: no conversion, so
    // every export holds the same samples.
    void AddRamp()
    {
        SoundData data;
        data.rate = 44100;
        data.channels = 2;
        data.frames = 44100;
        for (int n = 0; n < 44100; ++n) {
            data.samples.push_back(static_cast<float>(n - 22050) / 44100.0f);
            data.samples.push_back(0.25f);
        }
        const std::string path = Path("ramp.wav");
        if (!fs::exists(path)) {
            ASSERT_TRUE(WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        }
        AddRegion(path);
    }

    CPlayListDoc* mDoc = nullptr;
    ScriptedModalRunner mRunner;
    std::int32_t mAnswer = 4;
    std::int32_t mShown = 0;
};

TEST_F(PlayListExportTest, A48kHzPlayListBecomesAnAIFFImageCloseToSox)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox missing";
    const std::string tone = AddTone();
    const std::string image = Path("image.aif");
    ASSERT_EQ(mDoc->DoExportPlayListAsAIFFAudioCDImage(image, false), 0);
    const SoundData got = ReadSound(image);
    EXPECT_EQ(got.rate, 44100);
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(got.format & SF_FORMAT_TYPEMASK, SF_FORMAT_AIFF);
    const std::string reference = Path("sox.wav");
    ASSERT_EQ(std::system(("sox '" + tone + "' -b 32 -e float '" + reference + "' rate -v 44100").c_str()), 0);
    const SoundData want = ReadSound(reference);
    const sf_count_t lead = static_cast<sf_count_t>(
        mDoc->GetPlayList()->ToCDImageFrames(mDoc->GetPlayList()->GetFirstCDTrackPause()));
    ASSERT_GE(got.frames, lead);
    EXPECT_LE(std::abs((got.frames - lead) - want.frames), 1);
    double sum = 0.0;
    std::size_t count = 0;
    for (sf_count_t f = 0; f < std::min(got.frames - lead, want.frames); ++f) {
        const double d = got.samples[static_cast<std::size_t>(2 * (f + lead))] - want.samples[static_cast<std::size_t>(2 * f)];
        sum += d * d;
        ++count;
    }
    const double rmsDB = 10.0 * std::log10(sum / static_cast<double>(count) + 1e-30);
    EXPECT_LT(rmsDB, -80.0);
    EXPECT_FALSE(fs::exists(image + ".image")) << "the temporary image goes";
}

TEST_F(PlayListExportTest, ExportsReplaceWholeOrShowAnAlertAndLeaveTheOldFile)
{
    AddTone();
    const std::string listing = Path("tracks.txt");
    {
        std::FILE* out = std::fopen(listing.c_str(), "wb");
        std::fputs("older listing", out);
        std::fclose(out);
    }
    struct Case {
        const char* name;
        std::string path;
        bool replacing;
        bool ok;
    };
    const Case cases[] = {
        {"replace agreed", listing, true, true},
        {"replace not agreed", listing, false, false},
        {"folder missing", Path("nowhere/tracks.txt"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = fs::exists(c.path) ? ReadBytes(c.path) : std::string();
        mAlerts.ClearRecords();
        const OSStatus status = mDoc->DoExportTracksAsTextFile(c.path, c.replacing);
        if (c.ok) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(ReadBytes(c.path).rfind("Velmora PlayList", 0), 0u);
            EXPECT_EQ(mAlerts.GetCount(), 0u);
        } else {
            EXPECT_NE(status, 0);
            EXPECT_EQ(mAlerts.GetCount(), 1u);
            EXPECT_EQ(fs::exists(c.path) ? ReadBytes(c.path) : std::string(), before);
        }
    }
    mAlerts.ClearRecords();
    EXPECT_NE(mDoc->DoExportPlayListAsAIFFAudioCDImage(Path("nowhere/image.aif"), true), 0);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
}

// Another program rewrote a file in place (as long with other samples, or
// cut to its header) while a region still reads from it: the CD image, the
// audio file and the DDP exports are refused before anything is rendered,
// with a message that names the file and says why; nothing is written and
// the file stays as that program wrote it (before, the image took that
// program's samples, or silence where the cut file ended, as a success).
TEST_F(PlayListExportTest, AFileAnotherProgramRewroteIsNotExported)
{
    struct Write {
        const char* name;
        std::function<std::string(const std::string&)> bytes;
    };
    const Write writes[] = {
        {"rewritten in place, as long",
         [](const std::string& inOld) {
             std::string other = inOld;
             for (std::size_t at = 64; at < other.size(); ++at)
                 other[at] = static_cast<char>(~other[at]);
             return other;
         }},
        {"cut to its header", [](const std::string& inOld) { return inOld.substr(0, 44); }},
    };
    CAudioFilePrms* prms = NewCDWavePrms();
    struct Export {
        const char* name;
        const char* target;
        std::function<OSStatus(const std::string&)> run;
    };
    const Export exports[] = {
        {"AIFF CD image", "image.aif",
         [&](const std::string& inPath) { return mDoc->DoExportPlayListAsAIFFAudioCDImage(inPath, false); }},
        {"audio file", "plain.wav",
         [&](const std::string& inPath) { return mDoc->DoExportPlayListAsAudioFile(inPath, false, prms, false); }},
        {"DDP image", "ddp", [&](const std::string& inPath) { return mDoc->DoExportPlayListAsDDP(inPath); }},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.name);
        delete mDoc;
        mDoc = new CPlayListDoc();
        ASSERT_EQ(mDoc->Initialize(mManager->GetAudioManager(), nullptr, 0), 0);
        const std::string ramp = Path("ramp.wav");
        fs::remove(ramp);
        AddRamp();
        const std::string written = write.bytes(ReadBytes(ramp));
        std::ofstream(ramp, std::ios::binary | std::ios::trunc) << written;
        for (const Export& out : exports) {
            SCOPED_TRACE(out.name);
            const std::string target = Path(out.target);
            if (std::string(out.name) == "DDP image")
                fs::create_directories(target);
            mAlerts.ClearRecords();
            EXPECT_EQ(out.run(target), kStatusChangedByAnotherProgram);
            EXPECT_EQ(mAlerts.GetCount(), 1u);
            const std::string message = mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : std::string();
            EXPECT_NE(message.find("ramp.wav"), std::string::npos) << message;
            EXPECT_NE(message.find("Another program changed it"), std::string::npos) << message;
            EXPECT_TRUE(fs::is_directory(target) ? fs::is_empty(target) : !fs::exists(target)) << "nothing written";
            EXPECT_EQ(ReadBytes(ramp), written);
        }
    }
    prms->Release(nullptr);
}

// A CD image export renders through a scratch file of its own: an entry the
// user keeps beside the destination under the destination's name plus
// ".image" (a file, a link to a file elsewhere, a folder) is neither taken
// nor deleted, and the export still succeeds and leaves no scratch behind.
TEST_F(PlayListExportTest, ACDImageExportLeavesTheUsersEntriesBesideItAlone)
{
    AddRamp();
    const std::string elsewhere = Path("elsewhere.txt");
    {
        std::FILE* out = std::fopen(elsewhere.c_str(), "wb");
        std::fputs("kept elsewhere", out);
        std::fclose(out);
    }
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"a file",
         [](const std::string& inPath) {
             std::FILE* out = std::fopen(inPath.c_str(), "wb");
             std::fputs("the user's notes", out);
             std::fclose(out);
         }},
        {"a link to a file elsewhere", [&](const std::string& inPath) { fs::create_symlink(elsewhere, inPath); }},
        {"a folder", [](const std::string& inPath) { fs::create_directory(inPath); }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = Path("album" + std::to_string(++number) + ".aif");
        const std::string beside = image + ".image";
        c.make(beside);
        const fs::file_status kept = fs::symlink_status(beside);
        const std::string before = fs::is_regular_file(beside) ? ReadBytes(beside) : std::string();
        mAlerts.ClearRecords();
        EXPECT_EQ(mDoc->DoExportPlayListAsAIFFAudioCDImage(image, false), 0);
        EXPECT_EQ(mAlerts.GetCount(), 0u);
        EXPECT_EQ(ReadSound(image).channels, 2);
        ASSERT_TRUE(fs::exists(fs::symlink_status(beside))) << "the user's entry was deleted";
        EXPECT_EQ(fs::symlink_status(beside).type(), kept.type());
        if (fs::is_regular_file(beside)) {
            EXPECT_EQ(ReadBytes(beside), before);
        }
    }
    EXPECT_EQ(ReadBytes(elsewhere), "kept elsewhere");
    for (const auto& entry : fs::directory_iterator(fs::path(elsewhere).parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".velmora-save", 0), std::string::npos) << entry.path();
}

// The Sound Designer II image and an audio file at the PlayList's rate hold
// the AIFF image's samples (the image after its lead of silence); a rate the
// PlayList cannot be converted to is refused and writes nothing.
TEST_F(PlayListExportTest, TheSDIIImageAndAnAudioFileHoldTheAIFFImagesSamples)
{
    AddRamp();
    const std::string aiff = Path("image.aif"), sd2 = Path("image.sd2"), wave = Path("plain.wav");
    ASSERT_EQ(mDoc->DoExportPlayListAsAIFFAudioCDImage(aiff, false), 0);
    ASSERT_EQ(mDoc->DoExportPlayListAsSDIIAudioCDImage(sd2, false), 0);
    auto* prms = NewCDWavePrms();
    ASSERT_EQ(mDoc->DoExportPlayListAsAudioFile(wave, false, prms, false), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);

    const SoundData image = ReadSound(aiff), sdii = ReadSound(sd2), plain = ReadSound(wave);
    EXPECT_EQ(sdii.format & SF_FORMAT_TYPEMASK, SF_FORMAT_SD2);
    EXPECT_EQ(sdii.rate, 44100);
    EXPECT_EQ(sdii.channels, 2);
    EXPECT_EQ(sdii.samples, image.samples);
    const auto lead = static_cast<std::size_t>(2 * mDoc->GetPlayList()->GetFirstCDTrackPause());
    ASSERT_EQ(plain.frames, 44100);
    ASSERT_GE(image.samples.size(), lead + plain.samples.size());
    EXPECT_TRUE(std::equal(plain.samples.begin(), plain.samples.end(), image.samples.begin() + static_cast<std::ptrdiff_t>(lead)));

    // A file that exists is replaced only when agreed; 22.05 kHz is refused.
    const std::string before = ReadBytes(wave);
    EXPECT_EQ(mDoc->DoExportPlayListAsAudioFile(wave, false, prms, false), kStatusDuplicateFile);
    prms->SetSamplingFreq(22050.0f);
    EXPECT_NE(mDoc->DoExportPlayListAsAudioFile(wave, true, prms, false), 0);
    EXPECT_EQ(ReadBytes(wave), before);
    EXPECT_EQ(mAlerts.GetCount(), 2u);
    prms->Release(nullptr);
}

// Agreeing to replace in the save dialog does not let an export take the
// place of a file the PlayList still reads: it is refused with the alert of
// a loaded file, the source keeps every byte and the region still plays it.
TEST_F(PlayListExportTest, AnExportOntoAFileInUseIsRefusedAndTheSourceStays)
{
    AddRamp();
    const std::string source = Path("ramp.wav");
    const std::string before = ReadBytes(source);
    auto* prms = NewCDWavePrms();
    struct Case {
        const char* name;
        std::function<OSStatus(const std::string&)> exportTo;
    };
    const Case cases[] = {
        {"AIFF image", [&](const std::string& inPath) { return mDoc->DoExportPlayListAsAIFFAudioCDImage(inPath, true); }},
        {"SDII image", [&](const std::string& inPath) { return mDoc->DoExportPlayListAsSDIIAudioCDImage(inPath, true); }},
        {"audio file", [&](const std::string& inPath) { return mDoc->DoExportPlayListAsAudioFile(inPath, true, prms, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mAlerts.ClearRecords();
        EXPECT_EQ(c.exportTo(source), kStatusFileLoadedCannotDelete);
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_NE(mAlerts.GetLast().request.message.find("already loaded"), std::string::npos);
        EXPECT_EQ(ReadBytes(source), before);
    }
    EXPECT_EQ(mDoc->GetPlayList()->GetCDTracksCount(), 1u);

    // A file nothing has loaded is still replaced when agreed.
    const std::string other = Path("other.wav");
    ASSERT_TRUE(fs::copy_file(source, other));
    mAlerts.ClearRecords();
    EXPECT_EQ(mDoc->DoExportPlayListAsAudioFile(other, true, prms, false), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(ReadSound(other).samples, ReadSound(source).samples);
    prms->Release(nullptr);
}

} // namespace

namespace {

// The menu commands reach their dialogs: the CD image format question
// chooses the format, the listing is proposed under the document's name,
// and File > Export > Export to Other Formats writes the PlayList into an
// audio file.
TEST_F(PlayListExportTest, TheExportCommandsAskFormatAndDestination)
{
    AddRamp();
    ASSERT_EQ(mDoc->DoSaveAs(Path("Album"), false), 0);
    struct Case {
        const char* what;
        std::int32_t command;
        std::int16_t formatAnswer; // 0: no question
        OSType type;
        std::string defaultName;
        int sndfileType;
    };
    // The audio file is proposed in the format of new files.
    CAudioFilePrms newFile;
    CXString unused;
    ASSERT_EQ(CAudioFileFactory::GetNewAudioFileDefaults(&newFile, &unused), 0);
    CXString newName("Album");
    CAudioFileFactory::AddExtension(&newName, newFile.GetAudioFileType(), nullptr);
    const Case cases[] = {
        {"AIFF image", CPlayListDoc::kCmdExportCDImage, 1, TypeCode("AIFF"), "Album.aif", SF_FORMAT_AIFF},
        {"SDII image", CPlayListDoc::kCmdExportCDImage, 2, TypeCode("Sd2f"), "Album.sd2", SF_FORMAT_SD2},
        {"listing", CPlayListDoc::kCmdExportTrackList, 0, TypeCode("TEXT"), "Album.txt", 0},
        {"audio file", EditorCmd::kExportOtherFormat, 0, newFile.GetAudioFileType(), newName.GetUTF8(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mDialogs.ClearAsked();
        mAlerts.ClearRecords();
        if (c.formatAnswer != 0)
            mAlerts.QueueAnswer(c.formatAnswer);
        const std::string path = Path(std::string("out-") + c.defaultName);
        fs::remove(path);
        fs::remove(Path(c.defaultName));
        mDialogs.QueuePutFile({true, path, false});
        ASSERT_TRUE(mDoc->ObeyCommand(c.command, nullptr));
        EXPECT_EQ(mAlerts.GetCount(), c.formatAnswer != 0 ? 1u : 0u);
        ASSERT_EQ(mDialogs.GetAsked().size(), 1u);
        EXPECT_EQ(mDialogs.GetAsked()[0].defaultName, c.defaultName);
        EXPECT_EQ(mDialogs.GetAsked()[0].fileType, c.type);
        // The audio-file dialog keeps the name typed into its format panel.
        const std::string& typed = mDialogs.GetAsked()[0].finalSaveName;
        const std::string written = typed.empty() ? path : Path(typed);
        ASSERT_TRUE(fs::exists(written));
        if (c.sndfileType != 0) {
            EXPECT_EQ(ReadSound(written).format & SF_FORMAT_TYPEMASK, c.sndfileType);
        }
    }
}

} // namespace

namespace {

// Each way out at 44.1 kHz asks once; Cancel stops it with nothing written.
TEST_F(PlayListExportTest, A48kHzPlayListAsksTheQualityAndCancelWritesNothing)
{
    AddTone();
    auto* wave = NewCDWavePrms();
    struct Case {
        const char* what;
        std::string path;
        std::function<OSStatus(const std::string&)> run;
    };
    const Case cases[] = {
        {"AIFF image", Path("q.aif"), [&](const std::string& p) { return mDoc->DoExportPlayListAsAIFFAudioCDImage(p, false); }},
        {"SDII image", Path("q.sd2"), [&](const std::string& p) { return mDoc->DoExportPlayListAsSDIIAudioCDImage(p, false); }},
        {"44.1 kHz file", Path("q.wav"), [&](const std::string& p) { return mDoc->DoExportPlayListAsAudioFile(p, false, wave, false); }},
        {"DDP", Path("ddp"), [&](const std::string& p) { return mDoc->DoExportPlayListAsDDP(p); }},
        {"burn", Path("burn.cdr"), [&](const std::string& p) { return mDoc->DoBurnAudioCDROM(p); }},
    };
    CXSheetChoices::Get().lastResampleQuality = 2; // chosen last elsewhere
    mDoc->GetPlayList()->SetSampleRateConverterQualityID(5);
    mAnswer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "DDP")
            fs::create_directories(c.path);
        mRunner.mRuns = 0;
        mAlerts.ClearRecords();
        EXPECT_EQ(c.run(c.path), kStatusUserCanceled);
        EXPECT_EQ(mRunner.mRuns, 1);
        EXPECT_EQ(mShown, 2) << "opens on the last choice, not the PlayList's";
        EXPECT_EQ(mAlerts.GetCount(), 0u);
        EXPECT_EQ(mDoc->GetPlayList()->GetSampleRateConverterQualityID(), 5);
        if (fs::is_directory(c.path))
            EXPECT_TRUE(fs::is_empty(c.path));
        else
            EXPECT_FALSE(fs::exists(c.path));
        EXPECT_FALSE(fs::exists(c.path + ".image"));
    }
    EXPECT_EQ(CXSheetChoices::Get().lastResampleQuality, 2);

    // OK: the choice goes to the PlayList and the export runs, asked once.
    mAnswer = 3;
    mRunner.mRuns = 0;
    EXPECT_EQ(cases[1].run(cases[1].path), 0);
    EXPECT_EQ(mRunner.mRuns, 1);
    EXPECT_EQ(mDoc->GetPlayList()->GetSampleRateConverterQualityID(), 3);
    EXPECT_EQ(ReadSound(cases[1].path).rate, 44100);
    mShown = 0;
    mRunner.mRuns = 0;
    EXPECT_EQ(cases[2].run(cases[2].path), 0);
    EXPECT_EQ(mShown, 3) << "the last answer is preselected";
    // A file at the PlayList's own rate needs no conversion: not asked.
    wave->SetSamplingFreq(48000.0f);
    mRunner.mRuns = 0;
    EXPECT_EQ(mDoc->DoExportPlayListAsAudioFile(Path("own.wav"), false, wave, false), 0);
    EXPECT_EQ(mRunner.mRuns, 0);
    wave->Release(nullptr);
}

// The chosen quality is the one the conversion uses: the images made at two
// qualities differ, and the same quality makes the same image again
// (undithered, so that equal conversions give equal files).
TEST_F(PlayListExportTest, TheChosenQualityReachesTheConversion)
{
    AddTone();
    const std::uint8_t dither = CPlayList::GetPLDitherOnCDImage();
    CPlayList::SetPLDitherOnCDImage(0);
    struct Case {
        std::int32_t quality;
        std::string path;
    };
    const Case cases[] = {{2, Path("q2.aif")}, {5, Path("q5.aif")}, {2, Path("q2again.aif")}};
    for (const Case& c : cases) {
        mAnswer = c.quality;
        ASSERT_EQ(mDoc->DoExportPlayListAsAIFFAudioCDImage(c.path, false), 0);
    }
    CPlayList::SetPLDitherOnCDImage(dither);
    EXPECT_EQ(mDoc->GetPlayList()->GetSampleRateConverterQualityID(), 2);
    EXPECT_TRUE(ReadBytes(cases[0].path) != ReadBytes(cases[1].path));
    EXPECT_TRUE(ReadBytes(cases[0].path) == ReadBytes(cases[2].path));
}

// A PlayList at 44.1 kHz goes out as it is: no question.
TEST_F(PlayListExportTest, A44kHzPlayListIsNotAsked)
{
    AddRamp();
    const std::string folder = Path("ddp44");
    fs::create_directories(folder);
    EXPECT_EQ(mDoc->DoExportPlayListAsAIFFAudioCDImage(Path("r.aif"), false), 0);
    EXPECT_EQ(mDoc->DoExportPlayListAsSDIIAudioCDImage(Path("r.sd2"), false), 0);
    EXPECT_EQ(mDoc->DoExportPlayListAsDDP(folder), 0);
    EXPECT_EQ(mRunner.mRuns, 0);
}

// A PlayList at 22254.545 Hz, a rate of old sound files: a file at exactly
// that rate is written as it is, 44.1 kHz through the converter, and the
// whole-hertz rate beside it, which would play the sound at another speed
// unconverted, is refused like any other rate.
TEST_F(PlayListExportTest, AFractionalRatePlayListIsNotTakenForItsWholeHertz)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox missing";
    const std::string source = Path("fractional.aif");
    ASSERT_EQ(std::system(("sox -n -r 22254.545454 -c 2 -b 16 '" + source + "' synth 0.5 sine 440 vol -12dB").c_str()),
              0);
    AddRegion(source);
    const float own = mDoc->GetPlayList()->GetCurrentSampleRate();
    ASSERT_GT(own, 22254.5f);
    ASSERT_LT(own, 22254.6f);
    struct Case {
        const char* what;
        float rate;
        OSStatus status;
        int asked;
    };
    const Case cases[] = {
        {"the PlayList's own rate", own, kStatusNoErr, 0},
        {"44.1 kHz", 44100.0f, kStatusNoErr, 1},
        {"the whole hertz below", 22254.0f, kStatusUnsupported, 0},
    };
    mAnswer = 2;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* prms = NewCDWavePrms();
        prms->SetFileType(TypeCode("AIFF"));
        prms->SetSamplingFreq(c.rate);
        const std::string path = Path("out" + std::to_string(n++) + ".aif");
        mRunner.mRuns = 0;
        mAlerts.ClearRecords();
        EXPECT_EQ(mDoc->DoExportPlayListAsAudioFile(path, false, prms, false), c.status);
        prms->Release(nullptr);
        EXPECT_EQ(mRunner.mRuns, c.asked);
        EXPECT_EQ(fs::exists(path), c.status == kStatusNoErr);
        EXPECT_EQ(mAlerts.GetCount(), c.status == kStatusNoErr ? 0u : 1u);
    }
}

// The files of a DDP image in a folder, by name; every other entry of the
// folder under its name with no content.
std::map<std::string, std::string> FolderFiles(const std::string& inFolder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(inFolder))
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? ReadBytes(entry.path().string()) : std::string("<folder>");
    return files;
}

// The names in the program's temporary folder: an export leaves none of
// its own there.
std::set<std::string> TemporaryNames()
{
    std::set<std::string> names;
    std::string temporary;
    if (UserFolders::FindFolder(UserFolders::kTemporaryFolderType, false, temporary) != 0 ||
        !fs::is_directory(temporary))
        return names;
    for (const auto& entry : fs::directory_iterator(temporary))
        names.insert(entry.path().filename().string());
    return names;
}

// A DDP export over an image that is there already, chosen in the folder
// dialog of the Export as DDP command, that runs out of room while writing
// the new audio image: the old image stays as it was, byte for byte, the
// user is told, and no temporary is left in the folder or elsewhere.
TEST_F(PlayListExportTest, AFailedDDPExportLeavesTheOldImageWholeAndNoTemporary)
{
    AddRamp();
    // No pause before track 1: the image gets 2 s of silence the rendered
    // audio has not, so the audio image is the largest file written.
    CPlayList* playList = mDoc->GetPlayList();
    ASSERT_EQ(playList->DoSetCDTrackPause(playList->CDIndexToCDTrackID(1), 0, false), 0);
    const std::string folder = Path("master");
    fs::create_directories(folder);
    mDialogs.QueueChooseFolder(folder);
    ASSERT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdExportDDP, nullptr));
    // Written, and the user is told what the image changed.
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_NE(mAlerts.GetLast().request.message.find("pause is shorter than 2 seconds: it was lengthened"),
              std::string::npos)
        << mAlerts.GetLast().request.message;
    mAlerts.ClearRecords();
    const std::map<std::string, std::string> before = FolderFiles(folder);
    ASSERT_EQ(before.count("IMAGE.DAT"), 1u);
    ASSERT_EQ(before.count("DDPMS"), 1u);
    const std::size_t imageBytes = before.at("IMAGE.DAT").size();
    ASSERT_GT(imageBytes, 150u * 2352);

    // Another PlayList for the new image; the disk takes files up to just
    // below the size of the new audio image.
    ASSERT_EQ(playList->DoSetRegionGain(playList->PlayOrderToRegionID(1), 0.5f), 0);
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit limited = previous;
    limited.rlim_cur = static_cast<rlim_t>(imageBytes - 4096);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    mDialogs.QueueChooseFolder(folder);
    const std::set<std::string> temporaries = TemporaryNames();
    const bool obeyed = mDoc->ObeyCommand(CPlayListDoc::kCmdExportDDP, nullptr);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(obeyed);

    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_NE(mAlerts.GetLast().request.message.find("not possible to export the PlayList"), std::string::npos)
        << mAlerts.GetLast().request.message;
    EXPECT_TRUE(FolderFiles(folder) == before) << "the old image, and nothing beside it";
    EXPECT_EQ(TemporaryNames(), temporaries);

    // With room again the new image replaces the old one whole.
    const std::string written = ExportDDPInto(folder);
    EXPECT_NE(written.find("DDP image was written"), std::string::npos) << written;
    EXPECT_EQ(mAlerts.GetLast().request.kind, kAlertCautionAlert) << "a written image is no failure";
    const std::map<std::string, std::string> after = FolderFiles(folder);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(after.at("IMAGE.DAT"), before.at("IMAGE.DAT"));
    EXPECT_EQ(TemporaryNames(), temporaries);
}

// A CD holds 99 tracks: a PlayList of 99 is written, one of 100 is refused
// with an alert that says why, and the image already in the folder stays.
TEST_F(PlayListExportTest, ADDPExportOfMoreThan99TracksIsRefusedWithAClearAlert)
{
    CPlayList* playList = AddThreeRampsWithoutPauses();
    ASSERT_NE(playList, nullptr);
    // Tracks two CD sectors apart; the third ramp starts on such a place.
    for (std::uint32_t split = 1; split <= 97; ++split) {
        if (split == 75)
            continue;
        std::uint32_t position = split * 1176;
        ASSERT_EQ(playList->DoCommand(kPLCmdSplitCDTrack, &position), 0) << split;
    }
    ASSERT_EQ(playList->GetCDTracksCount(), 99u);
    const std::string folder = Path("hundred");
    mDialogs.QueueChooseFolder(folder);
    ASSERT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdExportDDP, nullptr));
    ASSERT_EQ(mAlerts.GetCount(), 1u) << "written, with the notes about short tracks";
    EXPECT_NE(mAlerts.GetLast().request.message.find("DDP image was written"), std::string::npos)
        << mAlerts.GetLast().request.message;
    const std::map<std::string, std::string> before = FolderFiles(folder);
    ASSERT_EQ(before.count("IMAGE.DAT"), 1u);

    std::uint32_t position = 98 * 1176;
    ASSERT_EQ(playList->DoCommand(kPLCmdSplitCDTrack, &position), 0);
    ASSERT_EQ(playList->GetCDTracksCount(), 100u);
    const std::set<std::string> temporaries = TemporaryNames();
    const std::string message = ExportDDPInto(folder);
    EXPECT_NE(message.find("at most 99 tracks"), std::string::npos) << message;
    EXPECT_NE(message.find("has 100"), std::string::npos) << message;
    EXPECT_TRUE(FolderFiles(folder) == before) << "the old image stays whole";
    EXPECT_EQ(TemporaryNames(), temporaries);
}

// A disc longer than a CD is refused by the DDP and the CD image exports
// before anything is rendered, with an alert that names its length and the
// limit; nothing is written and no temporary file stays. Before, the image
// was written as if it fitted.
TEST_F(PlayListExportTest, ADiscLongerThanACDIsRefusedByEveryImageExport)
{
    AddRamp();
    AddRamp();
    CPlayList* playList = mDoc->GetPlayList();
    // The second second of sound at 80 minutes: with the 2-second lead the
    // disc lasts 80:03:00.
    CPlayList::TrackValueParams move{playList->PlayOrderToRegionID(2), 80.0 * 60 * 44100, 1.0};
    ASSERT_EQ(playList->DoCommand(kPLCmdMoveRegionTo, &move), 0);
    const std::string says =
        "The disc of this PlayList lasts 80:03:00 (minutes:seconds:frames) and a CD holds at most 79:59:74. "
        "Please shorten this PlayList: ";
    const std::set<std::string> temporaries = TemporaryNames();

    const std::string folder = Path("too long");
    EXPECT_EQ(ExportDDPInto(folder), says + "no DDP image was written.");
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));

    for (const std::int16_t format : {1, 2}) { // AIFF, SDII
        SCOPED_TRACE(format);
        const std::string image = Path("too long image " + std::to_string(format));
        mAlerts.ClearRecords();
        mAlerts.QueueAnswer(format);
        mDialogs.QueuePutFile({true, image, false});
        ASSERT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdExportCDImage, nullptr));
        EXPECT_EQ(mAlerts.GetLast().request.message, says + "no CD image was written.");
        EXPECT_FALSE(fs::exists(image));
    }
    EXPECT_EQ(TemporaryNames(), temporaries);
}

// Tracks a disc cannot hold in their order are refused before anything is
// rendered, with an alert that names the track and what to do, and the
// image already in the folder stays: two track starts in one CD sector (a
// cut just after a start, a start moved onto the next one) and a pause that
// begins before the previous track starts (as a PlayList file may hold it).
TEST_F(PlayListExportTest, ADDPExportOfTracksOutOfOrderIsRefusedWithAClearAlert)
{
    struct Case {
        const char* name;
        std::function<void(CPlayList&, std::uint32_t)> make; // the PlayList, track 2's start
        std::vector<const char*> says;
    };
    const std::vector<Case> cases = {
        {"a cut 100 frames after a track start",
         [](CPlayList& ioPlayList, std::uint32_t inStart) {
             std::uint32_t position = inStart + 100;
             ASSERT_EQ(ioPlayList.DoCommand(kPLCmdSplitCDTrack, &position), 0);
         },
         {"CD track 3 starts less than 1/75 of a second after CD track 2", "no DDP image was written"}},
        {"a track start moved onto the next track's start",
         [](CPlayList& ioPlayList, std::uint32_t) {
             CPlayList::TrackValueParams move{ioPlayList.CDIndexToCDTrackID(2),
                                              static_cast<double>(ioPlayList.GetCDTrackPrmsByCDIndex(3)->GetCDTrackStart()),
                                              0.0};
             ASSERT_EQ(ioPlayList.DoCommand(kPLCmdSetCDTrackStart, &move), 0);
         },
         {"CD track 3 starts less than 1/75 of a second after CD track 2", "no DDP image was written"}},
        {"a stored pause reaching back past the previous track's start",
         [this](CPlayList& ioPlayList, std::uint32_t inStart) {
             std::uint32_t position = inStart + 22050;
             ASSERT_EQ(ioPlayList.DoCommand(kPLCmdSplitCDTrack, &position), 0);
             ioPlayList.GetCDTrackPrmsByCDIndex(3)->SetCDTrackPause(22050 + 2 * 588);
             const std::string file = Path("Reaching.pls");
             ASSERT_EQ(mDoc->DoSaveAs(file, false), 0);
             ASSERT_EQ(mDoc->DoOpen(file), 0);
             const CPlayListCDTrackPrms* third = mDoc->GetPlayList()->GetCDTrackPrmsByCDIndex(3);
             ASSERT_LT(third->GetCDTrackStart() - third->GetCDTrackPause(), inStart);
         },
         {"The pause of CD track 3 begins before CD track 2 starts", "no DDP image was written"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mDoc->DoClearPlayList(false);
        CPlayList* playList = AddThreeRampsWithoutPauses();
        ASSERT_NE(playList, nullptr);
        const std::string folder = Path(std::string("order ") + c.name);
        const std::string written = ExportDDPInto(folder);
        ASSERT_NE(written.find("DDP image was written"), std::string::npos) << written;
        const std::map<std::string, std::string> before = FolderFiles(folder);
        ASSERT_EQ(before.count("IMAGE.DAT"), 1u);

        c.make(*playList, playList->GetCDTrackPrmsByCDIndex(2)->GetCDTrackStart());
        const std::set<std::string> temporaries = TemporaryNames();
        const std::string message = ExportDDPInto(folder);
        for (const char* part : c.says)
            EXPECT_NE(message.find(part), std::string::npos) << message;
        EXPECT_TRUE(FolderFiles(folder) == before) << "the old image stays whole";
        EXPECT_EQ(TemporaryNames(), temporaries);
    }
}

// Exports over an existing image killed at growing delays: the folder holds
// the old image or the new one, every file of the same one.
TEST_F(PlayListExportTest, ADDPExportKilledAtAnyMomentLeavesTheOldOrTheNewImage)
{
    AddRamp();
    CPlayList* playList = mDoc->GetPlayList();
    const std::string folder = Path("killed"), fresh = Path("fresh");
    fs::create_directories(folder);
    fs::create_directories(fresh);
    ASSERT_EQ(mDoc->DoExportPlayListAsDDP(folder), 0);
    const std::map<std::string, std::string> oldImage = FolderFiles(folder);
    ASSERT_EQ(playList->DoSetRegionGain(playList->PlayOrderToRegionID(1), 0.5f), 0);
    ASSERT_EQ(mDoc->DoExportPlayListAsDDP(fresh), 0);
    const std::map<std::string, std::string> newImage = FolderFiles(fresh);
    ASSERT_EQ(oldImage.size(), newImage.size());
    ASSERT_NE(oldImage.at("IMAGE.DAT"), newImage.at("IMAGE.DAT"));

    // The DDP files of the folder, whatever else lies there.
    const auto image = [&] {
        std::map<std::string, std::string> files;
        for (const auto& [name, bytes] : FolderFiles(folder))
            if (oldImage.count(name) != 0)
                files[name] = bytes;
        return files;
    };
    const std::set<std::string> temporaries = TemporaryNames();
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                mDoc->DoExportPlayListAsDDP(folder);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(round * 1500));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed between making its render file and unlinking it
        // leaves the file: the next start's clean-up takes it, as it takes
        // every temporary file of a run that ended.
        std::string temporary;
        ASSERT_EQ(UserFolders::FindFolder(UserFolders::kTemporaryFolderType, false, temporary), 0);
        CTempFileNames::RemoveLeftovers(temporary, false);
        EXPECT_EQ(TemporaryNames(), temporaries) << "round " << round;
        // Stopped while moving a whole new fileset in, the export left it
        // ready beside the old files; the next export or import finishes it.
        ASSERT_EQ(CDDPImageWriter::FinishInterruptedExport(folder), 0) << "round " << round;
        const std::map<std::string, std::string> now = image();
        EXPECT_TRUE(now == oldImage || now == newImage) << "round " << round;
        for (const auto& [name, bytes] : oldImage)
            std::ofstream(fs::path(folder) / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The next export clears what a killed one left and writes the new image.
    ASSERT_EQ(mDoc->DoExportPlayListAsDDP(folder), 0);
    EXPECT_TRUE(FolderFiles(folder) == newImage);
}


// Stop pressed in the progress window during an export, while the PlayList
// is rendered or while the rendered image is copied into the file (or at a
// rate converted to 44.1 kHz): the export ends at once with nothing told,
// the file or DDP image exported before stays byte for byte, nothing new
// is left beside it or in the temporary folder, and the window is gone.
TEST_F(PlayListExportTest, StopDuringAnExportKeepsTheOldFileAndLeavesNothingBehind)
{
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint32_t updatesBeforeStop;
        std::function<OSStatus(const std::string&)> run;
        const char* target;
    };
    const auto wave = [this](const std::string& inPath) {
        auto* prms = NewCDWavePrms();
        const OSStatus status = mDoc->DoExportPlayListAsAudioFile(inPath, true, prms, false);
        prms->Release(nullptr);
        return status;
    };
    const auto aiff = [this](const std::string& inPath) {
        return mDoc->DoExportPlayListAsAIFFAudioCDImage(inPath, true);
    };
    const auto ddp = [this](const std::string& inFolder) {
        return mDoc->DoExportPlayListAsDDP(inFolder);
    };
    // Six seconds: 33 blocks rendered, then 44 copied into an image.
    const Case cases[] = {
        {"audio file", 44100, 1, wave, "out/plain.wav"},
        {"audio file converted from 48 kHz", 48000, 1, wave, "out/plain.wav"},
        {"AIFF image while rendering", 44100, 1, aiff, "out/image.aif"},
        {"AIFF image while copying", 44100, 40, aiff, "out/image.aif"},
        {"DDP image", 44100, 1, ddp, "out/ddp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete mDoc;
        mDoc = new CPlayListDoc();
        ASSERT_EQ(mDoc->Initialize(mManager->GetAudioManager(), nullptr, 0), 0);
        const std::string folder = Path("out");
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (int second = 0; second < 6; ++second) {
            if (c.rate == 44100)
                AddRamp();
            else
                AddTone();
        }
        const std::string target = Path(c.target);
        c.run(target);
        ASSERT_TRUE(fs::exists(target)) << "the first export";
        const std::map<std::string, std::string> before = FolderFiles(folder);
        const std::map<std::string, std::string> image =
            fs::is_directory(target) ? FolderFiles(target) : std::map<std::string, std::string>{};
        const std::set<std::string> temporaries = TemporaryNames();
        mAlerts.ClearRecords();

        auto* display = new CScriptedProgressDisplay;
        CProgressBarUser::AssignProgressBarImp(display);
        display->PressStopAfterUpdates(c.updatesBeforeStop);
        const OSStatus status = c.run(target);
        const bool stopped = display->IsCancelRequested();
        const bool visible = display->IsVisible();
        const std::uint32_t updates = display->GetUpdateCount();
        CProgressBarUser::ReleaseProgressBarImp();

        EXPECT_TRUE(stopped) << "the export shows its progress with a Stop";
        EXPECT_FALSE(visible);
        EXPECT_LE(updates, c.updatesBeforeStop + 1) << "it ends at the stop";
        EXPECT_EQ(status, kStatusUserCanceled);
        EXPECT_EQ(mAlerts.GetCount(), 0u) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
        EXPECT_TRUE(FolderFiles(folder) == before) << "the old file, and nothing beside it";
        if (!image.empty()) {
            EXPECT_TRUE(FolderFiles(target) == image) << "the old DDP image";
        }
        EXPECT_EQ(TemporaryNames(), temporaries);
    }
}

} // namespace
