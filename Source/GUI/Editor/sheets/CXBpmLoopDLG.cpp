/*
 * Asks for bars, beats per bar, further beats, a tempo and a placement, and sends them to the
 * owner as one record. Initialize stores the rate and tempo before FinishCreate builds the
 * controls, since the tempo field starts from the stored value. Nothing is sent while the sheet is
 * open; DoClose collects the values and issues kCmdBpmLoop when the result is 1.
 */
#include "CXBpmLoopDLG.h"

#include <algorithm>

#include "CAppError.h"
#include "CCommandHandler.h"
#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "CXFloatEditCntrl.h"
#include "SheetControls.h"
#include "SheetOpening.h"
#include "StatusCodes.h"

CXBpmLoopDLG::CXBpmLoopDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG("CXBpmLoopDLG", "AudioEditor", inParentWindow, inOwner), mOwner(inOwner)
{
}

CXBpmLoopDLG::~CXBpmLoopDLG() = default;

OSStatus CXBpmLoopDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, std::uint32_t inRate,
                                     float inTempo, CXBpmLoopDLG** outSheet)
{
    // The owner is required because it is the one that receives the command on closing.
    if (inOwner == nullptr) {
        DoErrorDebug("CXBpmLoopDLG::ExecuteDialog failed", kErrNilPointer);
        return kErrNilPointer;
    }
    // A tempo of zero or below, or one that is not a number, is replaced by kDefaultTempo.
    return SheetOpening::Open(
        new CXBpmLoopDLG(inParentWindow, inOwner), "CXBpmLoopDLG::ExecuteDialog failed",
        [&](auto& ioSheet) { return ioSheet.Initialize(inRate, inTempo > 0.0f ? inTempo : kDefaultTempo); }, outSheet);
}

OSStatus CXBpmLoopDLG::Initialize(std::uint32_t inRate, float inTempo)
{
    if (inRate == 0) {
        DoErrorDebug("CXBpmLoopDLG::Initialize failed", kStatusAssertion);
        return kStatusAssertion;
    }
    mRate = inRate;
    // Keeps the stored tempo at 0.1 or more, also for callers that use Initialize directly.
    mTempo = std::max(inTempo, 0.1f);
    const OSStatus status = FinishCreate();
    if (status != kStatusNoErr)
        DoErrorDebug("CXBpmLoopDLG::Initialize failed", status);
    return status;
}

OSStatus CXBpmLoopDLG::FinishCreate()
{
    OSStatus status = CXSheetDLG::FinishCreate();
    if (status == kStatusNoErr) {
        QWidget* root = GetRootControl();
        mBars = SheetControls::MakeNumField(root, 2104, 1, 999, 1, nullptr);
        mBeatsPerBar = SheetControls::MakeNumField(root, 2105, 1, 99, 4, nullptr);
        mFurtherBeats = SheetControls::MakeNumField(root, 2106, 0, 999, 0, nullptr);
        mTempoField = SheetControls::Make<CXFloatEditCntrl>(root, TypeCode("flEc"), 3104);
        if (mTempoField != nullptr) {
            mTempoField->Initialize(1, 2, false, false, 200, true, 0.02);
            // The limits are set before the starting value.
            mTempoField->SetMinMax(1.0, 9999.99);
            mTempoField->SetValue(static_cast<double>(mTempo), true);
            mTempoField->SetValueMessage(3104);
            SheetControls::AttachLittleArrows(mTempoField, root, 3104);
        }
        mPlacement = SheetControls::Wrap(root, TypeCode("LpmD"), 4000);
        if (mPlacement != nullptr) {
            // The placement takes values from 0 to 4 and starts at 1.
            mPlacement->SetMinValue(0);
            mPlacement->SetMaxValue(4);
            mPlacement->SetValue(1);
        }
        // Checked once after all controls were tried: a single missing one makes the creation
        // fail.
        if (mBars == nullptr || mBeatsPerBar == nullptr || mFurtherBeats == nullptr || mTempoField == nullptr ||
            mPlacement == nullptr)
            status = kErrNilPointer;
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CXBpmLoopDLG::FinishCreate failed", status);
    return status;
}

OSStatus CXBpmLoopDLG::DoClose()
{
    Hide();
    // The controls are checked again, so a sheet whose creation failed part way sends nothing.
    if (mOwner != nullptr && GetResult() == 1 && mBars != nullptr && mBeatsPerBar != nullptr &&
        mFurtherBeats != nullptr && mTempoField != nullptr && mPlacement != nullptr) {
        mRecord.beatsPerBar = mBeatsPerBar->GetValue();
        mRecord.bars = mBars->GetValue();
        mRecord.furtherBeats = mFurtherBeats->GetValue();
        mRecord.tempo = static_cast<float>(mTempoField->GetDoubleValue());
        mRecord.placement = static_cast<std::int16_t>(mPlacement->GetValue());
        // The owner gets a pointer into this sheet, so the command has to run before the base
        // class closes it.
        mOwner->ObeyCommand(kCmdBpmLoop, &mRecord);
    }
    return CXSheetDLG::DoClose();
}
