// The audio open dialog run by the document manager: the panel's file
// information, pre-listening through the master mix to a Null device, and
// opening a document at once while the dialog stays.
#include <cmath>

#include "../AudioEngine/NullAudioTestSupport.h"
#include "CAudioOutputManager.h"
#include "CXAudioOpenArea.h"
#include "DocumentTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// Adds nothing to DocumentTest but the suite's name. Both tests first queue the user's final
// choice and a script acting on the dialog's extra area, then call AskOpenAudioFiles, which plays
// them back.
class OpenDialogTest : public DocumentTest {};

TEST_F(OpenDialogTest, PanelShowsTheFilePreListensAndOpensNowWhileTheDialogStays)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    const std::string path = MakeFixture("Listen.wav");
    ASSERT_FALSE(path.empty());
    NullAudioSetup audio({StereoNullDevice(512, 44100.0)});
    ASSERT_EQ(audio.Open(), 0);
    // Declared after audio, so it is destroyed first, while the Null device setup it was given
    // still exists.
    CAudioOutputManager output;
    ASSERT_EQ(output.SignToAudioDriverRouter(), 0);
    ASSERT_EQ(output.DoCommand(kIOMgrCmdDriverChanged, audio.Driver()), 0);
    output.SetAudioManager(mManager->GetAudioManager());

    // Both results live outside the script, which fills them by reference; they are checked once
    // AskOpenAudioFiles has returned.
    float loudest = 0.0f;
    std::size_t documentsWhileOpen = 0;
    // With nothing chosen at the end, a document found afterwards can only come from Open Now.
    mDialogs.QueueChooseFiles({}); // the user cancels at the end
    mDialogs.QueueAreaScript([&](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
        ioHost.Select(ioArea, {path});
        EXPECT_EQ(ioArea.FindControl(CXAudioOpenArea::kFormatText)->text, "WAVE Audio File");
        EXPECT_EQ(ioArea.FindControl(CXAudioOpenArea::kSampleRateText)->text, "44100");
        EXPECT_EQ(ioArea.FindControl(CXAudioOpenArea::kLengthText)->text, "00:00:02:000");
        EXPECT_EQ(ioArea.FindControl(CXAudioOpenArea::kChannelsText)->text, "2");
        EXPECT_EQ(ioArea.FindControl(CXAudioOpenArea::kSampleSizeText)->text, "16 Bits - Integers");
        // Whole division drops the remainder: two seconds of 16-bit stereo at 44100 are 352800
        // bytes of samples, 344.5 kBytes, shown as 344.
        EXPECT_EQ(ioArea.FindControl(CXAudioOpenArea::kFileSizeText)->text,
                  std::to_string(fs::file_size(path) / 1024) + " kBytes");

        ioArea.UserClicks(ioHost, CXAudioOpenArea::kPreListenButton);
        // The test drives the device by hand, one cycle at a time, and keeps the peak over all of
        // them, so silent cycles at the start do no harm.
        for (int cycle = 0; cycle < 40; ++cycle) {
            std::vector<float> frames;
            audio.Device().RunCycles(1, nullptr, &frames);
            for (float value : frames)
                loudest = std::max(loudest, std::fabs(value));
        }
        ioArea.UserClicks(ioHost, CXAudioOpenArea::kPreListenButton);

        ioArea.UserClicks(ioHost, CXAudioOpenArea::kOpenNowButton);
        // Counted while the script still runs, which shows that the document opened before the
        // dialog ended.
        documentsWhileOpen = CAudioGeneratorDoc::GetAudioGeneratorDocList().size();
    });
    mManager->AskOpenAudioFiles();
    EXPECT_GT(loudest, 0.1f);
    EXPECT_EQ(documentsWhileOpen, 1u);
    // Must stop the test on failure, as the next line takes the first element.
    ASSERT_EQ(CAudioGeneratorDoc::GetAudioGeneratorDocList().size(), 1u);
    auto* document = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()[0]);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetDescriptor().GetUTF8(), "Listen.wav");
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    output.SetAudioManager(nullptr);
}

// "Open in a new window" cleared: the documents open without their windows,
// whether taken at the end or opened at once while the dialog stays.
TEST_F(OpenDialogTest, TheWindowChoiceDecidesWhetherOpenedDocumentsShow)
{
    SoundData data;
    data.channels = 1;
    data.rate = 44100;
    // 441 samples at 44100 make 10 ms.
    data.samples.assign(441, 0.25f);
    const std::string now = Path("Now.wav");
    const std::string later = Path("Later.wav");
    ASSERT_TRUE(WriteSound(now, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE(WriteSound(later, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked);
        mDialogs.QueueChooseFiles({later});
        mDialogs.QueueAreaScript([&](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
            EXPECT_EQ(ioArea.FindControl(CXAudioOpenArea::kOptionCheckbox)->value, 1);
            ioHost.Select(ioArea, {now, later});
            // Set while both files are selected and followed by two more selections, so the choice
            // has to outlast a change of selection.
            ioArea.UserSetsValue(ioHost, CXAudioOpenArea::kOptionCheckbox, checked ? 1 : 0);
            ioHost.Select(ioArea, {now});
            ioArea.UserClicks(ioHost, CXAudioOpenArea::kOpenNowButton);
            ioHost.Select(ioArea, {later});
        });
        EXPECT_EQ(mManager->AskOpenAudioFiles(), 0);
        // A copy of the list, so deleting documents in the loop below cannot disturb the
        // iteration.
        const auto documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
        ASSERT_EQ(documents.size(), 2u);
        for (CAudioGeneratorDoc* document : documents) {
            EXPECT_EQ(document->IsDocWndVisible(), checked) << document->GetDescriptor().GetUTF8();
            // Clears the way for the next round, which opens the same two files and again expects
            // exactly two documents.
            delete document;
        }
    }
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

} // namespace
