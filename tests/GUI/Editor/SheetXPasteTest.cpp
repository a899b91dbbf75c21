// The cross-fade paste sheet: it refuses a request without its record,
// effect or selection, shows the panel bound to the prepared effect, hands
// the request back once on OK, sends nothing on Cancel, and lets go of the
// references it took.

#include <gtest/gtest.h>

#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CEfxXPaste.h"
#include "CX_XPasteDLG.h"
#include "CXEfxXPasteGUI.h"
#include "SheetTestSupport.h"

namespace {

// Runs CX_XPasteDLG with a real effect and parameter object and a recording owner, and judges it
// by the commands the owner gets, its command lock and the reference counts. SetUp builds one
// complete request; the tests take parts out of it or answer the sheet with Cancel and OK. Closed
// sheets go only at the next deferred delete, so the final counts are read after Flush.
class SheetXPasteTest : public sheets::SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        CAudioSelection range(2, 1000, 5000);
        ASSERT_EQ(mEffect->Initialize(44100, &range, 4000, 20000), 0);
        mPrms->mEffect = mEffect;
        mPrms->mSelection = new CAudioSelection(2, 1000, 1000);
        mPrms->AddRef(nullptr); // the request holds one
        mRequest.prms = mPrms;
        mRequest.title = "Insert with XFade";
        mRequest.effectID = 29;
    }
    void TearDown() override
    {
        // Destroys sheets still waiting for deletion while the request, its parameters and the
        // effect still exist.
        SheetTest::TearDown();
        mRequest = CX_XPasteDLG::Request{};
        mPrms->mSelection->Release(nullptr);
        mPrms->mSelection = nullptr;
        mPrms->mEffect = nullptr;
        mPrms->Release(nullptr);
        mEffect->Release(nullptr);
    }
    CEfxXPaste* mEffect = new CEfxXPaste();
    CEPrmsMultiAudioFileEffx* mPrms = new CEPrmsMultiAudioFileEffx();
    CX_XPasteDLG::Request mRequest;
};

TEST_F(SheetXPasteTest, ARequestWithoutItsPartsShowsNoSheet)
{
    auto& owner = Owner(0);
    EXPECT_EQ(CX_XPasteDLG::ExecuteDialog(&mParent, &owner, nullptr), kErrNilPointer);
    EXPECT_EQ(CX_XPasteDLG::ExecuteDialog(nullptr, &owner, &mRequest), kErrNilPointer);
    // Each part is put back before the next is taken out, so each refusal has a single cause;
    // TearDown also releases the selection through this pointer.
    CAudioSelection* selection = mPrms->mSelection;
    mPrms->mSelection = nullptr;
    EXPECT_EQ(CX_XPasteDLG::ExecuteDialog(&mParent, &owner, &mRequest), kErrNilPointer);
    mPrms->mSelection = selection;
    mPrms->mEffect = nullptr;
    EXPECT_EQ(CX_XPasteDLG::ExecuteDialog(&mParent, &owner, &mRequest), kErrNilPointer);
    mPrms->mEffect = mEffect;
    Flush();
    EXPECT_EQ(mEffect->GetNumOfReferences(), 1) << "a refused sheet keeps no reference";
    EXPECT_FALSE(owner.AreCmdsLocked());
}

TEST_F(SheetXPasteTest, OKHandsTheRequestBackOnceAndCancelSendsNothing)
{
    for (const std::int32_t command : {kCmdDialogCancel, kCmdDialogOK}) {
        // Owner empties the record of the round before, so the OK round counts only its own
        // command.
        auto& owner = Owner(0);
        CX_XPasteDLG* sheet = nullptr;
        ASSERT_EQ(CX_XPasteDLG::ExecuteDialog(&mParent, &owner, &mRequest, &sheet), 0);
        ASSERT_NE(sheet->GetPanel(), nullptr);
        EXPECT_EQ(sheet->GetPanel()->GetEffect(), mEffect) << "the panel edits the prepared effect";
        EXPECT_GT(mEffect->GetNumOfReferences(), 1);
        EXPECT_TRUE(owner.AreCmdsLocked());
        sheet->ProcessCommand(command);
        // The closed sheet is still there until Flush, so the pointer can take a second command;
        // after two OKs the owner must hold one.
        sheet->ProcessCommand(command); // a second click changes nothing
        Flush();
        EXPECT_FALSE(owner.AreCmdsLocked());
        ASSERT_EQ(owner.told_.size(), command == kCmdDialogOK ? 1u : 0u);
        if (command == kCmdDialogOK) {
            EXPECT_EQ(owner.told_[0].command, 2054);
        }
        EXPECT_EQ(mEffect->GetNumOfReferences(), 1);
        EXPECT_EQ(mPrms->GetNumOfReferences(), 2) << "the test's and its own request's";
    }
}

} // namespace
