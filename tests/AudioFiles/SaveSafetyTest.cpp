// Saves that must never damage a file and must succeed where they can: the
// quick save on a full disk and under kill -9, Sound Designer II saves with
// markers, WAVE loop ends as other tools read them, named pipes named like
// audio files, the temporaries of killed saves, and the chunks and resources
// of other programs that every save keeps.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AppleDouble.h"
#include "AudioFormatStatus.h"
#include "CAppSpecificChunk.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CPhEditableFile.h"
#include "CResourceFork.h"
#include "EditTestSupport.h"
#include "FileFaults.h"
#include "FileSystem.h"
#include "LString.h"
#include "SaveTemporary.h"
#include "StatusCodes.h"
#include "StoredName.h"

namespace {

namespace fs = std::filesystem;
using namespace edittest;

// Runs whole open, edit and save cycles on real files and checks the result from several sides:
// what the program reads back, what libsndfile reads, raw bytes, inode numbers and the names left
// in the folder. Helpers build marker records, open files and take chunks apart, while the fixture
// gives a test its folder, an optional small disk and the clean-up. The usual path is to write a
// file, open it, change it, save it, drop the open object and then look at the disk. The deleter
// here lets a unique_ptr own a marker record.
struct ChunkDeleter {
    void operator()(CAppSpecificChunk* inChunk) const { delete inChunk; }
};
using Chunk = std::unique_ptr<CAppSpecificChunk, ChunkDeleter>;

// The audio file is reference counted, so its unique_ptr gives back one reference through Release
// and does not delete the object itself.
struct AudioReleaser {
    void operator()(CAudioFile* inFile) const { inFile->Release(nullptr); }
};
using Audio = std::unique_ptr<DirectReadAudioFile, AudioReleaser>;

// A record of inCount markers (named after their index) and inRegions regions.
Chunk Markers(std::uint32_t inCount, std::uint32_t inRegions = 0, std::uint32_t inSpacing = 3)
{
    Chunk chunk(new CAppSpecificChunk(1));
    for (std::uint32_t index = 0; index < inCount; ++index) {
        // marker.name is only a pointer into this local string, so the string has to live until
        // AddMarkerData has returned.
        const LStr255 name(("m" + std::to_string(index)).c_str());
        MarkerPositionParams marker;
        // With the default spacing of 3, 3000 markers end at frame 8997, inside the 20000 frames
        // of the files that get them.
        marker.position = index * inSpacing;
        marker.name = name.GetStringPtr();
        chunk->AddMarkerData(marker);
    }
    for (std::uint32_t index = 0; index < inRegions; ++index) {
        const LStr255 name(("r" + std::to_string(index)).c_str());
        AudioRegionParams region;
        // Regions are 50 frames long and never touch: 10 to 60, 110 to 160, 210 to 260.
        region.start = 10 + index * 100;
        region.end = 60 + index * 100;
        region.name = name.GetStringPtr();
        chunk->AddRegionData(region);
    }
    return chunk;
}

// One entry of a marker or region list in a form that compares as a whole; gtest can then check
// complete lists with one EXPECT_EQ.
struct Mark {
    std::uint32_t position;
    std::string name;
    bool operator==(const Mark&) const = default;
};

std::vector<Mark> MarksOf(const CAppSpecificChunk* inChunk)
{
    std::vector<Mark> marks;
    // Markers are counted from 1, so the last index equals the count. A null record gives an empty
    // list.
    for (ArrayIndex index = 1; inChunk != nullptr && index <= inChunk->GetMarkersCount(); ++index) {
        MarkerPositionParams marker;
        inChunk->GetMarkerData(index, marker);
        marks.push_back({marker.position, NameText(marker.name)});
    }
    return marks;
}

std::vector<Mark> RegionsOf(const CAppSpecificChunk* inChunk)
{
    std::vector<Mark> regions;
    for (ArrayIndex index = 1; inChunk != nullptr && index <= inChunk->GetRegionsCount(); ++index) {
        AudioRegionParams region;
        inChunk->GetRegionData(index, region);
        // The end is put into the name, so region r0 from 10 to 60 becomes position 10, "r0/60",
        // and a changed end makes the lists differ.
        regions.push_back({region.start, NameText(region.name) + "/" + std::to_string(region.end)});
    }
    return regions;
}

Audio OpenAudio(const std::string& inPath)
{
    CPhEditableFile* physical = OpenEditable(inPath);
    if (physical == nullptr)
        return nullptr;
    Audio audio(new DirectReadAudioFile());
    if (audio->Initialize(physical, CAudioFile::kPropSyncRead) != 0)
        return nullptr;
    // Gives back the reference that OpenEditable returned, and only after Initialize has been
    // handed the object; an earlier release could destroy the physical file before the audio file
    // uses it.
    physical->Release(nullptr);
    return audio;
}

// The markers the program reads back from the file (empty when it cannot open it).
std::vector<Mark> MarksOnDisk(const std::string& inPath)
{
    Audio audio = OpenAudio(inPath);
    // A file that does not open gives one marker with a telling name, not an empty list, so it
    // cannot pass for a file without markers.
    if (!audio)
        return {{0, "<cannot open>"}};
    // The record belongs to the caller. MarksOf copies the names into strings, so the list stays
    // valid after the record is deleted on return.
    Chunk chunk(audio->LoadAppChunk());
    return MarksOf(chunk.get());
}

// Tells the two kinds of save apart: the same number afterwards means that the file was written in
// place, another one that a new file took over the name.
ino_t InodeOf(const std::string& inPath)
{
    struct stat info {};
    ::stat(inPath.c_str(), &info);
    return info.st_ino;
}

// Lists the temporaries of full saves and the journals of quick saves by their prefixes. An empty
// result after a save or an opening is how the tests check that nothing was left behind.
std::vector<std::string> SaveTemporaries(const fs::path& inFolder)
{
    std::vector<std::string> names;
    for (const std::string& name : FolderNames(inFolder))
        if (name.rfind(".velmora-save-", 0) == 0 || name.rfind(".velmora-journal-", 0) == 0)
            names.push_back(name);
    return names;
}

// Each test works in a folder named after it, and TearDown undoes what a test may leave behind,
// also when an ASSERT ended it early.
class SaveSafetyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CAudioFileFactory::InitializeTempFolderFSSpec(nullptr), 0);
        // VELMORA_HOME must be set before the tests run, since a path cannot be made from the null
        // pointer that getenv would return.
        mFolder = fs::path(std::getenv("VELMORA_HOME")) /
                  ("safety-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        // The order matters: an armed fault must not outlive its test, and the small disk has to
        // be detached before remove_all, which cannot remove a folder that something is still
        // mounted on.
        FileFaults::Reset();
        if (!mMount.empty()) {
            ::umount2(mMount.c_str(), MNT_DETACH);
            mMount.clear();
        }
        fs::remove_all(mFolder);
    }

    std::string Path(const std::string& inName) const { return (mFolder / inName).string(); }

    // A small tmpfs of its own when the test may mount one; else empty.
    std::string MountSmallDisk(std::size_t inBytes)
    {
        const std::string point = Path("disk");
        fs::create_directories(point);
        const std::string options = "size=" + std::to_string(inBytes);
        // Mounting needs root. Without it, or when the mount is refused, the caller gets an empty
        // string and has to skip its case.
        if (::geteuid() != 0 || ::mount("tmpfs", point.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return {};
        // Set only after the mount has succeeded, so TearDown never tries to detach something that
        // was not mounted.
        mMount = point;
        return point;
    }

    // A file with five markers saved by the program's quick path (the second
    // save of the file, so its header is the program's own).
    void MakeFileWithFiveMarkers(const std::string& inPath, int inFormat)
    {
        WriteAiff(inPath, MakeSamples(20000, 2, 5), 2, inFormat);
        Audio audio = OpenAudio(inPath);
        ASSERT_TRUE(audio);
        // This first save gives the file a record of four markers. The file is then closed and
        // opened again, so the save of five starts from what is on disk.
        ASSERT_EQ(audio->DoSave(Markers(4).get()), 0);
        audio.reset();
        audio = OpenAudio(inPath);
        ASSERT_TRUE(audio);
        // Taken just before the second save; the same inode afterwards proves that the save went
        // the quick way, on which the tests using this file depend.
        const ino_t before = InodeOf(inPath);
        ASSERT_EQ(audio->DoSave(Markers(5).get()), 0);
        ASSERT_EQ(InodeOf(inPath), before) << "the quick path writes in place";
    }

    fs::path mFolder;
    std::string mMount;
};

const struct Format {
    const char* name;
    const char* extension;
    int format;
} kFormats[] = {
    {"AIFF", "aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"WAVE", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
};

} // namespace

// ---- The quick save: old or new, never torn ----------------------------------------------------

TEST_F(SaveSafetyTest, AQuickSaveThatRunsOutOfDiskLeavesTheOldMarkersExactly)
{
    // Each format runs twice, first on a file system that is really full and then with an injected
    // write error. The second way needs no mount, so the check also runs without root.
    for (const auto& [format, realDisk] : {std::pair{kFormats[0], true}, std::pair{kFormats[1], true},
                                           std::pair{kFormats[0], false}, std::pair{kFormats[1], false}}) {
        SCOPED_TRACE(std::string(format.name) + (realDisk ? " on a full file system" : " with an injected fault"));
        // Stays empty in the passes with an injected fault and when the mount is refused; only the
        // refused mount is skipped below. 8 << 20 is 8 MiB.
        const std::string disk = realDisk ? MountSmallDisk(8 << 20) : std::string();
        if (realDisk && disk.empty())
            continue; // mounting needs root
        const std::string path = disk.empty() ? Path(std::string("take.") + format.extension)
                                              : disk + "/take." + format.extension;
        MakeFileWithFiveMarkers(path, format.format);
        const std::vector<char> before = FileBytes(path);
        const std::vector<Mark> old = MarksOnDisk(path);
        // Also ends the test when the helper above failed, because an ASSERT inside a helper
        // leaves only the helper and not the test.
        ASSERT_EQ(old.size(), 5u);

        Audio audio = OpenAudio(path);
        ASSERT_TRUE(audio);
        if (!disk.empty()) {
            // Fill the disk, then leave room for the journal but not for the new chunk.
            {
                // The inner block closes the filler before its size is changed. The loop writes 64
                // KiB at a time until the stream fails, which is the sign that the disk is full.
                std::ofstream filler(disk + "/filler", std::ios::binary);
                const std::vector<char> block(64 << 10, 'f');
                while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
                    ;
            }
            // Frees 48 << 10 = 49152 bytes. That is about 16 bytes for each of the 3000 markers to
            // come, so more markers make the case stricter and fewer could let the save succeed.
            fs::resize_file(disk + "/filler", fs::file_size(disk + "/filler") - (48 << 10));
        } else {
            // Takes the place of the full disk: a write is to stop short with ENOSPC, the system's
            // code for no space left.
            FileFaults::ShortNextWrite(4096, ENOSPC);
        }
        // Real and injected lack of space must end in the same status, -34.
        EXPECT_EQ(audio->DoSave(Markers(3000).get()), -34);
        // Disarmed before the checks, so that the second save further down meets no leftover
        // fault.
        FileFaults::Reset();
        audio.reset();
        EXPECT_EQ(FileBytes(path), before) << "every byte and the length as before";
        // Equal bytes alone do not show that the file is still usable, so it is also opened and
        // its markers read.
        EXPECT_EQ(MarksOnDisk(path), old);
        EXPECT_TRUE(SaveTemporaries(fs::path(path).parent_path()).empty());

        // With room again, the same save goes through.
        if (!disk.empty())
            fs::remove(disk + "/filler");
        // The object whose save failed is gone; the new attempt starts from the restored file, as
        // a new session would.
        audio = OpenAudio(path);
        ASSERT_TRUE(audio);
        ASSERT_EQ(audio->DoSave(Markers(3000).get()), 0);
        audio.reset();
        EXPECT_EQ(MarksOnDisk(path), MarksOf(Markers(3000).get()));
        // Detached at the end of the pass, once the audio file is closed, so that the next format
        // can mount an empty disk on the same folder.
        if (!mMount.empty()) {
            ::umount2(mMount.c_str(), MNT_DETACH);
            mMount.clear();
        }
    }
}

TEST_F(SaveSafetyTest, QuickSavesKilledAtRandomMomentsLeaveTheOldOrTheNewMarkers)
{
    // The fixed seed repeats the same series of delays in each run; where in a save a kill lands
    // still depends on the machine.
    std::mt19937 random(20261214);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const std::string path = Path(std::string("take.") + format.extension);
        MakeFileWithFiveMarkers(path, format.format);
        // Both expected lists come straight from records in memory and never pass through a file,
        // so an error in saving cannot hide in them.
        const std::vector<Mark> few = MarksOf(Markers(5).get());
        const std::vector<Mark> many = MarksOf(Markers(3000).get());
        int fewSeen = 0;
        int manySeen = 0;
        for (int round = 0; round < 20; ++round) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The child leaves through _exit, so it does not run gtest's exit work or flush
            // buffers inherited from the parent a second time. Code 2 means that the file did not
            // open, 3 that a save failed.
            if (child == 0) {
                // Saves back and forth between the two records until killed.
                Audio audio = OpenAudio(path);
                if (!audio)
                    ::_exit(2);
                const Chunk records[] = {Markers(3000), Markers(5)};
                // Even passes write 3000 markers and odd ones 5, so the record keeps growing and
                // shrinking, and a kill can hit either change.
                for (int save = 0;; ++save)
                    if (audio->DoSave(records[save % 2].get()) != 0)
                        ::_exit(3);
            }
            // A delay of 0 to 60000 microseconds spreads the kills over the opening, the writing
            // and the moments between two saves.
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)));
            ::kill(child, SIGKILL);
            // Waiting makes sure that the child is gone before the parent opens the file, and it
            // collects the child's status.
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << WEXITSTATUS(status);
            // This opening is also the recovery, so it must come before the check for leftovers
            // below. The next round goes on from the state found here.
            const std::vector<Mark> marks = MarksOnDisk(path);
            if (marks == few) {
                ++fewSeen;
            } else {
                // What is not the short record must be the long one in full. The sizes are
                // compared first, so a torn list fails with a short message before thousands of
                // entries are printed.
                ASSERT_EQ(marks.size(), many.size()) << "round " << round;
                ASSERT_EQ(marks, many) << "round " << round;
                ++manySeen;
            }
            EXPECT_TRUE(SaveTemporaries(mFolder).empty()) << "the opening rolled the journal back";
        }
        // How the rounds divide between the two records depends on timing, so only the sum is
        // checked.
        EXPECT_GT(fewSeen + manySeen, 0);
    }
}

// A file with another name (ln take.aif other.aif): a save puts a new file
// under the name saved, whatever it changed, and the other name keeps the file
// as it was; a save that fails leaves both as they were.
TEST_F(SaveSafetyTest, AFileWithAnotherNameIsSavedAsANewFileAndTheOtherNameKeepsTheOld)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the save fails" : "the save succeeds");
        const std::string path = Path("take.aif");
        const std::string other = Path("other.aif");
        // Both passes use the same names, and link() refuses a name that already exists, so the
        // remains of the first pass must go.
        fs::remove(path);
        fs::remove(other);
        MakeFileWithFiveMarkers(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
        // Now two names lead to one inode. Writing in place through one name would change what the
        // other shows.
        ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
        const std::vector<char> before = FileBytes(path);
        const std::vector<Mark> old = MarksOnDisk(path);
        const ino_t inode = InodeOf(path);

        Audio audio = OpenAudio(path);
        ASSERT_TRUE(audio);
        if (fails)
            FileFaults::ShortNextWrite(4096, ENOSPC);
        // The status is kept for later, so that the fault can be disarmed and the file closed
        // before anything is checked.
        const OSStatus status = audio->DoSave(Markers(7).get());
        FileFaults::Reset();
        audio.reset();
        EXPECT_EQ(FileBytes(other), before) << "the other name keeps every byte";
        // The old inode has to stay with the other name, whether the save succeeds or fails.
        EXPECT_EQ(InodeOf(other), inode);
        EXPECT_TRUE(SaveTemporaries(mFolder).empty());
        if (fails) {
            EXPECT_NE(status, 0);
            EXPECT_EQ(FileBytes(path), before);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(MarksOnDisk(path), MarksOf(Markers(7).get()));
            // A different inode shows that a new file was put under the saved name.
            EXPECT_NE(InodeOf(path), inode);
            EXPECT_EQ(MarksOnDisk(other), old);
        }
    }
}

// ---- Sound Designer II ----------------------------------------------------------------------------

TEST_F(SaveSafetyTest, SoundDesignerIIFilesSaveWithMarkersLoopAndRegions)
{
    struct Case {
        int subformat;
        std::uint16_t bits;
        std::uint16_t channels;
        int rate;
    };
    // The rows cross both sample sizes with mono and stereo and use two rates, so that neither a
    // fixed rate nor a fixed frame size would pass.
    const Case cases[] = {{SF_FORMAT_PCM_16, 16, 1, 44100},
                          {SF_FORMAT_PCM_16, 16, 2, 48000},
                          {SF_FORMAT_PCM_24, 24, 1, 48000},
                          {SF_FORMAT_PCM_24, 24, 2, 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + "-bit, " + std::to_string(c.channels) + " channel(s)");
        const std::uint32_t frames = 3000;
        const Samples samples = MakeSamples(frames, c.channels, c.bits);
        const std::string source = Path("source.aif");
        const std::string target = Path("take.sd2");
        fs::remove(target);
        // A Sound Designer II file keeps its resources in a companion file beside it. Both must be
        // removed, or a pass could read the resources of the one before.
        fs::remove(AppleDouble::CompanionPath(target));
        WriteAiff(source, samples, c.channels,
                  SF_FORMAT_AIFF | (c.bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24));
        // libsndfile writes 44.1 kHz; the rate comes from the parameters.
        Audio audio = OpenAudio(source);
        ASSERT_TRUE(audio);
        // These parameters describe the target that DoSaveAs is to write. The call hands out a
        // reference, which is given back once the save is done.
        CAudioFilePrms* prms = audio->GetAudioFilePrms();
        prms->SetFileType(kAudioFileTypeSDII);
        prms->SetByteOrder(kByteOrderBigEndian);
        prms->SetSamplingFreq(static_cast<float>(c.rate));
        const CAudioLoop loop(200, 2600, kLoopForward);
        ASSERT_EQ(audio->SetAudioLoop(&loop), 0);
        const Chunk record = Markers(7, 3);
        ASSERT_EQ(audio->DoSaveAs(target, prms, record.get()), 0);
        prms->Release(nullptr);

        // Another tool reads the samples and the rate.
        SF_INFO info{};
        SNDFILE* peer = sf_open(target.c_str(), SFM_READ, &info);
        ASSERT_NE(peer, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.samplerate, c.rate);
        EXPECT_EQ(info.channels, c.channels);
        Samples read(static_cast<std::size_t>(frames) * c.channels);
        // Counts are in frames, not samples. libsndfile hands out 24-bit sound as 16-bit values
        // too, so one comparison with the source serves both sizes.
        EXPECT_EQ(sf_readf_short(peer, read.data(), frames), frames);
        sf_close(peer);
        EXPECT_EQ(read, samples);

        FileInfo finder;
        ASSERT_EQ(AppleDouble::ReadFinderInfo(target, finder), 0);
        EXPECT_EQ(finder.fileType, kAudioFileTypeSDII);
        EXPECT_EQ(finder.fileCreator, kAudioFileCreator);

        // The program reads back what it saved, then saves an edit of the file with its record.
        audio.reset();
        audio = OpenAudio(target);
        ASSERT_TRUE(audio);
        // Kept beyond the checks, because the same loaded record is handed to the save after the
        // edit.
        Chunk loaded(audio->LoadAppChunk());
        EXPECT_EQ(MarksOf(loaded.get()), MarksOf(record.get()));
        EXPECT_EQ(RegionsOf(loaded.get()), RegionsOf(record.get()));
        CAudioLoop back;
        ASSERT_EQ(audio->GetAudioLoop(&back), 0);
        EXPECT_EQ(back.GetLoopStart(), 200u);
        EXPECT_EQ(back.GetLoopEnd(), 2600u);

        // Channel 2 selects both channels, and frames 100 to 150 are 50 frames, which leaves 2950
        // of 3000.
        CAudioSelection cut(2, 100, 150);
        auto* clear = new CEditParameters();
        // The parameters hold a plain pointer to the local selection, so the selection must live
        // until DoEdit is done.
        clear->mSelection = &cut;
        ASSERT_EQ(audio->DoEdit(kOpCodeClear, clear), 0);
        clear->Release(nullptr);
        ASSERT_EQ(audio->DoSave(loaded.get()), 0) << "an edited file saves with its record";
        audio.reset();
        peer = sf_open(target.c_str(), SFM_READ, &info);
        ASSERT_NE(peer, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.frames, frames - 50);
        EXPECT_EQ(info.samplerate, c.rate);
        Samples edited(static_cast<std::size_t>(frames - 50) * c.channels);
        EXPECT_EQ(sf_readf_short(peer, edited.data(), frames - 50), frames - 50);
        sf_close(peer);
        // The expected sound is the source without the cut, counted in samples: for stereo the
        // first 200, then everything from 300 on.
        Samples expected(samples.begin(), samples.begin() + 100 * c.channels);
        expected.insert(expected.end(), samples.begin() + 150 * c.channels, samples.end());
        EXPECT_EQ(edited, expected);
        // The seven markers lie at frames 0 to 18, before the cut, so the saved list is the same
        // as before the edit.
        EXPECT_EQ(MarksOnDisk(target), MarksOf(record.get()));
        // The second save writes the sound anew, so the type and creator have to be checked again
        // and not just after Save As.
        ASSERT_EQ(AppleDouble::ReadFinderInfo(target, finder), 0);
        EXPECT_EQ(finder.fileType, kAudioFileTypeSDII);
        EXPECT_EQ(finder.fileCreator, kAudioFileCreator);
        EXPECT_TRUE(SaveTemporaries(mFolder).empty());
    }
}

// ---- WAVE loops as other tools count them -----------------------------------------------------------

TEST_F(SaveSafetyTest, WaveLoopEndsAgreeWithLibsndfileAcrossSaves)
{
    const std::uint32_t frames = 8820;
    const std::string source = Path("loop.wav");
    {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(source.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        // libsndfile writes the loop itself, so the reference numbers do not depend on the
        // program's own writer. It is set before any samples are written.
        SF_INSTRUMENT instrument{};
        instrument.basenote = 60;
        instrument.velocity_hi = 127;
        instrument.key_hi = 127;
        instrument.loop_count = 1;
        instrument.loops[0].mode = SF_LOOP_FORWARD;
        // The loop covers the middle half of the 8820 frames, from one quarter, 2205, to three
        // quarters, 6615.
        instrument.loops[0].start = 2205;
        instrument.loops[0].end = 6615;
        ASSERT_EQ(sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument), SF_TRUE);
        const Samples samples = MakeSamples(frames, 1);
        sf_write_short(file, samples.data(), frames);
        sf_close(file);
    }
    // Answers 0, 0 when the file does not open or has no loop, which differs from every loop
    // expected below, so a lost loop cannot pass.
    auto peerLoop = [](const std::string& inPath) {
        SF_INFO info{};
        SNDFILE* file = sf_open(inPath.c_str(), SFM_READ, &info);
        SF_INSTRUMENT instrument{};
        std::pair<unsigned, unsigned> loop{0, 0};
        if (file != nullptr && sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE &&
            instrument.loop_count > 0)
            loop = {instrument.loops[0].start, instrument.loops[0].end};
        if (file != nullptr)
            sf_close(file);
        return loop;
    };
    // The same question put to the program, with the same 0, 0 for failure, so that both answers
    // compare directly.
    auto programLoop = [](const std::string& inPath) {
        Audio audio = OpenAudio(inPath);
        CAudioLoop loop;
        if (!audio || audio->GetAudioLoop(&loop) != 0)
            return std::pair<unsigned, unsigned>{0, 0};
        return std::pair<unsigned, unsigned>{loop.GetLoopStart(), loop.GetLoopEnd()};
    };
    // Both sides count the end as the frame after the last one played, so a loop from 2205 to 6615
    // is 4410 frames long.
    const std::pair<unsigned, unsigned> written{2205, 6615};
    ASSERT_EQ(peerLoop(source), written);
    EXPECT_EQ(programLoop(source), written);

    Audio audio = OpenAudio(source);
    ASSERT_TRUE(audio);
    CAudioFilePrms* prms = audio->GetAudioFilePrms();
    ASSERT_EQ(audio->DoSaveACopyAs(Path("copy.wav"), prms, 0, nullptr), 0);
    EXPECT_EQ(peerLoop(Path("copy.wav")), written);
    EXPECT_EQ(programLoop(Path("copy.wav")), written);

    // The byte order has to follow the type, since the parameters still describe the little-endian
    // WAVE.
    prms->SetFileType(kAudioFileTypeAIFF);
    prms->SetByteOrder(kByteOrderBigEndian);
    ASSERT_EQ(audio->DoSaveACopyAs(Path("copy.aif"), prms, 0, nullptr), 0);
    EXPECT_EQ(programLoop(Path("copy.aif")), written) << "the same frames in the AIFF";
    EXPECT_EQ(peerLoop(Path("copy.aif")), written);

    // A loop to the last frame stays inside the data.
    const CAudioLoop toTheEnd(100, frames, kLoopForward);
    ASSERT_EQ(audio->SetAudioLoop(&toTheEnd), 0);
    // The old parameters were taken before the loop was set and have been turned into those of an
    // AIFF, so they are given back and fetched again for the WAVE.
    prms->Release(nullptr);
    prms = audio->GetAudioFilePrms();
    prms->SetFileType(kAudioFileTypeWAVE);
    prms->SetByteOrder(kByteOrderLittleEndian);
    ASSERT_EQ(audio->DoSaveACopyAs(Path("end.wav"), prms, 0, nullptr), 0);
    prms->Release(nullptr);
    EXPECT_EQ(peerLoop(Path("end.wav")), (std::pair<unsigned, unsigned>{100, frames}));
    EXPECT_EQ(programLoop(Path("end.wav")), (std::pair<unsigned, unsigned>{100, frames}));
    const std::vector<char> bytes = FileBytes(Path("end.wav"));
    // The stored end of the 'smpl' loop: the index of the last frame.
    std::uint32_t stored = 0;
    // Starts behind the 12 bytes of "RIFF", length and "WAVE" and goes from chunk to chunk until
    // fewer than the 8 bytes of a chunk header are left.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4);
        std::uint32_t length = 0;
        // WAVE numbers are little-endian, so the bytes are gathered from the highest, at index 3,
        // down to the lowest.
        for (int b = 3; b >= 0; --b)
            length = (length << 8) | static_cast<unsigned char>(bytes[at + 4 + static_cast<std::size_t>(b)]);
        if (id == "smpl") {
            // In a 'smpl' body 36 bytes of fixed fields come first. Within the first loop the ID,
            // type and start take 12 more, so the end lies at 48.
            for (int b = 3; b >= 0; --b)
                stored = (stored << 8) | static_cast<unsigned char>(bytes[at + 8 + 48 + static_cast<std::size_t>(b)]);
            break;
        }
        // An odd body is followed by a pad byte that its length does not count; without length & 1
        // the walk would lose its place.
        at += 8 + length + (length & 1);
    }
    // If no 'smpl' chunk was found, stored is still 0 and the check fails.
    EXPECT_EQ(stored, frames - 1);
}

// ---- Things named like audio files that are no files ---------------------------------------------

TEST_F(SaveSafetyTest, NamedPipesNamedLikeAnAudioFileOrItsCompanionAnswerAtOnce)
{
    // Opening a pipe for reading normally waits until somebody opens it for writing, which nobody
    // does here.
    ASSERT_EQ(::mkfifo(Path("pipe.wav").c_str(), 0600), 0);
    WriteAiff(Path("take.sd2"), MakeSamples(100, 1), 1, SF_FORMAT_SD2 | SF_FORMAT_PCM_16);
    // mkfifo refuses a name that exists, so any companion file has to go first. The sound file
    // itself stays an ordinary file; only its companion is a pipe.
    fs::remove(AppleDouble::CompanionPath(Path("take.sd2")));
    ASSERT_EQ(::mkfifo(AppleDouble::CompanionPath(Path("take.sd2")).c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The openings run in a child with an alarm, so one that blocks ends after 10 seconds by a
    // signal and cannot hang the whole test run.
    if (child == 0) {
        ::alarm(10);
        const bool refused = OpenEditable(Path("pipe.wav")) == nullptr && OpenEditable(Path("take.sd2")) == nullptr;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An ending by the alarm is no normal exit, so this tells blocking apart from the exit code 1
    // of a pipe that was opened.
    ASSERT_TRUE(WIFEXITED(status)) << "blocked until the alarm";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a pipe was opened as a sound file";
}

// ---- Leftovers of killed saves -----------------------------------------------------------------------

TEST_F(SaveSafetyTest, TheTemporaryOfAKilledSaveIsGoneAfterTheNextSave)
{
    const std::string path = Path("big.aif");
    // 400000 stereo frames of 16 bits are 1.6 million bytes, enough writing to give the parent
    // time to catch the save halfway.
    WriteAiff(path, MakeSamples(400000, 2, 3), 2);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Audio audio = OpenAudio(path);
        // The edit matters: changed sound has to be written anew through a temporary, while a save
        // of markers alone could take the quick path.
        CAudioSelection selection(2, 1000, 2000);
        auto* clear = new CEditParameters();
        clear->mSelection = &selection;
        if (!audio || audio->DoEdit(kOpCodeClear, clear) != 0)
            ::_exit(2);
        ::_exit(audio->DoSave(nullptr) == 0 ? 0 : 3);
    }
    // Killed while its temporary is being written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (SaveTemporaries(mFolder).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // If the child ended before the signal reached it, there is no killed save to look at, so the
    // test is skipped and not failed.
    if (!WIFSIGNALED(status))
        GTEST_SKIP() << "the save finished before it could be killed";
    // The sweep can only be shown if something was left to sweep. Listing the folder does not open
    // the sound file, so it does not remove the leftover.
    ASSERT_EQ(SaveTemporaries(mFolder).size(), 1u);

    Audio audio = OpenAudio(path);
    ASSERT_TRUE(audio);
    EXPECT_TRUE(SaveTemporaries(mFolder).empty()) << "opening the file sweeps it";
    fs::copy_file(path, Path("spare.aif"));
    // Planted after the opening, so that only the save can remove it. NamePrefix ties the name to
    // this sound file, and the stream closes at the end of the statement.
    std::ofstream(Path(SaveTemporary::NamePrefix(path) + "0123456789abcdef")) << "left by a killed save";
    ASSERT_EQ(audio->DoSave(Markers(2).get()), 0);
    EXPECT_TRUE(SaveTemporaries(mFolder).empty()) << "and so does saving it";
}

// ---- Chunks of other programs ------------------------------------------------------------------------

namespace {

// A chunk's ID, body and pad byte (-1: an even body, none).
struct RawChunk {
    std::string id;
    std::vector<char> body;
    int pad = -1;
    bool operator==(const RawChunk&) const = default;
};

// gtest finds this function by its name and uses it in failure messages, where bytes that cannot
// be printed show as dots.
void PrintTo(const RawChunk& inChunk, std::ostream* ioStream)
{
    *ioStream << "'" << inChunk.id << "' " << inChunk.body.size() << " bytes \"";
    for (const char character : inChunk.body)
        *ioStream << (character >= 0x20 && character < 0x7F ? character : '.');
    *ioStream << "\" pad " << inChunk.pad;
}

// A chunk of other programs as the fixtures write it: odd bodies with a zero pad byte.
RawChunk Foreign(const std::string& inID, const std::string& inBody)
{
    return {inID, {inBody.begin(), inBody.end()}, (inBody.size() & 1) != 0 ? 0 : -1};
}

// The chunks of a file in their order (the container's header left out),
// each with its body and, for odd bodies, the pad byte as the file has it
// (-2 when the file ends without it).
std::vector<RawChunk> ChunksOf(const std::vector<char>& inBytes, bool inLittleEndian)
{
    std::vector<RawChunk> chunks;
    std::size_t position = 0;
    while (position + 8 <= inBytes.size()) {
        const auto* at = reinterpret_cast<const unsigned char*>(inBytes.data() + position);
        // The top byte is widened to 32 bits before it is shifted by 24; as a plain int, a value
        // of 0x80 or more would reach the sign bit.
        const std::uint32_t length = inLittleEndian ? at[4] | at[5] << 8 | at[6] << 16 | std::uint32_t{at[7]} << 24
                                                    : std::uint32_t{at[4]} << 24 | at[5] << 16 | at[6] << 8 | at[7];
        RawChunk chunk{std::string(inBytes.data() + position, 4), {}};
        // Only the 12 bytes of ID, length and form type are stepped over, so the walk goes on
        // inside the container with its first chunk.
        if (chunk.id == "FORM" || chunk.id == "RIFF") {
            position += 12;
            continue;
        }
        // A length that runs past the end of the file is cut off here, so the body never reads
        // beyond the bytes.
        const std::size_t end = std::min(inBytes.size(), position + 8 + length);
        chunk.body.assign(inBytes.begin() + static_cast<std::ptrdiff_t>(position) + 8,
                          inBytes.begin() + static_cast<std::ptrdiff_t>(end));
        if ((length & 1) != 0)
            chunk.pad = end < inBytes.size() ? static_cast<unsigned char>(inBytes[end]) : -2;
        chunks.push_back(std::move(chunk));
        // The step uses the stated length, not the shortened body, so a chunk that claims too much
        // ends the walk. Adding as size_t keeps a length near 32 bits from wrapping.
        position += 8 + std::size_t{length} + (length & 1);
    }
    return chunks;
}

// A hand-made file of a container: its header, the chunks before the sound,
// the sound chunk and the chunks behind it.
struct HandMadeFile {
    bool littleEndian;
    std::vector<char> bytes;

    // The stated length is separate from the body, so a test can write a chunk that lies about its
    // size. The pad byte follows the real size of the body.
    void Chunk(const std::string& inID, const std::vector<char>& inBody, std::uint32_t inLength)
    {
        bytes.insert(bytes.end(), inID.begin(), inID.end());
        Number(inLength, 4);
        bytes.insert(bytes.end(), inBody.begin(), inBody.end());
        if ((inBody.size() & 1) != 0)
            bytes.push_back(0);
    }
    void Chunk(const RawChunk& inChunk)
    {
        Chunk(inChunk.id, inChunk.body, static_cast<std::uint32_t>(inChunk.body.size()));
    }
    // Writes the lowest inBytes bytes in the container's order: 44100 is 0xAC44, so four bytes are
    // 44 AC 00 00 little-endian and 00 00 AC 44 big-endian.
    void Number(std::uint32_t inValue, int inBytes)
    {
        for (int index = 0; index < inBytes; ++index) {
            const int shift = littleEndian ? 8 * index : 8 * (inBytes - 1 - index);
            bytes.push_back(static_cast<char>((inValue >> shift) & 0xFF));
        }
    }
    // Puts the length into bytes 4 to 7, counting all that follows them. It must come last, since
    // a chunk added later would not be counted.
    void Close()
    {
        const std::uint32_t length = static_cast<std::uint32_t>(bytes.size() - 8);
        for (int index = 0; index < 4; ++index) {
            const int shift = littleEndian ? 8 * index : 8 * (3 - index);
            bytes[4 + static_cast<std::size_t>(index)] = static_cast<char>((length >> shift) & 0xFF);
        }
    }
};

std::vector<char> Text(const std::string& inText)
{
    return {inText.begin(), inText.end()};
}

// 16-bit stereo sound as a container stores it.
std::vector<char> SoundBytes(const Samples& inSamples, bool inLittleEndian)
{
    std::vector<char> bytes;
    for (const std::int16_t sample : inSamples) {
        // Made unsigned before it is split: -2 becomes 0xFFFE and is stored as FE FF little-endian
        // or FF FE big-endian.
        const auto value = static_cast<std::uint16_t>(sample);
        bytes.push_back(static_cast<char>(inLittleEndian ? value & 0xFF : value >> 8));
        bytes.push_back(static_cast<char>(inLittleEndian ? value >> 8 : value & 0xFF));
    }
    return bytes;
}

// Describes one test file. MakeContainer builds the file from these lists, and ForeignChunks takes
// from them what a save has to keep.
struct Container {
    const char* name;
    const char* extension;
    bool littleEndian;
    std::vector<RawChunk> before; // other programs' chunks before the sound
    std::vector<RawChunk> after;  // and behind it
    std::vector<std::string> stale; // chunks that describe the old sound: never carried over
};

std::vector<char> MakeContainer(const Container& inContainer, const Samples& inSamples,
                                const RawChunk* inLast = nullptr, std::uint32_t inLastLength = 0)
{
    HandMadeFile file{inContainer.littleEndian, {}};
    // The sound is stereo throughout, so two samples make a frame.
    const auto frames = static_cast<std::uint32_t>(inSamples.size() / 2);
    const std::vector<char> sound = SoundBytes(inSamples, inContainer.littleEndian);
    if (inContainer.littleEndian) {
        // The four dots hold the place of the length, which Close fills in.
        file.bytes = Text("RIFF....WAVE");
        // The plain PCM format: code 1, 2 channels, the rate, 44100 * 4 = 176400 bytes a second, 4
        // bytes a frame and 16 bits, together the 16 bytes stated.
        HandMadeFile fmt{true, {}};
        fmt.Number(1, 2);
        fmt.Number(2, 2);
        fmt.Number(44100, 4);
        fmt.Number(44100 * 4, 4);
        fmt.Number(4, 2);
        fmt.Number(16, 2);
        file.Chunk("fmt ", fmt.bytes, 16);
    } else {
        file.bytes = Text("FORM....AIFF");
        // 2 bytes of channels, 4 of frames, 2 of bits and a sample rate as a 10-byte extended
        // float make the 18 bytes stated.
        HandMadeFile comm{false, {}};
        comm.Number(2, 2);
        comm.Number(frames, 4);
        comm.Number(16, 2);
        for (const int byte : {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0})
            comm.bytes.push_back(static_cast<char>(byte));
        file.Chunk("COMM", comm.bytes, 18);
    }
    for (const RawChunk& chunk : inContainer.before)
        file.Chunk(chunk);
    // The content is mere filler; these chunks are checked by their ID alone, since a save must
    // leave them out.
    for (const std::string& stale : inContainer.stale)
        file.Chunk(stale, std::vector<char>(12, 7), 12);
    if (inContainer.littleEndian) {
        file.Chunk("data", sound, static_cast<std::uint32_t>(sound.size()));
    } else {
        // An AIFF sound chunk begins with two 4-byte fields, offset and block size, both 0 here;
        // the samples come after them.
        std::vector<char> body(8, 0);
        body.insert(body.end(), sound.begin(), sound.end());
        file.Chunk("SSND", body, static_cast<std::uint32_t>(body.size()));
    }
    for (const RawChunk& chunk : inContainer.after)
        file.Chunk(chunk);
    // The extra chunk goes last with its own stated length, so a false length cannot hide the
    // sound or the other chunks from a reader.
    if (inLast != nullptr)
        file.Chunk(inLast->id, inLast->body, inLastLength);
    file.Close();
    return file.bytes;
}

void WriteBytes(const std::string& inPath, const std::vector<char>& inBytes)
{
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    out.write(inBytes.data(), static_cast<std::streamsize>(inBytes.size()));
}

// Texts with zero bytes inside get an explicit length, because a plain literal would stop at the
// first zero. Odd bodies, such as the 11 bytes of "odd length.", bring the pad byte into the
// comparison.
const Container kContainers[] = {
    {"AIFF",
     "aif",
     false,
     {Foreign("NAME", "Take 3"),
      Foreign("AUTH", "A. Engineer"),
      Foreign("(c) ", "2026 Label"),
      Foreign("ANNO", "odd length."),
      // one comment: time stamp, marker 0, 5 characters
      Foreign("COMT", std::string("\0\1\xDE\x30\x91\x00\0\0\0\x05", 10) + "fades"),
      Foreign("APPL", "abcdanother program's data")},
     {Foreign("ID3 ", std::string("ID3\3\0\0\0\0\0\0", 10))},
     {}},
    {"WAVE",
     "wav",
     true,
     {Foreign("bext", std::string(256, 'D') + std::string(346, '\0')),
      Foreign("iXML", "<BWFXML/>"),
      Foreign("cart", "0101cart")},
     {Foreign("LIST", std::string("INFOINAM\6\0\0\0Take 3ICOP\5\0\0\0Label\0", 32))},
     {"fact", "PEAK"}},
};

// The chunks before the sound come first and those behind it follow, the order in which they have
// to be found after a save.
std::vector<RawChunk> ForeignChunks(const Container& inContainer)
{
    std::vector<RawChunk> chunks = inContainer.before;
    chunks.insert(chunks.end(), inContainer.after.begin(), inContainer.after.end());
    return chunks;
}

// Chunks whose body starts with a type or signature that tells whose they are.
bool HasType(const std::string& inID)
{
    return inID == "APPL" || inID == "LIST";
}

// The chunks of inAll whose IDs (and types) are those of inWanted, in order.
std::vector<RawChunk> Among(const std::vector<RawChunk>& inAll, const std::vector<RawChunk>& inWanted)
{
    // For APPL and LIST the first four bytes must agree too: an APPL chunk that does not start
    // with "abcd" belongs to somebody else and is left out. A chunk that a save wrote twice is
    // found twice, so the comparison fails.
    std::vector<RawChunk> found;
    for (const RawChunk& chunk : inAll)
        for (const RawChunk& wanted : inWanted)
            if (chunk.id == wanted.id && (!HasType(chunk.id) || (chunk.body.size() >= 4 &&
                                                                 std::equal(wanted.body.begin(), wanted.body.begin() + 4,
                                                                            chunk.body.begin())))) {
                found.push_back(chunk);
                // Stops at the first match, so one chunk is not listed again when several wanted
                // entries fit it.
                break;
            }
    return found;
}

// Removes the frames from inFrom up to inTo on both channels, so that the next save has to write
// the sound anew. A failed ASSERT leaves only this function.
void Cut(CAudioFile& ioAudio, std::uint32_t inFrom, std::uint32_t inTo)
{
    CAudioSelection cut(2, inFrom, inTo);
    auto* clear = new CEditParameters();
    clear->mSelection = &cut;
    ASSERT_EQ(ioAudio.DoEdit(kOpCodeClear, clear), 0);
    clear->Release(nullptr);
}

} // namespace

// Comments, names, tags and broadcast descriptions that other programs put
// into a file are kept, byte for byte and in their order, by every save that
// writes the file anew in the same format, and by the quick save; chunks that
// describe the old sound are not carried over.
TEST_F(SaveSafetyTest, SavesKeepTheChunksOfOtherProgramsByteForByte)
{
    // The ways to save, each run on a fresh file of each container. They differ in whether the
    // file is written anew, in place or in another format.
    enum class Save { AfterACut, AsTheSameFormat, AsTheOtherFormat, QuickAfterTheFirst, WithAnotherName };
    const struct {
        Save save;
        const char* name;
    } saves[] = {{Save::AfterACut, "a cut, then Save"},
                 {Save::AsTheSameFormat, "Save As in the same format"},
                 {Save::AsTheOtherFormat, "Save As in the other format, where the chunks mean nothing"},
                 {Save::QuickAfterTheFirst, "the quick save of markers after a first save"},
                 {Save::WithAnotherName, "Save of a file with another name"}};
    const std::uint32_t frames = 2000;
    const Samples samples = MakeSamples(frames, 2, 9);
    for (const Container& container : kContainers) {
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(container.name) + ", " + save.name);
            const std::string path = Path(std::string("take.") + container.extension);
            const std::string copy = Path(std::string("copy.") + container.extension);
            const std::string other = Path(std::string("other.") + container.extension);
            for (const std::string& leftover : {path, copy, other})
                fs::remove(leftover);
            WriteBytes(path, MakeContainer(container, samples));
            // The second name keeps the save off the quick path, so the chunks have to be copied
            // into a new file although the sound did not change.
            if (save.save == Save::WithAnotherName) {
                ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
            }

            Samples expected = samples;
            std::string saved = path;
            Audio audio = OpenAudio(path);
            ASSERT_TRUE(audio);
            const Chunk record = Markers(3);
            switch (save.save) {
            case Save::AfterACut:
                Cut(*audio, 100, 150);
                // Frames 100 to 150 are the samples 200 to 300 in stereo.
                expected.erase(expected.begin() + 200, expected.begin() + 300);
                ASSERT_EQ(audio->DoSave(record.get()), 0);
                break;
            case Save::AsTheSameFormat: {
                CAudioFilePrms* prms = audio->GetAudioFilePrms();
                ASSERT_EQ(audio->DoSaveAs(copy, prms, record.get()), 0);
                prms->Release(nullptr);
                saved = copy;
                break;
            }
            case Save::AsTheOtherFormat: {
                CAudioFilePrms* prms = audio->GetAudioFilePrms();
                prms->SetFileType(container.littleEndian ? kAudioFileTypeAIFF : kAudioFileTypeWAVE);
                saved = Path(std::string("copy.") + (container.littleEndian ? "aif" : "wav"));
                // This copy has the other container's extension, so it is not among the leftovers
                // removed above.
                fs::remove(saved);
                ASSERT_EQ(audio->DoSaveAs(saved, prms, record.get()), 0);
                prms->Release(nullptr);
                break;
            }
            case Save::QuickAfterTheFirst: {
                // The first save gives the file the program's own record. Only the save after the
                // reopening is expected to work in place, which the inode confirms.
                ASSERT_EQ(audio->DoSave(Markers(2).get()), 0);
                audio.reset();
                audio = OpenAudio(path);
                ASSERT_TRUE(audio);
                const ino_t inode = InodeOf(path);
                ASSERT_EQ(audio->DoSave(record.get()), 0);
                EXPECT_EQ(InodeOf(path), inode) << "the quick path writes in place";
                break;
            }
            case Save::WithAnotherName:
                ASSERT_EQ(audio->DoSave(record.get()), 0);
                break;
            }
            audio.reset();

            const bool otherFormat = save.save == Save::AsTheOtherFormat;
            // Save As in the other format turns the byte order around: a WAVE saved as AIFF gives
            // true != true, so its chunks are read big-endian.
            const std::vector<RawChunk> chunks = ChunksOf(FileBytes(saved), container.littleEndian != otherFormat);
            // In the same format the lists must agree in bytes, pads and order; in the other
            // format none of the chunks may appear.
            EXPECT_EQ(Among(chunks, ForeignChunks(container)),
                      otherFormat ? std::vector<RawChunk>() : ForeignChunks(container));
            // Checked for each way of saving, since fact and PEAK describe the sound as it was
            // before. The AIFF lists no such chunks.
            for (const std::string& stale : container.stale) {
                EXPECT_TRUE(std::none_of(chunks.begin(), chunks.end(),
                                         [&](const RawChunk& inChunk) { return inChunk.id == stale; }))
                    << stale;
            }
            EXPECT_EQ(ReadWithSndfile(saved), expected) << "another tool reads the sound whole";
            EXPECT_EQ(MarksOnDisk(saved), MarksOf(record.get()));
            EXPECT_TRUE(SaveTemporaries(mFolder).empty());
        }
    }
}

// A chunk whose length runs past the end of the file cannot be kept whole:
// the save that would copy it fails, and the file stays as it was.
TEST_F(SaveSafetyTest, AChunkLongerThanTheFileFailsTheSaveAndLeavesTheFile)
{
    const Samples samples = MakeSamples(1000, 2, 4);
    // Five bytes of body that will claim 0x7FFFFFF0, far more than the file holds.
    const RawChunk hostile = Foreign("COMT", "short");
    for (const Container& container : kContainers) {
        SCOPED_TRACE(container.name);
        const std::string path = Path(std::string("take.") + container.extension);
        WriteBytes(path, MakeContainer(container, samples, &hostile, 0x7FFFFFF0u));
        const std::vector<char> before = FileBytes(path);
        Audio audio = OpenAudio(path);
        ASSERT_TRUE(audio);
        // The cut forces the save to write the file anew, and so to copy the chunk with the false
        // length.
        Cut(*audio, 10, 20);
        EXPECT_EQ(audio->DoSave(Markers(2).get()), kStatusChunkPastEnd);
        audio.reset();
        // The failure must show before the old file is replaced, so every byte has to be as it
        // was.
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_TRUE(SaveTemporaries(mFolder).empty());
    }
}

// Some writers leave out the pad byte behind an odd chunk body. Such a file
// opens with its sound whole, and a save keeps its chunks, padded now.
TEST_F(SaveSafetyTest, ChunksWithoutTheirPadByteOpenAndAreKeptPadded)
{
    const Samples samples = MakeSamples(1000, 2, 6);
    for (const bool littleEndian : {false, true}) {
        // Both texts are odd, 3 and 5 bytes. NAME stands before the sound, so its missing pad byte
        // moves the sound chunk to an odd position, while ANNO ends the file.
        const Container container{littleEndian ? "WAVE" : "AIFF", littleEndian ? "wav" : "aif", littleEndian,
                                  {Foreign("NAME", "odd")}, {Foreign("ANNO", "after")}, {}};
        SCOPED_TRACE(container.name);
        // The pad bytes behind both odd bodies left out, the container's length made to match.
        std::vector<char> bytes = MakeContainer(container, samples);
        const auto name = std::search(bytes.begin(), bytes.end(), std::begin("NAME"), std::end("NAME") - 1);
        ASSERT_NE(name, bytes.end());
        // 8 bytes of chunk header and 3 of body lead to the pad byte behind "odd".
        bytes.erase(name + 8 + 3);
        // The last byte of the file is the pad behind "after".
        bytes.pop_back();
        const auto length = static_cast<std::uint32_t>(bytes.size() - 8);
        for (int index = 0; index < 4; ++index)
            bytes[4 + static_cast<std::size_t>(index)] =
                static_cast<char>(length >> (littleEndian ? 8 * index : 8 * (3 - index)));
        const std::string path = Path(std::string("unpadded.") + container.extension);
        WriteBytes(path, bytes);

        Audio audio = OpenAudio(path);
        ASSERT_TRUE(audio);
        // A reader that always steps over a pad byte would miss the start of the sound chunk by
        // one, so the full count shows that the gap was noticed.
        EXPECT_EQ(audio->GetNumOfFrames(), 1000u);
        Cut(*audio, 10, 20);
        ASSERT_EQ(audio->DoSave(Markers(2).get()), 0);
        audio.reset();
        Samples expected = samples;
        // Frames 10 to 20 are the samples 20 to 40 in stereo.
        expected.erase(expected.begin() + 20, expected.begin() + 40);
        EXPECT_EQ(ReadWithSndfile(path), expected);
        // ForeignChunks states a pad of 0 for both odd bodies, so equality also shows that the
        // save put the missing bytes in.
        EXPECT_EQ(Among(ChunksOf(FileBytes(path), littleEndian), ForeignChunks(container)), ForeignChunks(container));
    }
}

// The resources that other programs keep in a Sound Designer II file (a
// comment, a waveform picture, their own settings) survive an edit and its
// save and Save As, with their names and attributes.
TEST_F(SaveSafetyTest, SoundDesignerIISavesKeepTheResourcesOfOtherPrograms)
{
    // The three differ on purpose: two have names and one has none, one carries attributes, and
    // the data are 5, 7 and 300 bytes long.
    const std::vector<CResourceFork::Resource> others = {
        {TypeCode("STR "), 128, true, "comment", 0, {'f', 'a', 'd', 'e', 's'}},
        {TypeCode("sdDD"), 1000, false, "", 0x20, {1, 2, 3, 4, 5, 6, 7}},
        {TypeCode("PICT"), 256, true, "waveform", 0, std::vector<std::uint8_t>(300, 0x5A)},
    };
    // Uses EXPECT because the function returns a value, and ASSERT works only in functions that
    // return nothing.
    const auto resourcesOf = [](const std::string& inPath) {
        std::vector<std::uint8_t> bytes;
        CResourceFork fork;
        EXPECT_EQ(AppleDouble::ReadResourceFork(inPath, bytes), 0);
        EXPECT_EQ(fork.Read(bytes), 0);
        return fork;
    };
    for (const bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "Save As in the same format" : "a cut, then Save");
        const std::string source = Path("source.aif");
        const std::string path = Path("take.sd2");
        const std::string copy = Path("copy.sd2");
        for (const std::string& leftover : {path, copy}) {
            fs::remove(leftover);
            fs::remove(AppleDouble::CompanionPath(leftover));
        }
        WriteAiff(source, MakeSamples(3000, 2, 6), 2);
        {
            // The inner block closes the audio file before its resources are changed from outside.
            Audio audio = OpenAudio(source);
            ASSERT_TRUE(audio);
            CAudioFilePrms* prms = audio->GetAudioFilePrms();
            prms->SetFileType(kAudioFileTypeSDII);
            ASSERT_EQ(audio->DoSaveAs(path, prms, Markers(2).get()), 0);
            prms->Release(nullptr);
        }
        // Another program adds its resources.
        CResourceFork fork = resourcesOf(path);
        for (const CResourceFork::Resource& other : others) {
            // A null pointer adds a resource without a name, which is not the same as an empty
            // name; hasName is compared below for that reason.
            ASSERT_EQ(fork.Add(other.type, other.id, other.hasName ? &other.name : nullptr, other.data), 0);
            // Add has no argument for the attributes, so they are set on the entry just added.
            fork.Find(other.type, other.id)->attributes = other.attributes;
        }
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(fork.Write(bytes), 0);
        ASSERT_EQ(AppleDouble::WriteResourceFork(path, bytes), 0);

        // Opened only after the foreign resources are on disk, so that they belong to the file the
        // program finds.
        Audio audio = OpenAudio(path);
        ASSERT_TRUE(audio);
        const Chunk record = Markers(3);
        std::string saved = path;
        if (saveAs) {
            CAudioFilePrms* prms = audio->GetAudioFilePrms();
            ASSERT_EQ(audio->DoSaveAs(copy, prms, record.get()), 0);
            prms->Release(nullptr);
            saved = copy;
        } else {
            // The edit makes this a full save, in which the resources have to be carried over to
            // the new file.
            Cut(*audio, 100, 150);
            ASSERT_EQ(audio->DoSave(record.get()), 0);
        }
        audio.reset();
        const CResourceFork after = resourcesOf(saved);
        for (const CResourceFork::Resource& other : others) {
            SCOPED_TRACE(other.name);
            // Looked up by type and ID, so the order of the resources in the fork does not matter
            // here.
            const CResourceFork::Resource* kept = after.Find(other.type, other.id);
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->data, other.data);
            EXPECT_EQ(kept->hasName, other.hasName);
            EXPECT_EQ(kept->name, other.name);
            EXPECT_EQ(kept->attributes, other.attributes);
        }
        // The program's own markers share the file with the kept resources, and neither may push
        // the other out.
        EXPECT_EQ(MarksOnDisk(saved), MarksOf(record.get()));
    }
}
