/*
 * Keeps a length in frames and a time in milliseconds in step, and sends the length to the owner
 * on OK. Both fields write to mLength, which is what counts in the end: the frames field directly,
 * the time field after conversion at mRate. While one field updates the other, the sheet stops
 * receiving. DoCollectDLGValues refuses a time that gives too many frames, and DoClose sends the
 * record.
 */
#include "CXInsertSilenceDLG.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "CAppError.h"
#include "CCommandHandler.h"
#include "CXEditNumCntrl.h"
#include "CXMultiEditNumCntrl.h"
#include "LException.h"
#include "LString.h"
#include "SheetControls.h"
#include "SheetOpening.h"
#include "StatusCodes.h"

namespace {

// Milliseconds to the nearest, kept within the field's signed 32-bit range.
// Cut, the 44 frames that 1 ms gives at 44100 Hz would read 0 ms: to the
// nearest, the frames of a typed time show that time again.
std::int32_t MillisecondsField(double inValue)
{
    // The clamp comes before the cast, which is undefined out of range. Only rates below 1000 Hz
    // can reach the upper limit: 2147483647 frames at 500 Hz are 4294967294 ms, held at
    // 2147483647.
    return static_cast<std::int32_t>(std::clamp(std::round(inValue), 0.0, 2147483647.0));
}

} // namespace

CXInsertSilenceDLG::CXInsertSilenceDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG("CXInsertSilenceDLG", "AudioEditor", inParentWindow, inOwner), mOwner(inOwner)
{
}

CXInsertSilenceDLG::~CXInsertSilenceDLG() = default;

OSStatus CXInsertSilenceDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, double inRate,
                                           std::uint32_t inPosition, CXInsertSilenceDLG** outSheet)
{
    // Written as a negated test so that a NaN is refused too.
    if (!(inRate > 0.0)) {
        DoErrorDebug("CXInsertSilenceDLG::ExecuteDialog failed", kStatusAssertion);
        return kStatusAssertion;
    }
    return SheetOpening::Open(
        new CXInsertSilenceDLG(inParentWindow, inOwner), "CXInsertSilenceDLG::ExecuteDialog failed",
        [&](auto& ioSheet) { return ioSheet.Initialize(inRate, inPosition); }, outSheet);
}

OSStatus CXInsertSilenceDLG::FinishCreate()
{
    OSStatus status = CXSheetDLG::FinishCreate();
    if (status == kStatusNoErr) {
        QWidget* root = GetRootControl();
        mFrames = SheetControls::MakeNumField(root, kFramesID, 0, 2147483647, 0, this);
        mTime = SheetControls::Make<CXMultiEditNumCntrl>(root, TypeCode("TxCT"), kTimeID);
        if (mTime != nullptr) {
            mTime->SetMinMax(0, 2147483647);
            mTime->SetValue(0);
            // The control's ID doubles as its message, which is what ListenToMessageFromController
            // compares.
            mTime->SetValueMessage(kTimeID);
            mTime->AddReceiver(this);
        }
        if (mFrames == nullptr || mTime == nullptr)
            status = kErrNilPointer;
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CX_XPasteDLG::FinishCreate failed", status);
    return status;
}

OSStatus CXInsertSilenceDLG::Initialize(double inRate, std::uint32_t inPosition)
{
    const OSStatus status = FinishCreate();
    if (status != kStatusNoErr) {
        DoErrorDebug("CXInsertSilenceDLG::Initialize failed", status);
        return status;
    }
    // Until here mRate is 0, so a message that arrives while the controls are being made converts
    // nothing.
    mRate = inRate;
    mPosition = inPosition;
    mLength = 0;
    mFrames->SetValue(0, true);
    mTime->SetValue(0, true);
    return kStatusNoErr;
}

OSStatus CXInsertSilenceDLG::ListenToMessageFromController(std::int32_t inMessage, void* /*inParam*/)
{
    if (inMessage == kFramesID && mFrames != nullptr) {
        // Without the lower limit a value of -1 would turn into 4294967295 frames.
        mLength = static_cast<std::uint32_t>(std::max(mFrames->GetValue(), 0));
        mTooLong = false;
        if (mTime != nullptr && mRate > 0.0) {
            // If the sheet heard this write, the rounded time would replace the typed frames: 10
            // frames at 44100 Hz are 0.23 ms, shown as 0, and 0 ms would give 0 frames.
            StopReceiving();
            mTime->SetValue(MillisecondsField(static_cast<double>(mLength) * 1000.0 / mRate));
            StartReceiving();
        }
    } else if (inMessage == kTimeID && mTime != nullptr && mRate > 0.0) {
        // In double precision: a long time at a high rate is more frames than
        // a length holds, which OK refuses.
        const double frames = std::trunc(static_cast<double>(std::max(mTime->GetValue(), 0)) * mRate / 1000.0);
        // At 44100 Hz, 48695774 ms give 2147483633 frames and still fit; one millisecond more
        // gives 2147483677 and does not. The frames field then keeps its former number while
        // mLength is 0.
        mTooLong = frames > 2147483647.0;
        mLength = mTooLong ? 0 : static_cast<std::uint32_t>(frames);
        if (mFrames != nullptr && !mTooLong) {
            StopReceiving();
            mFrames->SetValue(static_cast<std::int32_t>(mLength));
            StartReceiving();
        }
    }
    return kStatusNoErr;
}

OSStatus CXInsertSilenceDLG::DoCollectDLGValues()
{
    // The flag stays set after the message that raised it, until a later entry in either field
    // gives a length that fits.
    if (!mTooLong)
        return kStatusNoErr;
    DoError(LStr255("The silence is too long: a file holds at most 2147483647 "
                    "frames of it at a time."),
            kStatusBadArgument);
    return kStatusBadArgument;
}

OSStatus CXInsertSilenceDLG::DoClose()
{
    Hide();
    if (mOwner != nullptr && GetResult() == 1) {
        // The record is a member, so the address given to the owner stays valid as long as the
        // sheet does. A length of 0 is sent like any other.
        mRecord = {mPosition, mLength};
        mOwner->ObeyCommand(kCmdInsertSilence, &mRecord);
    }
    return CXSheetDLG::DoClose();
}
