// The PlayList's small dialogs: the set-all-pauses sheet and its frames,
// the quality question that opens on the last quality chosen anywhere, and
// the marker-list sheet's answer.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "../Editor/SheetTestSupport.h"
#include "CPlayList.h"
#include "CXPLMarkerListToTracksDLG.h"
#include "CXPLResamplingQIDDLG.h"
#include "CXPLSetAllPauseToDLG.h"

namespace {

using Pause = CPlayList::PlayListSetAllPauseMsg;

// Opens small PlayList dialogs, works their controls directly and checks what comes back. The two
// sheets return from ExecuteDialog at once and hand out a pointer to themselves; a later
// ProcessCommand with OK sends the answer to the owner as a command, while Cancel sends none. The
// quality question instead waits inside ExecuteDialog, so a modal runner has to answer it from a
// callback, and the answer returns through the caller's variable. That question also shares its
// last choice with the editor through CXSheetChoices.
class DialogSmallTest : public sheets::SheetTest {};

TEST_F(DialogSmallTest, SetAllPausesOpensOnTheGivenChoices)
{
    auto& owner = Owner(sizeof(Pause));
    // A missing parent and a sample rate of zero are told apart by their status codes, and neither
    // call asks for a sheet pointer.
    EXPECT_EQ(CXPLSetAllPauseToDLG::ExecuteDialog(nullptr, &owner, 44100.0f, 2000, 0, 1), kErrNilPointer);
    EXPECT_EQ(CXPLSetAllPauseToDLG::ExecuteDialog(&mParent, &owner, 0.0f, 2000, 0, 1), kStatusAssertion);
    CXPLSetAllPauseToDLG* sheet = nullptr;
    ASSERT_EQ(CXPLSetAllPauseToDLG::ExecuteDialog(&mParent, &owner, 44100.0f, 2000, 0, 1, &sheet), 0);
    EXPECT_EQ(sheet->GetPauseField()->GetValue(), 2000);
    EXPECT_EQ(sheet->GetPauseField()->GetDescriptor(), "00:00:02:000");
    // The last two arguments, 0 and 1, differ, so a sheet that mixed up the two boxes would fail
    // here.
    EXPECT_EQ(sheet->GetFirstTrackBox()->GetValue(), 0);
    EXPECT_EQ(sheet->GetShiftBox()->GetValue(), 1);
    sheet->ProcessCommand(kCmdDialogCancel);
    EXPECT_TRUE(owner.told_.empty()) << "Cancel sends nothing";
}

TEST_F(DialogSmallTest, SetAllPausesSendsThePauseInFrames)
{
    struct Case {
        float rate;
        std::int32_t ms;
        std::uint32_t frames;
    };
    // Frames are milliseconds times rate divided by 1000: 2500 ms at 48000 gives 120000. One
    // millisecond at 44100 is 44.1 frames and is sent as 44, without the fraction. A pause of zero
    // is a valid answer and is sent too.
    const Case cases[] = {{44100.0f, 1000, 44100}, {48000.0f, 2500, 120000}, {44100.0f, 0, 0}, {44100.0f, 1, 44}};
    for (const Case& c : cases) {
        auto& owner = Owner(sizeof(Pause));
        CXPLSetAllPauseToDLG* sheet = nullptr;
        ASSERT_EQ(CXPLSetAllPauseToDLG::ExecuteDialog(&mParent, &owner, c.rate, 2000, 0, 1, &sheet), 0);
        sheet->GetPauseField()->SetValue(c.ms);
        // Both boxes are set to the opposite of what the sheet opened with, so the values sent
        // must come from the controls and not from the opening arguments.
        sheet->GetFirstTrackBox()->SetValue(1);
        sheet->GetShiftBox()->SetValue(0);
        sheet->ProcessCommand(kCmdDialogOK);
        ASSERT_EQ(owner.told_.size(), 1u) << c.ms;
        EXPECT_EQ(owner.told_[0].command, 17070);
        const Pause sent = owner.Last<Pause>();
        EXPECT_EQ(sent.pause, c.frames) << c.ms << " ms at " << c.rate;
        EXPECT_EQ(sent.includeFirst, 1);
        EXPECT_EQ(sent.byMovingRegions, 0);
        Flush();
    }
}

TEST_F(DialogSmallTest, APauseLongerThanAFrameCountHoldsIsRefused)
{
    auto& owner = Owner(sizeof(Pause));
    CXPLSetAllPauseToDLG* sheet = nullptr;
    // The pause asked for is the largest signed 32-bit number of milliseconds. Even the 24 hours
    // the field can hold, 86,400,000 ms, make 3,810,240,000 frames at 44.1 per millisecond, well
    // above 2,147,483,647.
    ASSERT_EQ(CXPLSetAllPauseToDLG::ExecuteDialog(&mParent, &owner, 44100.0f, 2147483647u, 0, 1, &sheet), 0);
    // The field holds hours up to 24: still more frames than a pause holds.
    EXPECT_GT(static_cast<double>(sheet->GetPauseField()->GetValue()) * 44.1, 2147483647.0);
    // A refused OK raises one alert and sends nothing. The sheet has to stay open, since Cancel is
    // sent to the same pointer afterwards.
    sheet->ProcessCommand(kCmdDialogOK);
    EXPECT_TRUE(owner.told_.empty());
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    sheet->ProcessCommand(kCmdDialogCancel);
    EXPECT_TRUE(owner.told_.empty());
}

TEST_F(DialogSmallTest, QualityQuestionOpensOnTheLastQualityAndRemembersTheAnswer)
{
    sheets::ActingModalRunner runner;
    std::int32_t shown = 0;
    std::int32_t answer = 0;
    // ExecuteDialog does not return until the dialog is answered, so the shown value is read and
    // the buttons are pressed in here. An answer of 0 stands for Cancel; any other value is chosen
    // in the menu and confirmed with OK.
    runner.mAct = [&](CXDialogWindow& inWindow) {
        auto* dialog = dynamic_cast<CXPLResamplingQIDDLG*>(&inWindow);
        // A failed ASSERT leaves only this lambda, not the whole test.
        ASSERT_NE(dialog, nullptr);
        shown = dialog->GetQualityMenu()->GetValue();
        if (answer != 0) {
            dialog->GetQualityMenu()->SetValue(answer);
            dialog->ProcessCommand(kCmdDialogOK);
        } else {
            dialog->ProcessCommand(kCmdDialogCancel);
        }
    };
    // The caller's quality is not shown; the last one chosen is (3 at start,
    // then what the editor's resampling sheet chose).
    std::int32_t quality = 5;
    answer = 2;
    // The result is 1 for OK, and the chosen quality overwrites the caller's 5. The caller's
    // value, the shown one and the answer all differ, so none can pass for another.
    EXPECT_EQ(CXPLResamplingQIDDLG::ExecuteDialog(&quality), 1);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(quality, 2);
    // Written directly in place of running the editor's sheet. The value differs from the 2 just
    // chosen, which proves that the question reads the shared choice anew each time it opens.
    CXSheetChoices::Get().lastResampleQuality = 4; // the resampling sheet's choice
    answer = 0;
    quality = 1;
    // Cancel gives 0 and leaves both the caller's variable and the shared choice as they were.
    EXPECT_EQ(CXPLResamplingQIDDLG::ExecuteDialog(&quality), 0);
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(quality, 1) << "Cancel answers nothing";
    EXPECT_EQ(CXSheetChoices::Get().lastResampleQuality, 4);
    EXPECT_EQ(CXPLResamplingQIDDLG::ExecuteDialog(nullptr), 0);
}

// Reads the marker-list answer while it exists (it holds a string).
struct AnswerReader : CCommandHandler {
    struct Told {
        std::int32_t command;
        std::uint8_t addFirst;
        std::string name;
    };
    // Casts ioParam without looking at the command, so this handler fits only a sheet that sends a
    // MarkerListToTracksAnswer. The name is copied into a std::string here, because the answer
    // need not outlive the call.
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        const auto* answer = static_cast<const MarkerListToTracksAnswer*>(ioParam);
        told.push_back({inCommand, answer->addFirst, answer->name.GetUTF8()});
        return true;
    }
    std::vector<Told> told;
};

TEST_F(DialogSmallTest, MarkerListSheetAnswersTheBoxAndTheName)
{
    struct Case {
        std::int32_t command;
        std::int32_t box;
        const char* name;
        bool answered;
    };
    // The first and last cases enter the same values and differ only in the button, so the button
    // alone decides whether an answer is sent. The second keeps the name the sheet opened with,
    // which must be sent although it was not changed.
    const Case cases[] = {{kCmdDialogOK, 1, "Intro", true}, {kCmdDialogOK, 0, "The Beginning", true},
                          {kCmdDialogCancel, 1, "Intro", false}};
    EXPECT_EQ(CXPLMarkerListToTracksDLG::ExecuteDialog(nullptr, &mOwner), kErrNilPointer);
    for (const Case& c : cases) {
        AnswerReader reader;
        CXPLMarkerListToTracksDLG* sheet = nullptr;
        ASSERT_EQ(CXPLMarkerListToTracksDLG::ExecuteDialog(&mParent, &reader, &sheet), 0);
        EXPECT_EQ(sheet->GetBeginningBox()->GetValue(), 1);
        ASSERT_NE(sheet->GetNameField(), nullptr);
        EXPECT_EQ(sheet->GetNameField()->text().toStdString(), "The Beginning");
        sheet->GetBeginningBox()->SetValue(c.box);
        sheet->GetNameField()->setText(c.name);
        sheet->ProcessCommand(c.command);
        // Runs while the reader, a local of this round whose address the sheet was given, still
        // exists.
        Flush();
        // Has to be an ASSERT: told[0] below must not be read from an empty vector.
        ASSERT_EQ(reader.told.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            EXPECT_EQ(reader.told[0].command, 17140);
            EXPECT_EQ(reader.told[0].addFirst, c.box);
            EXPECT_EQ(reader.told[0].name, c.name);
        }
    }
}

} // namespace
