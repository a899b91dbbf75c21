// The factory's creation half and its registry: one physical file per disk
// file however many audio files use it, unregistered files that go with
// their last audio file, header questions that leave the registry alone,
// deletion refused for loaded files, new and recording files, temporary and
// overview cache files and the clean-up at the end of the run.

#include <gtest/gtest.h>

#include <fstream>

#include "AlertPresenter.h"
#include "AudioHeaderTestSupport.h"
#include "CAudioFileFactory.h"
#include "CAudioFileHD.h"
#include "CAudioFilePrms.h"
#include "CFile.h"
#include "COverviewBuffer.h"
#include "CPhDirectFile.h"
#include "CPhEditableFile.h"
#include "ScriptedAlertPresenter.h"
#include "StatusCodes.h"
#include "StreamTestFiles.h"

using namespace streamtest;

namespace {

// Runs each test against a factory singleton of its own, created in SetUp and disposed in
// TearDown, with a scripted alert presenter that catches the messages a user would see. Tests
// write small sample files, open them through Open or directly through the factory, and then
// compare three views of the result: the registry, the reference counts and the files on disk.
// Audio files obtained here are given back with Release before the factory goes. Tests that check
// what disposal itself does must create the singleton again, because TearDown disposes it once
// more.
class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0); }
    void TearDown() override { CAudioFileFactory::DisposeAudioFileFactoryStaticInstance(); }

    CAudioFileFactory& Factory() { return *CAudioFileFactory::GetAudioFileFactory(); }

    // Uses EXPECT because a gtest ASSERT cannot return from a function with a result; a failed
    // open therefore comes back to the caller, who has to check for null before going on. The
    // caller owes the returned file one Release.
    CAudioFile* Open(const fs::path& inPath, std::uint8_t inRegister, std::uint8_t inOverview = 0)
    {
        FSRef ref;
        ref.path = inPath.string();
        const CAudioFilePrms prms = RawPrms(2);
        CAudioFile* file = nullptr;
        EXPECT_EQ(Factory().GetAudioFileFromFile(&file, &ref, inOverview, 3, inRegister, 1, 1, &prms), 0);
        return file;
    }

    // Declared before the installer, which takes a reference to it, so it is built first and
    // destroyed last. TearDown runs before either is destroyed, so alerts during the factory's
    // disposal still land here.
    ScriptedAlertPresenter mAlerts;
    AlertPresenter::Installer mInstaller{mAlerts};
};

FSRef RefOf(const fs::path& inPath)
{
    FSRef ref;
    ref.path = inPath.string();
    return ref;
}

} // namespace

TEST_F(FactoryTest, OneDiskFileIsOpenedOnce)
{
    const fs::path path = WriteRaw("shared.raw", MakeSamples(4000, 2));
    const FSRef ref = RefOf(path);
    CAudioFile* first = Open(path, 1);
    CAudioFile* second = Open(path, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetPhysicalFile(), second->GetPhysicalFile());
    EXPECT_NE(dynamic_cast<CPhEditableFile*>(first->GetPhysicalFile()), nullptr);
    EXPECT_EQ(Factory().GetRegistry().GetCount(), 1u);
    EXPECT_TRUE(Factory().IsAudioFileLoaded(&ref));
    EXPECT_EQ(first->GetNumOfFrames(), 4000u);

    // Fetched while an audio file can still be asked for it; the calls below need the address
    // after both audio files are released.
    CPhysicalFile* physical = first->GetPhysicalFile();
    // While the second audio file uses it, the physical file stays.
    first->Release(nullptr);
    EXPECT_EQ(Factory().ReleasePhysicalFile(physical), kStatusPhysicalFileStillUsed);
    EXPECT_TRUE(Factory().IsAudioFileLoaded(&ref));
    second->Release(nullptr);
    EXPECT_FALSE(Factory().IsAudioFileLoaded(&ref));
    EXPECT_EQ(Factory().GetRegistry().GetCount(), 0u);
    // The same address now gets a different answer: with the last user gone the registry entry
    // went too, so the factory says not registered rather than still used.
    EXPECT_EQ(Factory().ReleasePhysicalFile(physical), kStatusPhysicalFileNotRegistered);
}

TEST_F(FactoryTest, UnregisteredFileGoesWithItsAudioFile)
{
    const fs::path path = WriteRaw("alone.raw", MakeSamples(100, 2));
    const FSRef ref = RefOf(path);
    CAudioFile* file = Open(path, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(Factory().IsAudioFileLoaded(&ref));
    EXPECT_EQ(Factory().GetRegistry().GetCount(), 0u);
    // Only the audio file refers to the physical file, since no registry entry exists. The Release
    // below is therefore the last one.
    EXPECT_EQ(file->GetPhysicalFile()->GetNumOfReferences(), 1);
    file->Release(nullptr);
}

TEST_F(FactoryTest, OpeningWithAnOverviewBuildsIt)
{
    const Samples samples = MakeSamples(40000, 2);
    const fs::path path = WriteRaw("overview.raw", samples);
    CAudioFile* file = Open(path, 1, 1);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->HasGraphicOverview());
    EXPECT_EQ(Factory().GetRegisteredTempFiles().GetCount(), 1u);
    COverviewBuffer buffer;
    ASSERT_EQ(buffer.Initialize(2, 1, 0, 40000), 0);
    ASSERT_EQ(file->GetOverviews(&buffer, 1), 0);
    // Starts at the lowest 16-bit value so that the first sample replaces it, even in a signal
    // that is negative throughout. The step of 2 visits indices 0, 2, 4 and so on, the first
    // channel of the interleaved stereo samples.
    std::int16_t maximum = -32768;
    for (std::size_t i = 0; i < samples.size(); i += 2)
        maximum = std::max(maximum, samples[i]);
    // One overview point spans the whole 40000 frames, so its maximum must equal that of the
    // entire first channel.
    EXPECT_EQ(buffer.GetBufferArray()[0][0], maximum);
    file->Release(nullptr);
}

TEST_F(FactoryTest, ClosingTheLastAudioFileDeletesItsOverviewCache)
{
    const fs::path path = WriteRaw("closed.raw", MakeSamples(20000, 2));
    CAudioFile* first = Open(path, 1, 1);
    CAudioFile* second = Open(path, 1, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two audio files with overviews share one cache, just as they share the physical file.
    ASSERT_EQ(Factory().GetRegisteredTempFiles().GetCount(), 1u);
    FSRef cacheRef;
    // The list counts from 1, so its single entry is at index 1. The path is copied now because
    // the entry disappears with the last audio file.
    ASSERT_EQ(Factory().GetRegisteredTempFiles()[1]->GetSpecifier(&cacheRef), 0);
    ASSERT_TRUE(fs::exists(cacheRef.path));

    // A registered file that its caller still holds outlives the sweep.
    CFile* held = nullptr;
    ASSERT_EQ(Factory().GetTempFile(&held, 0, 1, TypeCode("trsh"), TypeCode("trsh")), 0);
    // This reference of the test's own is what keeps the file through the sweep that the last
    // audio file's Release sets off.
    ASSERT_TRUE(held->AddRef(nullptr));
    FSRef heldRef;
    ASSERT_EQ(held->GetSpecifier(&heldRef), 0);

    // While one audio file still shows the sound, its cache stays.
    first->Release(nullptr);
    EXPECT_TRUE(fs::exists(cacheRef.path));
    second->Release(nullptr);
    EXPECT_FALSE(fs::exists(cacheRef.path));
    EXPECT_TRUE(fs::exists(heldRef.path));
    // The one entry left is the held file; the cache has gone from the list as well as from the
    // disk.
    EXPECT_EQ(Factory().GetRegisteredTempFiles().GetCount(), 1u);

    // Given back before the factory is disposed, so that no reference of the test remains when the
    // final clean-up deletes the file.
    held->Release(nullptr);
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    EXPECT_FALSE(fs::exists(heldRef.path));
    ASSERT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
}

TEST_F(FactoryTest, FileErrorsAreShownAndAnswered)
{
    FSRef missing = RefOf(Folder() / "missing.raw");
    // A non-null dummy, never dereferenced: only a call that clears its output on failure can make
    // the null check below pass.
    CAudioFile* file = reinterpret_cast<CAudioFile*>(1);
    const CAudioFilePrms prms = RawPrms(2);
    EXPECT_NE(Factory().GetAudioFileFromFile(&file, &missing, 0, 3, 1, 1, 1, &prms), 0);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(Factory().GetRegistry().GetCount(), 0u);
}

// A file that cannot be opened says why, not that the disk failed: a
// sample format that the program does not decode, a Sound Designer II file
// whose resources were left behind.
TEST_F(FactoryTest, RefusedFilesSayWhy)
{
    // AIFF chunks store their numbers big-endian and RIFF chunks little-endian, hence false here
    // and true for the WAVE builder.
    ChunkBuilder aifc(false);
    aifc.Begin("FORM").ID("AIFC");
    aifc.Begin("FVER").U32(0xA2805140).End();
    // The sample rate is passed with an explicit length of 10 because it contains zero bytes, at
    // which a C string would end.
    aifc.Begin("COMM").U16(1).U32(4).U16(16).Bytes("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10).ID("ulaw").U8(0).U8(0).End();
    // After offset and block size come 4 bytes, which fit the 4 mono frames of COMM at one byte
    // per u-law sample.
    aifc.Begin("SSND").U32(0).U32(0).Zeros(4).End();
    aifc.End();
    ChunkBuilder wave(true);
    wave.Begin("RIFF").ID("WAVE");
    wave.Begin("fmt ").U16(2).U16(1).U32(44100).U32(22050).U16(256).U16(4).End(); // MS ADPCM
    // Exactly one block, as the 256 in the fmt chunk announces, so the sizes agree and the refusal
    // comes from the format.
    wave.Begin("data").Zeros(256).End();
    wave.End();
    const ByteVector soundDesigner(400, 0); // its format lives in the missing "._" companion
    const struct {
        const char* name;
        const ByteVector& bytes;
        const char* why;
    } cases[] = {{"ulaw.aifc", aifc.Result(), "sample format"},
                 {"adpcm.wav", wave.Result(), "sample format"},
                 {"alone.sd2", soundDesigner, "resource fork"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = Folder() / c.name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the factory opens the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        FSRef ref = RefOf(path);
        CAudioFile* file = nullptr;
        // Alerts add up over the cases, so each case is measured against the count before its own
        // call.
        const std::size_t alerts = mAlerts.GetCount();
        // Unlike Open, this passes no parameters, so the format has to come from the file itself.
        EXPECT_NE(Factory().GetAudioFileFromFile(&file, &ref, 0, 3, 1, 1, 0, nullptr), 0);
        EXPECT_EQ(file, nullptr);
        ASSERT_EQ(mAlerts.GetCount(), alerts + 1);
        EXPECT_NE(mAlerts.GetLast().request.message.find(c.why), std::string::npos)
            << mAlerts.GetLast().request.message;
    }
}

TEST_F(FactoryTest, InfoOfAFileLeavesTheRegistryAlone)
{
    // A file whose type names no known format opens with the raw header,
    // which counts whole frames of the default 16-bit stereo.
    const fs::path path = WriteRaw("info.raw", MakeSamples(3000, 2));
    const FSRef ref = RefOf(path);
    CAudioFilePrms prms;
    ASSERT_EQ(Factory().GetAudioFileInfo(&ref, &prms), 0);
    // 3000 frames of two 16-bit samples make 12000 bytes, and 12000 / 4 gives 3000 again.
    EXPECT_EQ(prms.GetNumOfFrames(), 3000u);
    EXPECT_FALSE(Factory().IsAudioFileLoaded(&ref));

    CAudioFile* file = Open(path, 1);
    ASSERT_NE(file, nullptr);
    CAudioFilePrms loaded;
    ASSERT_EQ(Factory().GetAudioFileInfo(&ref, &loaded), 0);
    EXPECT_EQ(loaded.GetNumOfFrames(), 3000u);
    // A registered file with one audio file counts 2, where the unregistered one above counts 1. A
    // reference left behind by the header question would make it 3.
    EXPECT_EQ(file->GetPhysicalFile()->GetNumOfReferences(), 2);
    file->Release(nullptr);
}

TEST_F(FactoryTest, DeleteRefusesALoadedFile)
{
    const fs::path loadedPath = WriteRaw("loaded.raw", MakeSamples(10, 2));
    const fs::path otherPath = WriteRaw("other.raw", MakeSamples(10, 2));
    const FSRef loaded = RefOf(loadedPath);
    const FSRef other = RefOf(otherPath);
    CAudioFile* file = Open(loadedPath, 1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CAudioFileFactory::DeleteFile(&loaded), kStatusFileLoadedCannotDelete);
    EXPECT_TRUE(fs::exists(loadedPath));
    // An ASSERT, because GetLast below needs an alert to return.
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_NE(mAlerts.GetLast().request.message.find("already loaded"), std::string::npos);
    // Same content and same folder as the refused file; being loaded is the only difference that
    // matters.
    EXPECT_EQ(CAudioFileFactory::DeleteFile(&other), 0);
    EXPECT_FALSE(fs::exists(otherPath));
    file->Release(nullptr);
}

TEST_F(FactoryTest, NewFileOnAnExistingOneKeepsItButNotItsContent)
{
    const fs::path path = WriteRaw("reused.bin", MakeSamples(1000, 2));
    CAudioFilePrms prms = RawPrms(2);
    prms.SetFileType(kAudioFileTypeRawData);
    FSRef made;
    ASSERT_EQ(Factory().GetNewAudioFileFSRef(path.string(), &prms, &made, nullptr), 0);
    EXPECT_EQ(made.path, path.string());
    // The 1000 stereo frames took 4000 bytes; the path is kept, without a new name, and the length
    // drops to 0.
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(FactoryTest, NewRecordingIsADirectUnregisteredFile)
{
    CAudioFilePrms prms = RawPrms(2);
    prms.SetFileType(kAudioFileTypeRawData);
    const fs::path path = Folder() / "take.bin";
    const FSRef ref = RefOf(path);
    CAudioFile* file = nullptr;
    ASSERT_EQ(Factory().GetNewRecAudioFile(&file, nullptr, &ref, &prms), 0);
    ASSERT_NE(file, nullptr);
    // Opening an existing file for use gives a CPhEditableFile, as the first test shows; recording
    // gets the direct kind instead.
    EXPECT_NE(dynamic_cast<CPhDirectFile*>(file->GetPhysicalFile()), nullptr);
    EXPECT_EQ(file->GetProperties(), 15);
    EXPECT_FALSE(file->HasGraphicOverview());
    EXPECT_FALSE(Factory().IsAudioFileLoaded(&ref));
    EXPECT_TRUE(fs::exists(path));
    file->Release(nullptr);
}

TEST_F(FactoryTest, ReleaseAllEmptiesTheOverviewFolderOfCacheFilesOnly)
{
    FSRef folderRef;
    // The folder has to be set up before its location can be asked for.
    ASSERT_EQ(CAudioFileFactory::InitializeOvrwFolderFSSpec(nullptr), 0);
    ASSERT_EQ(CAudioFileFactory::GetOvrwFolderFSRef(&folderRef), 0);
    const fs::path folder = folderRef.path;
    {
        std::ofstream cache(folder / "stale cache", std::ios::binary);
        // A list of characters rather than a string literal, so sizeof gives exactly 8 with no
        // terminating zero. The enclosing block closes the stream, which puts the header on disk
        // before the clean-up looks at it.
        const char header[] = {'a', 'f', 'O', 'h', 0, 0, 0, 20};
        cache.write(header, sizeof header);
    }
    std::ofstream(folder / "notes.txt") << "kept";
    CFile* temp = nullptr;
    ASSERT_EQ(Factory().GetOvrwFile(&temp), 0);
    ASSERT_NE(temp, nullptr);
    FSRef tempRef;
    // Noted before the disposal, after which temp must not be used: the test took no reference of
    // its own.
    temp->GetSpecifier(&tempRef);
    EXPECT_TRUE(fs::exists(tempRef.path));

    // Has to be set before the disposal, which then removes both this run's cache file and the one
    // left lying in the folder.
    CAudioFileFactory::SetDelOvrwFilesOnDispose(1);
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    EXPECT_FALSE(fs::exists(tempRef.path));
    EXPECT_FALSE(fs::exists(folder / "stale cache"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    ASSERT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
}
