/*
 * Adds a repeat count to the cross-fade loop panel. FinishCreate lets the base build its controls
 * and then sets up the count field; the field's message becomes the cycles command, and other
 * messages go on to the base, which handles length and curve.
 */
#include "CXEfxXRepeatGUI.h"

#include "CEfxXFadeLoop.h"
#include "CXEditNumCntrl.h"
#include "CXLittleArrows.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

CXEfxXRepeatGUI::CXEfxXRepeatGUI(QWidget* inParent) : CXEfxXFadeLoopGUI(inParent) {}

OSStatus CXEfxXRepeatGUI::FinishCreate(QWidget* inView)
{
    // The base has to run first: it is the one given inView, and the searches below start at this
    // panel.
    if (const OSStatus built = CXEfxXFadeLoopGUI::FinishCreate(inView); built != kStatusNoErr)
        return built;
    QWidget* placeholder = FindHIViewByID(this, {TypeCode("TxCT"), kCyclesField});
    mCycles = placeholder != nullptr ? CXViewCreator::Create<CXEditNumCntrl>(placeholder) : nullptr;
    if (mCycles == nullptr)
        return kErrNilPointer;
    // The arrows are optional, whereas a missing count field fails the whole panel.
    if (auto* arrows = dynamic_cast<CXLittleArrows*>(FindHIViewByID(this, {TypeCode("larr"), kCyclesField}));
        arrows != nullptr)
        mCycles->SetLittleArrowsControl(arrows);
    mCycles->SetMinMax(1, 999);
    mCycles->SetValue(1);
    mCycles->SetValueMessage(kCyclesField);
    // Added last, so setting the initial 1 does not send this panel a message.
    mCycles->AddReceiver(this);
    return kStatusNoErr;
}

OSStatus CXEfxXRepeatGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage != kCyclesField || GetLoop() == nullptr)
        return CXEfxXFadeLoopGUI::ListenToMessageFromController(inMessage, inParam);
    if (mCycles != nullptr) {
        // The count is read from the field itself, so inParam may be null here.
        auto cycles = static_cast<std::uint32_t>(mCycles->GetValue());
        SendEffectCommand(kEfxXFadeLoopCmdSetCycles, &cycles, false);
    }
    return kStatusNoErr;
}
