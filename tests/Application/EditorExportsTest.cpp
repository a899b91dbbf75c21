// The editor's exports of a 16-bit stereo selection against sox: mono,
// left and right, raw data; and the question when a selection is not the
// whole file.
#include <cmath>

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

} // namespace
