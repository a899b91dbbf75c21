// The file factory's knowledge of types, extensions, folders and names:
// extension tables, types of files on disk, defaults of new files, the
// program's folders under VELMORA_HOME, temporary and recording names, and
// the low-space question.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CTempFileNames.h"
#include "AlertPresenter.h"
#include "AppleDouble.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CXFileUtilities.h"
#include "ScriptedAlertPresenter.h"
#include "StatusCodes.h"

namespace fs = std::filesystem;

namespace {

// VELMORA_HOME must be set before these tests run, since a path cannot be made from the null
// pointer that getenv returns for a missing variable.
fs::path Home()
{
    return fs::path(std::getenv("VELMORA_HOME"));
}

// A folder of the test's own under VELMORA_HOME, emptied first.
fs::path Scratch(const std::string& inName)
{
    // Emptying the folder first keeps files of an earlier run from changing a result, such as the
    // next free recording number. Each test passes its own name, so tests do not clear each
    // other's files.
    const fs::path folder = Home() / "factory-tests" / inName;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void WriteFile(const fs::path& inPath, const std::string& inBytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // when the function returns. Binary mode and std::string keep zero bytes intact.
    std::ofstream(inPath, std::ios::binary) << inBytes;
}

FSSpec SpecOf(const fs::path& inFolder)
{
    // A spec is the parent's path and the last name apart. The folder itself need not exist, which
    // the tests use to ask for folders that are still to be made.
    FSSpec spec;
    spec.parent = inFolder.parent_path().string();
    spec.name = inFolder.filename().string();
    return spec;
}

// Restores the module settings a test changes.
class FactoryNamesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // These settings are static and outlive a test. The folder settings are not reset here, so
        // a test that needs the default folders calls InitializeFolderFSSpecFromApp itself.
        CAudioFileFactory::SetNewRecSettingsSources(nullptr, nullptr);
        CAudioFileFactory::SetOutSampleRateSource(nullptr);
        CAudioFileFactory::SetWAVEFileExtension(reinterpret_cast<ConstStringPtr>("\x04.wav"));
    }

    // Declared before the installer, which takes a reference to it, and therefore destroyed after
    // it.
    ScriptedAlertPresenter mAlerts;
    AlertPresenter::Installer mInstaller{mAlerts};
};

// The sources are plain functions without arguments, so the values they answer with have to be
// globals. They keep their last value between tests; a test that installs a source sets its value
// first.
std::int16_t gFormatID = 1;
std::int16_t gResolutionID = 2;
std::int16_t FormatID()
{
    return gFormatID;
}
std::int16_t ResolutionID()
{
    return gResolutionID;
}
// Differs from the 44100 used without a source, so a result shows which of the two was asked.
float DriverRate()
{
    return 96000.0f;
}

} // namespace

TEST_F(FactoryNamesTest, ExtensionTableIsCaseSensitiveAndOrdered)
{
    struct Case {
        const char* name;
        bool known;
        OSType type;
        bool native;
    };
    // Particular spellings are listed, not any mix of case: "Aiff" is known but "AIFF" is not,
    // "MP3" is but "mP3" is not. Only the end of the name counts, and it needs its dot. MP3 is a
    // known type without being native.
    const Case cases[] = {
        {"a.aif", true, kAudioFileTypeAIFF, true},   {"a.Aiff", true, kAudioFileTypeAIFF, true},
        {"a.AIFF", false, 0, false},                 {"a.WAVE", false, 0, false},
        {"a.Wave", true, kAudioFileTypeWAVE, true},  {"a.WAV", true, kAudioFileTypeWAVE, true},
        {"a.sd2f", true, kAudioFileTypeSDII, true},  {"a.SD2", true, kAudioFileTypeSDII, true},
        {"a.mp3", true, kAudioFileTypeMP3, false},   {"a.MP3", true, kAudioFileTypeMP3, false},
        {"a.mP3", false, 0, false},                  {"aif", false, 0, false},
        {"take.aif.txt", false, 0, false},
    };
    for (const Case& c : cases) {
        const CXString name(c.name);
        OSType type = 0;
        EXPECT_EQ(CAudioFileFactory::ExtensionToOSType(&name, &type), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(type, c.type) << c.name;
        }
        EXPECT_EQ(CAudioFileFactory::IsAudioFileNameExtSupported(&name), c.native) << c.name;
        EXPECT_EQ(CAudioFileFactory::HasExtension(&name, nullptr), c.known) << c.name;
    }
    OSType type = 0;
    EXPECT_FALSE(CAudioFileFactory::ExtensionToOSType(nullptr, &type));
}

TEST_F(FactoryNamesTest, NameEditsAroundTheKnownExtension)
{
    struct Case {
        const char* name;
        OSType type;
        const char* named;
        const char* extension;
    };
    // An extension that already fits the type stays as it is spelled, and another known one is
    // replaced. Unknown type removes a known extension and adds none. ".txt" is not in the table,
    // so it counts as part of the name and the new extension goes behind it.
    const Case addType[] = {
        {"Take.WAV", kAudioFileTypeWAVE, "Take.WAV", ".WAV"},  {"Take.wav", kAudioFileTypeAIFF, "Take.aif", ".aif"},
        {"Take", kAudioFileTypeSDII, "Take.sd2", ".sd2"},      {"Take.aiff", kAudioFileTypeUnknown, "Take", ""},
        {"Take.txt", kAudioFileTypeWAVE, "Take.txt.wav", ".wav"},
    };
    for (const Case& c : addType) {
        // The stale text shows that the output is written in each case, also when the extension is
        // empty.
        CXString name(c.name), extension("stale");
        ASSERT_EQ(CAudioFileFactory::AddExtension(&name, c.type, &extension), 0);
        EXPECT_EQ(name, c.named) << c.name;
        EXPECT_EQ(extension, c.extension) << c.name;
    }

    CXString name("Mix.aif");
    const CXString suffix(" (edit)");
    // The suffix goes in front of a known extension, so the file keeps its type; without one it
    // simply goes to the end.
    CAudioFileFactory::AppendToFileName(&name, &suffix);
    EXPECT_EQ(name, "Mix (edit).aif");
    CXString plain("Mix");
    CAudioFileFactory::AppendToFileName(&plain, &suffix);
    EXPECT_EQ(plain, "Mix (edit)");

    CXString replaced("Mix.wav");
    const CXString text(".bak");
    // This overload takes any text as the new extension. The known ".wav" is removed first, but
    // ".bak" is not in the table, so RemoveExtension then finds nothing to remove.
    CAudioFileFactory::AddExtension(&replaced, &text);
    EXPECT_EQ(replaced, "Mix.bak");
    EXPECT_FALSE(CAudioFileFactory::RemoveExtension(&replaced));

    // Pascal strings: the byte 5 is the length of ".wave". The setting changes what is added for
    // WAVE files from here on, until TearDown puts ".wav" back.
    CAudioFileFactory::SetWAVEFileExtension(reinterpret_cast<ConstStringPtr>("\x05.wave"));
    CXString configured("Take");
    CAudioFileFactory::AddExtension(&configured, kAudioFileTypeWAVE, nullptr);
    EXPECT_EQ(configured, "Take.wave");
}

TEST_F(FactoryNamesTest, FormatAndBitDepthIDs)
{
    EXPECT_EQ(CAudioFileFactory::AudioFileFormatID2Type(1), kAudioFileTypeAIFF);
    EXPECT_EQ(CAudioFileFactory::AudioFileFormatID2Type(2), kAudioFileTypeWAVE);
    EXPECT_EQ(CAudioFileFactory::AudioFileFormatID2Type(3), kAudioFileTypeSDII);
    EXPECT_EQ(CAudioFileFactory::AudioFileFormatID2Type(4), kAudioFileTypeUnknown);

    struct Case {
        std::int16_t id;
        OSStatus status;
        std::uint32_t bits;
        std::uint8_t floats;
    };
    // IDs 4 and 5 both mean 32 bits, and the float flag alone tells them apart. IDs outside 1 to 5
    // are refused and leave both outputs as they were, which the odd starting values 99 and 9 make
    // visible.
    for (const Case c : {Case{1, 0, 8, 0}, Case{3, 0, 24, 0}, Case{4, 0, 32, 0}, Case{5, 0, 32, 1},
                         Case{0, kStatusBadArgument, 99, 9}, Case{6, kStatusBadArgument, 99, 9}}) {
        std::uint32_t bits = 99;
        std::uint8_t floats = 9;
        EXPECT_EQ(CAudioFileFactory::AudioFileBitSampleID2BitSample(c.id, &bits, &floats), c.status) << c.id;
        EXPECT_EQ(bits, c.bits) << c.id;
        EXPECT_EQ(floats, c.floats) << c.id;
    }
}

TEST_F(FactoryNamesTest, NewFileDefaultsFollowTheRecorderAndTheDriver)
{
    CAudioFilePrms prms;
    CXString name;
    EXPECT_EQ(CAudioFileFactory::GetNewAudioFileDefaults(nullptr, &name), ToShortStatus(kErrNilPointer));
    // With no sources installed the built-in defaults apply, and the name gets the extension of
    // the type.
    ASSERT_EQ(CAudioFileFactory::GetNewAudioFileDefaults(&prms, &name), 0);
    EXPECT_EQ(prms.GetAudioFileType(), kAudioFileTypeAIFF);
    EXPECT_EQ(prms.GetByteOrder(), kByteOrderBigEndian);
    EXPECT_EQ(prms.GetBitPerSample(), 16);
    EXPECT_EQ(prms.GetSamplingFreq(), 44100.0f);
    EXPECT_EQ(prms.GetNumOfChannels(), 2);
    EXPECT_EQ(name, "Untitled.aif");

    gFormatID = 2;
    gResolutionID = 5;
    // Format 2 is WAVE, which also turns the byte order to little-endian; depth 5 is 32-bit
    // floats. The sample rate comes from its own source and is independent of these two.
    CAudioFileFactory::SetNewRecSettingsSources(&FormatID, &ResolutionID);
    CAudioFileFactory::SetOutSampleRateSource(&DriverRate);
    CAudioFilePrms wave;
    ASSERT_EQ(CAudioFileFactory::GetNewAudioFileDefaults(&wave, &name), 0);
    EXPECT_EQ(wave.GetAudioFileType(), kAudioFileTypeWAVE);
    EXPECT_EQ(wave.GetByteOrder(), kByteOrderLittleEndian);
    EXPECT_EQ(wave.GetBitPerSample(), 32);
    EXPECT_EQ(wave.GetAre32BitsFloats(), 1);
    EXPECT_EQ(wave.GetSamplingFreq(), 96000.0f);
    EXPECT_EQ(name, "Untitled.wav");

    // An unknown format keeps type and byte order; an unknown depth keeps 16 bits.
    gFormatID = 9;
    gResolutionID = 9;
    CAudioFilePrms other;
    // Little-endian is set beforehand because AIFF, the default format, would give big-endian.
    // Finding it unchanged proves that an unknown format does not touch the byte order.
    other.SetByteOrder(kByteOrderLittleEndian);
    ASSERT_EQ(CAudioFileFactory::GetNewAudioFileDefaults(&other, &name), 0);
    EXPECT_EQ(other.GetAudioFileType(), CAudioFilePrms::kUnknownFileType);
    EXPECT_EQ(other.GetByteOrder(), kByteOrderLittleEndian);
    EXPECT_EQ(other.GetBitPerSample(), 16);
    EXPECT_EQ(name, "Untitled");
}

TEST_F(FactoryNamesTest, TypeOfAFileComesFromItsContentThenItsName)
{
    const fs::path folder = Scratch("types");
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
        OSType type;
        bool supported;
    };
    // The explicit length 12 keeps the zero bytes of the size field. Without it the string would
    // end after "RIFF" and the form type at byte 8 would be missing.
    const std::string wave = std::string("RIFF\0\0\0\0WAVE", 12);
    const std::string aifc = std::string("FORM\0\0\0\0AIFC", 12);
    const Case cases[] = {
        {"content.aif", wave, true, kAudioFileTypeWAVE, true},  // the content wins over the name
        {"compressed.bin", aifc, true, kAudioFileTypeAIFF, true}, // AIFC files use the AIFF header
        {"named.Wav", "plain", true, kAudioFileTypeWAVE, true},
        {"song.mp3", "ID3", true, kAudioFileTypeMP3, false},
        {"notes.txt", "text", false, 0, false},
    };
    for (const Case& c : cases) {
        WriteFile(folder / c.name, c.bytes);
        const FSRef file{(folder / c.name).string()};
        OSType type = 0;
        EXPECT_EQ(CAudioFileFactory::GetAudioFileType(&file, &type), c.found) << c.name;
        if (c.found) {
            // The type is compared only where one was found, as the table gives a plain 0 for the
            // other cases.
            EXPECT_EQ(type, c.type) << c.name;
        }
        EXPECT_EQ(CAudioFileFactory::IsAudioFileFormatSupported(&file), c.supported) << c.name;
    }
    const FSRef mp3{(folder / "song.mp3").string()};
    // MP3 is not supported as a native format, but import accepts it. The two questions must not
    // be mixed up.
    EXPECT_TRUE(CAudioFileFactory::IsAudioFileFormatSupportedByImport(&mp3));

    const FSRef missing{(folder / "missing.aif").string()};
    OSType type = 0;
    // The name ends in a known extension, but the name counts only for a file that exists. The
    // output is set to unknown even though the call fails.
    EXPECT_FALSE(CAudioFileFactory::GetAudioFileType(&missing, &type));
    EXPECT_EQ(type, kAudioFileTypeUnknown);
}

TEST_F(FactoryNamesTest, FinderTypeOfTheCompanionNamesAFileWithoutHeader)
{
    const fs::path folder = Scratch("finder");
    // 64 zero bytes match no header, and the name has no extension. The type in the companion file
    // is then the one remaining hint.
    WriteFile(folder / "Take 1", std::string(64, '\0'));
    FileInfo info;
    info.fileType = kAudioFileTypeSDII;
    ASSERT_EQ(AppleDouble::CreateWithResourceFork((folder / "Take 1").string(), info), 0);
    const FSRef file{(folder / "Take 1").string()};
    OSType type = 0;
    EXPECT_TRUE(CAudioFileFactory::GetAudioFileType(&file, &type));
    EXPECT_EQ(type, kAudioFileTypeSDII);
}

TEST_F(FactoryNamesTest, FoldersAreMadeInTheirDefaultPlaces)
{
    // Puts the folder settings at their defaults, whatever folders an earlier test had chosen.
    ASSERT_EQ(CAudioFileFactory::InitializeFolderFSSpecFromApp(), 0);
    FSRef temp, overview, recordings, support, batch;
    ASSERT_EQ(CAudioFileFactory::GetTempFolderFSRef(&temp), 0);
    CAudioFileFactory::GetOvrwFolderFSRef(&overview);
    CAudioFileFactory::GetRecFolderFSRef(&recordings);
    CAudioFileFactory::GetSuppFolderFSRef(&support);
    CAudioFileFactory::GetBatchProcFolderFSRef(&batch);
    EXPECT_EQ(fs::path(temp.path), Home() / "data" / "Velmora" / "Temporary Files");
    EXPECT_EQ(fs::path(overview.path), Home() / "data" / "Velmora" / "Overview Files");
    EXPECT_EQ(fs::path(support.path), Home() / "data" / "Velmora" / "Support Files");
    EXPECT_EQ(fs::path(recordings.path).filename(), "New Audio Files");
    // Only the start of the path is checked, so a folder may lie between the music folder and "New
    // Audio Files".
    EXPECT_TRUE(recordings.path.starts_with((Home() / "music").string()));
    // Batch processing has no default folder of its own and uses the one for recordings. The loop
    // below therefore leaves it out.
    EXPECT_EQ(batch, recordings);
    for (const FSRef* folder : {&temp, &overview, &recordings, &support})
        EXPECT_TRUE(fs::is_directory(folder->path)) << folder->path;
    EXPECT_NE(CAudioFileFactory::GetTempFoldervRefNum(), 0);
    EXPECT_EQ(CAudioFileFactory::GetTempFolderFSRef(nullptr), kStatusBadArgument);
    EXPECT_EQ(CAudioFileFactory::VerifyRdWrPrivilegesAccessToFolders(), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

TEST_F(FactoryNamesTest, FolderSettersTakeNewFoldersAndRefuseImpossibleOnes)
{
    const fs::path folder = Scratch("setters");
    const fs::path chosen = folder / "Chosen Temp";
    // The folder does not exist yet, but its parent does, so the setter can make it.
    ASSERT_EQ(CAudioFileFactory::SetTempFolderFSSpec(SpecOf(chosen)), 0);
    FSRef temp;
    CAudioFileFactory::GetTempFolderFSRef(&temp);
    EXPECT_EQ(temp.path, chosen.string());
    EXPECT_TRUE(fs::is_directory(chosen)) << "a missing folder is made";

    // A regular file where the folder's parent should be: it cannot be made.
    WriteFile(folder / "blocker", "x");
    // A path cannot lead through a regular file, so making the folder fails. The user is told by
    // one alert, and the caller gets the status.
    EXPECT_EQ(CAudioFileFactory::SetTempFolderFSSpec(SpecOf(folder / "blocker" / "Temp")), kStatusFolderMissing);
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(mAlerts.GetLast().request.message,
              "Error: It is impossible to assign this folder for Temp files. Please check if it exists on disk.");
    CAudioFileFactory::GetTempFolderFSRef(&temp);
    EXPECT_EQ(temp.path, chosen.string()) << "a refused folder leaves the setting";

    const FSRef missing{(folder / "nowhere").string()};
    // Unlike the setter for temporary files, this one does not make a missing folder but refuses
    // it.
    EXPECT_EQ(CAudioFileFactory::SetBatchProcFolderFSRef(&missing), kStatusFolderMissing);
    EXPECT_EQ(CAudioFileFactory::SetBatchProcFolderFSRef(nullptr), kStatusBadArgument);
    const FSRef batch{folder.string()};
    EXPECT_EQ(CAudioFileFactory::SetBatchProcFolderFSRef(&batch), 0);
    FSRef stored;
    CAudioFileFactory::GetBatchProcFolderFSRef(&stored);
    EXPECT_EQ(stored, batch);
}

TEST_F(FactoryNamesTest, RecordingNamesCountOnPastExistingFiles)
{
    const fs::path folder = Scratch("recordings");
    ASSERT_EQ(CAudioFileFactory::SetRecFolderFSSpec(SpecOf(folder)), 0);
    CAudioFileFactory factory;
    EXPECT_EQ(fs::path(factory.GetNewRecCFURL(nullptr)), folder / "New Recording - 001.aif");
    WriteFile(folder / "New Recording - 001.aif", "");
    WriteFile(folder / "New Recording - 002.aif", "");
    // Numbers 001 and 002 are taken on disk, so 003 is the first free one.
    EXPECT_EQ(fs::path(factory.GetNewRecCFURL(nullptr)), folder / "New Recording - 003.aif");

    gFormatID = 2;
    CAudioFileFactory::SetNewRecSettingsSources(&FormatID, nullptr);
    const CXString name("Vocals/Take");
    // The slash would make "Vocals" a folder, so it is replaced by a hyphen. Format 2 gives
    // ".wav", and counting starts at 001 again because no file with this name exists.
    EXPECT_EQ(fs::path(factory.GetNewRecCFURL(&name)), folder / "Vocals-Take - 001.wav");
}

TEST_F(FactoryNamesTest, TemporaryNamesAreNamesOfThisRunInTheTemporaryFolder)
{
    const fs::path folder = Scratch("temporary");
    ASSERT_EQ(CAudioFileFactory::SetTempFolderFSSpec(SpecOf(folder)), 0);
    CAudioFileFactory factory;
    const fs::path first(factory.GetTempFileCFURL(0));
    EXPECT_EQ(first.parent_path(), folder);
    // The factory hands out a name and does not create the file; that is left to the caller.
    EXPECT_FALSE(fs::exists(first));
    // rfind with position 0 can match only at the very start, so this checks that the name begins
    // with the tag of this run and a hyphen.
    EXPECT_EQ(first.filename().string().rfind(CTempFileNames::GetRunTag() + "-", 0), 0u) << first;
    EXPECT_FALSE(factory.GetTempFileCFURL(-1).empty());
}

TEST_F(FactoryNamesTest, LowSpaceComparesTheWholeFreeByteCount)
{
    ASSERT_EQ(CAudioFileFactory::InitializeFolderFSSpecFromApp(), 0);
    // The last argument is the minimum in bytes. No free count is below 0, so no warning can come;
    // in the next call the first three arguments are off, and even the largest minimum raises
    // none.
    EXPECT_EQ(CAudioFileFactory::DoWarningLowHDSpace(1, 1, 1, 0), 0);
    EXPECT_EQ(CAudioFileFactory::DoWarningLowHDSpace(0, 0, 0, 0xFFFFFFFFu), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);

    std::uint64_t freeBytes = 0;
    ASSERT_EQ(CXFileUtilities::GetDiskSpace(CAudioFileFactory::GetTempFoldervRefNum(), &freeBytes, nullptr), 0);
    // The check needs a free count that does not fit in 32 bits. The extra 1 GB leaves room for
    // other programs that write to the volume in the meantime.
    if (freeBytes <= 0xFFFFFFFFu + (std::uint64_t{1} << 30))
        GTEST_SKIP() << "the volume has too little free space for this check";
    // A minimum just above the free count's low 32 bits: low only for a
    // comparison that dropped the upper bits.
    const auto minimum = static_cast<std::uint32_t>(std::min<std::uint64_t>((freeBytes & 0xFFFFFFFFu) + 1, 0xFFFFFFFFu));
    // Example: with 0x280000005 bytes free, the low half is 0x80000005 and the minimum 0x80000006.
    // The full count is far above it, while the low half alone would be below. The cap at
    // 0xFFFFFFFF keeps the added 1 from wrapping the minimum to 0.
    EXPECT_EQ(CAudioFileFactory::DoWarningLowHDSpace(0, 1, 0, minimum), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}
