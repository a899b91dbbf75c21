// The editor's exports of a 16-bit stereo selection against sox: mono,
// left and right, raw data; the question when a selection is not the whole
// file; where the dialogs start; and the files an export must never damage:
// an open document's, one it replaces, and what a failure leaves.
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "CQTUtilities.h"
#include "CXAudioPutArea.h"
#include "CXRawDataArea.h"
#include "DocumentTestSupport.h"
#include "FileDialogArea.h"

namespace {

using namespace doctest;

class EditorExportsTest : public EditorFixtureTest {
protected:
    // sox's rendering of the fixture's selection through the effects.
    SoundData Sox(const std::string& inName, const std::string& inEffects)
    {
        const std::string path = Path(inName);
        const std::string command = "sox '" + mPath + "' -b 16 '" + path + "' trim 20000s 40000s " + inEffects;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadSound(path);
    }
    void ExpectWithinOneLSB(const SoundData& inOurs, const SoundData& inTheirs)
    {
        ASSERT_EQ(inOurs.channels, inTheirs.channels);
        ASSERT_EQ(inOurs.samples.size(), inTheirs.samples.size());
        for (std::size_t i = 0; i < inOurs.samples.size(); ++i)
            ASSERT_LE(std::fabs(inOurs.samples[i] - inTheirs.samples[i]), 1.0f / 32768.0f + 1e-7f) << i;
    }
    void PutFile(const std::string& inPath)
    {
        PutFileAnswer answer;
        answer.chosen = true;
        answer.path = inPath;
        answer.replacing = true;
        mDialogs.QueuePutFile(answer);
    }
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mDir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    CAudioSelection Whole() const
    {
        return CAudioSelection(kChannelBoth, 0, static_cast<std::uint32_t>(mOriginal.frames));
    }
};

TEST_F(EditorExportsTest, MonoLeftRightAndRawEqualSox)
{
    const CAudioSelection selection(kChannelBoth, 20000, 60000);

    mAlerts.QueueAnswer(1); // "Selection"
    PutFile(Path("mono.wav"));
    ASSERT_EQ(mDocument->DoExportStereoToMono(&selection), 0);
    EXPECT_NE(mAlerts.GetLast().request.message.find("export the selection only"), std::string::npos);
    const SoundData mono = ReadSound(Path("mono.wav"));
    EXPECT_EQ(mono.frames, 40000);
    ExpectWithinOneLSB(mono, Sox("sox-mono.wav", "remix 1v0.5,2v0.5"));

    mDialogs.QueueChooseFolder(mDir.string());
    ASSERT_EQ(mDocument->DoExportStereoToLR(&selection), 0);
    ExpectWithinOneLSB(ReadSound(Path("fixture - L.wav")), Sox("sox-l.wav", "remix 1"));
    ExpectWithinOneLSB(ReadSound(Path("fixture - R.wav")), Sox("sox-r.wav", "remix 2"));

    // Raw data: the panel proposes the file's own format; the user may
    // choose another sample size and byte order.
    struct Raw {
        const char* name;
        std::int32_t sampleFormat;
        std::int32_t byteOrder;
        const char* sox;
        std::size_t bytesPerFrame;
    };
    const Raw raws[] = {
        {"data.raw", 0, 0, "-e signed -b 16 -L", 4},
        {"data24.raw", CXAudioPutArea::kSample24, CXRawDataArea::kBigEndian, "-e signed -b 24 -B", 6},
    };
    for (const Raw& r : raws) {
        SCOPED_TRACE(r.name);
        PutFile(Path(r.name));
        mDialogs.QueueAreaScript([&r](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
            EXPECT_EQ(ioHost.saveName, "fixture.raw");
            ioHost.saveName = r.name;
            if (r.sampleFormat != 0)
                ioArea.UserSetsValue(ioHost, CXRawDataArea::kSampleFormatPopup, r.sampleFormat);
            if (r.byteOrder != 0)
                ioArea.UserSetsValue(ioHost, CXRawDataArea::kByteOrderPopup, r.byteOrder);
        });
        ASSERT_EQ(mDocument->DoExportRawData(&selection), 0);
        EXPECT_EQ(mDialogs.GetAsked().back().areaWindow, "Put RawData");
        const std::string soxRaw = Path(std::string("sox-") + r.name);
        const std::string command =
            "sox '" + mPath + "' -t raw " + r.sox + " '" + soxRaw + "' trim 20000s 40000s";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string ours = ReadBytes(Path(r.name));
        EXPECT_EQ(ours.size(), 40000u * r.bytesPerFrame);
        EXPECT_TRUE(ours == ReadBytes(soxRaw)) << "raw data differs from sox's";
    }
}

TEST_F(EditorExportsTest, TheSelectionQuestion)
{
    const CAudioSelection selection(kChannelBoth, 20000, 60000);
    // Cancel: nothing asked further, nothing written.
    mAlerts.QueueAnswer(2);
    EXPECT_EQ(mDocument->DoExportStereoToMono(&selection), -128);
    EXPECT_FALSE(fs::exists(Path("fixture - Mono.wav")));

    // All: the whole file.
    mAlerts.QueueAnswer(3);
    PutFile(Path("all.wav"));
    ASSERT_EQ(mDocument->DoExportStereoToMono(&selection), 0);
    EXPECT_EQ(ReadSound(Path("all.wav")).frames, mOriginal.frames);

    // A selection of the whole file asks nothing.
    mAlerts.ClearRecords();
    const CAudioSelection whole(kChannelBoth, 0, static_cast<std::uint32_t>(mOriginal.frames));
    PutFile(Path("whole.wav"));
    ASSERT_EQ(mDocument->DoExportStereoToMono(&whole), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_FALSE(mDocument->IsModified()) << "an export leaves the document as it was";
}

TEST_F(EditorExportsTest, EveryDialogStartsInTheEditedFilesFolderAndCancelLeavesNothing)
{
    using Kind = ScriptedFileDialogs::Kind;
    struct Case {
        std::int32_t command;
        Kind kind;
    };
    const Case cases[] = {
        {EditorCmd::kExportToFile, Kind::kPutFile},       {EditorCmd::kExportStereoToMono, Kind::kPutFile},
        {EditorCmd::kExportStereoToLR, Kind::kChooseFolder}, {EditorCmd::kExportRawData, Kind::kPutFile},
        {EditorCmd::kExportOtherFormat, Kind::kPutFile},
    };
    // The program runs in another folder than the file's.
    ASSERT_NE(fs::current_path(), mDir);
    CAudioSelection whole = Whole();
    ASSERT_EQ(mDocument->SendSelection(&whole, 0), 0);
    const std::vector<std::string> before = Listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        mDialogs.ClearAsked();
        mAlerts.ClearRecords();
        ASSERT_TRUE(mDocument->ObeyCommand(c.command, nullptr));
        ASSERT_EQ(mDialogs.GetAsked().size(), 1u);
        EXPECT_EQ(mDialogs.GetAsked().back().kind, c.kind);
        EXPECT_EQ(fs::path(mDialogs.GetAsked().back().startFolder), mDir);
        EXPECT_EQ(mAlerts.GetCount(), 0u) << "a cancel is not a failure";
        EXPECT_EQ(Listing(), before);
    }
}

// Two open files of one name in two folders: the second window's title
// carries a number telling them apart, but its save and export dialogs
// propose the file's own name, in its own folder.
TEST_F(EditorExportsTest, TheDialogsOfASecondFileOfTheSameNameProposeItsOwnName)
{
    const fs::path folder = mDir / "other take";
    fs::create_directories(folder);
    const std::string second = (folder / "fixture.wav").string();
    fs::copy_file(mPath, second);
    CAudioFileEditorDoc* document = Open(second);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetDocWindow()->GetDescriptor(), "fixture.wav 2");
    CAudioSelection whole = Whole();
    ASSERT_EQ(document->SendSelection(&whole, 0), 0);

    struct Case {
        std::int32_t command;
        const char* proposed;
    };
    const Case cases[] = {
        {C("svas"), "fixture.wav"},
        {EditorCmd::kSaveACopyAs, "fixture.wav"},
        {EditorCmd::kExportOtherFormat, "fixture.flac"},
        {EditorCmd::kExportRawData, "fixture.raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        mDialogs.ClearAsked();
        ASSERT_TRUE(document->ObeyCommand(c.command, nullptr));
        ASSERT_EQ(mDialogs.GetAsked().size(), 1u);
        EXPECT_EQ(mDialogs.GetAsked().back().defaultName, c.proposed);
        EXPECT_EQ(fs::path(mDialogs.GetAsked().back().startFolder), folder);
    }
}

// An export chosen onto a file that an open document reads is refused with
// the message that says so: the file and the document keep their sound.
TEST_F(EditorExportsTest, AnExportNeverReplacesTheFileOfAnOpenDocument)
{
    const std::string other = Path("other.wav");
    fs::copy_file(mPath, other);
    const std::string left = Path("fixture - L.wav");
    WriteConstantSound(left, 0.25f);
    ASSERT_NE(Open(other), nullptr);
    ASSERT_NE(Open(left), nullptr);
    CAudioSelection whole = Whole();
    ASSERT_EQ(mDocument->SendSelection(&whole, 0), 0);

    struct Case {
        const char* what;
        std::int32_t command;
        std::string target;
    };
    const Case cases[] = {
        {"as it is, onto its own file", EditorCmd::kExportToFile, mPath},
        {"as mono, onto another document's file", EditorCmd::kExportStereoToMono, other},
        {"raw data, onto its own file", EditorCmd::kExportRawData, mPath},
        {"left and right, one of them open", EditorCmd::kExportStereoToLR, left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = ReadBytes(c.target);
        const std::vector<std::string> listing = Listing();
        mAlerts.ClearRecords();
        if (c.command == EditorCmd::kExportStereoToLR) {
            mDialogs.QueueChooseFolder(mDir.string());
        } else {
            PutFile(c.target);
            const std::string name = fs::path(c.target).filename().string();
            if (c.command == EditorCmd::kExportRawData)
                mDialogs.QueueAreaScript(
                    [name](FileDialogArea&, ScriptedFileDialogs::Host& ioHost) { ioHost.saveName = name; });
        }
        ASSERT_TRUE(mDocument->ObeyCommand(c.command, nullptr));
        EXPECT_TRUE(ReadBytes(c.target) == before) << "the open file was written";
        EXPECT_EQ(Listing(), listing) << "nothing beside it either";
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_NE(mAlerts.GetLast().request.message.find("already loaded"), std::string::npos);
    }
    EXPECT_EQ(Saved("after.wav").samples, mOriginal.samples) << "the document still plays its own sound";
}

// A write that fails (a full disk here) is told, by the name of the file the
// user chose (not of the temporary written first), and leaves no new file, no
// half of a pair and no temporary; a file it was to replace keeps its sound.
TEST_F(EditorExportsTest, AFailedExportLeavesNoFileAndTheReplacedOneAsItWas)
{
    const std::string old = WriteConstantSound(Path("old.wav"), 0.25f);
    const std::string oldBytes = ReadBytes(old);
    CAudioSelection whole = Whole();
    ASSERT_EQ(mDocument->SendSelection(&whole, 0), 0);

    struct Case {
        const char* what;
        std::int32_t command;
        std::string target;  // empty: the left and right files in the fixture's folder
        bool full;           // the disk fills at the first write; else the right file cannot be made
        const char* named;   // the file the alert names
    };
    const Case cases[] = {
        {"a new file", EditorCmd::kExportStereoToMono, Path("new.wav"), true, "\u201Cnew.wav\u201D"},
        {"a replaced file", EditorCmd::kExportToFile, old, true, "\u201Cold.wav\u201D"},
        {"raw data", EditorCmd::kExportRawData, Path("fixture.raw"), true, "\u201Cfixture.raw\u201D"},
        {"left and right", EditorCmd::kExportStereoToLR, "", true, "\u201Cfixture - L.wav\u201D"},
        {"left and right, the right one a folder", EditorCmd::kExportStereoToLR, "", false,
         "\u201Cfixture - R.wav\u201D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.full)
            fs::create_directory(Path("fixture - R.wav"));
        const std::vector<std::string> before = Listing();
        mAlerts.ClearRecords();
        if (c.target.empty())
            mDialogs.QueueChooseFolder(mDir.string());
        else
            PutFile(c.target);
        if (c.full)
            FileFaults::FailNextWrite(ENOSPC);
        ASSERT_TRUE(mDocument->ObeyCommand(c.command, nullptr));
        FileFaults::Reset();
        EXPECT_EQ(Listing(), before);
        EXPECT_TRUE(ReadBytes(old) == oldBytes) << "the replaced file lost its sound";
        ASSERT_EQ(mAlerts.GetCount(), 1u) << "the failure is told";
        EXPECT_NE(mAlerts.GetLast().request.message.find(c.named), std::string::npos)
            << mAlerts.GetLast().request.message;
    }
}

// A format whose encoder cannot hold the sound's rate says so, naming the
// file, the format and the rate, and leaves no file.
TEST_F(EditorExportsTest, AnotherFormatThatCannotHoldTheRateSaysWhy)
{
    struct Case {
        const char* target;
        int rate;
        const char* says;
    };
    const Case cases[] = {
        {"high.mp3", 96000, "The MP3 format cannot hold this sound's sample rate (96000 Hz)"},
        {"odd.opus", 11025, "The OPUS format cannot hold this sound's sample rate (11025 Hz)"},
        {"highest.ogg", 384000, "The OGG format cannot hold this sound's sample rate (384000 Hz)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string target(c.target);
        if (!CQTUtilities::IsExportFormatAvailable(target.substr(target.find('.') + 1)))
            continue;
        SoundData data;
        data.channels = 2;
        data.rate = c.rate;
        data.samples.assign(2 * 5000, 0.25f);
        const std::string source = Path(std::to_string(c.rate) + ".wav");
        ASSERT_TRUE(WriteSound(source, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        CAudioFileEditorDoc* document = Open(source);
        ASSERT_NE(document, nullptr);
        const std::vector<std::string> before = Listing();
        mAlerts.ClearRecords();
        PutFile(Path(c.target));
        ASSERT_TRUE(document->ObeyCommand(EditorCmd::kExportOtherFormat, nullptr));
        EXPECT_EQ(Listing(), before);
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        const std::string message = mAlerts.GetLast().request.message;
        EXPECT_EQ(message.rfind("\u201C" + target + "\u201D: " + c.says, 0), 0u) << message;
    }
}

// The left and right files take names the user did not type: one that is
// there already is replaced only when the user agrees.
TEST_F(EditorExportsTest, LeftAndRightAskBeforeReplacingTheirFiles)
{
    const std::string left = WriteConstantSound(Path("fixture - L.wav"), 0.25f);
    const std::string oldBytes = ReadBytes(left);
    CAudioSelection whole = Whole();
    struct Case {
        std::int16_t answer;
        OSStatus status;
        bool replaced;
    };
    const Case cases[] = {{2, -128, false}, {1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        mAlerts.ClearRecords();
        mDialogs.QueueChooseFolder(mDir.string());
        mAlerts.QueueAnswer(c.answer);
        EXPECT_EQ(mDocument->DoExportStereoToLR(&whole), c.status);
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_NE(mAlerts.GetLast().request.message.find("fixture - L.wav"), std::string::npos);
        EXPECT_EQ(fs::exists(Path("fixture - R.wav")), c.replaced);
        if (!c.replaced) {
            EXPECT_TRUE(ReadBytes(left) == oldBytes);
            continue;
        }
        const SoundData written = ReadSound(left);
        ASSERT_EQ(written.channels, 1);
        ASSERT_EQ(written.frames, mOriginal.frames);
        for (sf_count_t f = 0; f < written.frames; ++f)
            ASSERT_EQ(written.samples[static_cast<std::size_t>(f)], mOriginal.samples[static_cast<std::size_t>(2 * f)])
                << f;
    }
}

} // namespace
