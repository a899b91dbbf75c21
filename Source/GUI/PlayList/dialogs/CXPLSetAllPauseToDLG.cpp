/*
 * Edits a pause in milliseconds with two check boxes and sends the owner the pause converted to
 * frames. ExecuteDialog refuses bad arguments and opens the sheet through SheetOpening, whose
 * callback runs Initialize; that stores the rate, binds the controls in FinishCreate and fills
 * them. DoCollectDLGValues and DoClose both convert through PauseFrames, so the value checked and
 * the value sent follow the same limit.
 */
#include "CXPLSetAllPauseToDLG.h"

#include <cmath>

#include <QLineEdit>

#include "CAppError.h"
#include "CCommandHandler.h"
#include "CNumericalUtilities.h"
#include "CXView.h"
#include "LString.h"
#include "SheetControls.h"
#include "SheetOpening.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kTime = TypeCode("ctrT");
constexpr OSType kBoxes = TypeCode("plPD");

} // namespace

CXPLSetAllPauseToDLG::CXPLSetAllPauseToDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG("CXPLSetAllPauseToDLG", "PlayList", inParentWindow, inOwner), mOwner(inOwner)
{
}

CXPLSetAllPauseToDLG::~CXPLSetAllPauseToDLG() = default;

OSStatus CXPLSetAllPauseToDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, float inRate,
                                             std::uint32_t inPauseMilliseconds, std::uint8_t inFirstTrack,
                                             std::uint8_t inShift, CXPLSetAllPauseToDLG** outSheet)
{
    // The negated comparison refuses a rate that is not a number as well as zero and negative
    // ones.
    const OSStatus refused = inParentWindow == nullptr || inOwner == nullptr ? kErrNilPointer
                             : !(inRate > 0.0f)                              ? kStatusAssertion
                                                                             : kStatusNoErr;
    if (refused != kStatusNoErr) {
        DoErrorDebug(" CXPLSetAllPauseToDLG::ExecuteDialog failed", refused);
        return refused;
    }
    return SheetOpening::Open(
        new CXPLSetAllPauseToDLG(inParentWindow, inOwner), " CXPLSetAllPauseToDLG::ExecuteDialog failed",
        [&](auto& ioSheet) { return ioSheet.Initialize(inRate, inPauseMilliseconds, inFirstTrack, inShift); },
        outSheet);
}

OSStatus CXPLSetAllPauseToDLG::FinishCreate()
{
    OSStatus status = CXSheetDLG::FinishCreate();
    if (status == kStatusNoErr) {
        QWidget* root = GetRootControl();
        QLineEdit* fields[4] = {};
        // The four parts of the time have the control numbers 1000 to 1003 and go to CXTimeControl
        // in that order. One missing field leaves mPause null, which fails the creation below.
        for (int i = 0; i < 4; ++i)
            fields[i] =
                root != nullptr ? qobject_cast<QLineEdit*>(CXView::FindHIViewByID(root, {kTime, 1000 + i})) : nullptr;
        if (fields[0] != nullptr && fields[1] != nullptr && fields[2] != nullptr && fields[3] != nullptr) {
            mPause = std::make_unique<CXTimeControl>(fields[0], fields[1], fields[2], fields[3]);
            mPause->SetMinValue(0);
            mPause->SetMaxValue(2147483647);
            mPause->SetValue(0);
        }
        mFirstTrack = SheetControls::Wrap(root, kBoxes, 2202);
        mShift = SheetControls::Wrap(root, kBoxes, 2203);
        if (mPause == nullptr || mFirstTrack == nullptr || mShift == nullptr)
            status = kErrNilPointer;
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CXPLSetAllPauseToDLG::FinishCreate failed", status);
    return status;
}

OSStatus CXPLSetAllPauseToDLG::Initialize(float inRate, std::uint32_t inPauseMilliseconds, std::uint8_t inFirstTrack,
                                          std::uint8_t inShift)
{
    OSStatus status = inRate > 0.0f ? kStatusNoErr : kStatusAssertion;
    if (status == kStatusNoErr) {
        mRate = inRate;
        mInitialPause = inPauseMilliseconds;
        status = FinishCreate();
    }
    if (status != kStatusNoErr) {
        DoErrorDebug("CXPLSetAllPauseToDLG::Initialize failed", status);
        return status;
    }
    // The limit is applied while the value is still unsigned: 3000000000 becomes 2147483647
    // instead of turning negative in the cast.
    mPause->SetValue(static_cast<std::int32_t>(std::min<std::uint32_t>(inPauseMilliseconds, 2147483647u)));
    mFirstTrack->SetValue(inFirstTrack != 0 ? 1 : 0);
    mShift->SetValue(inShift != 0 ? 1 : 0);
    return kStatusNoErr;
}

// Converts at mRate and drops the fraction: 2000 ms at 44100 frames per second give 88200 frames.
// The field accepts up to 2147483647 ms, about 596 hours, but at that rate the frame limit is
// reached after about 13.5 hours, hence the false answer. mPause must not be null here.
bool CXPLSetAllPauseToDLG::PauseFrames(std::uint32_t& outFrames) const
{
    // In double precision: milliseconds times a rate can pass 32 bits.
    const double frames = std::trunc(CNumericalUtilities::MSecToFrames(static_cast<double>(mPause->GetValue()), mRate));
    // Written as a negation so that a result that is not a number fails too. outFrames is set only
    // on success.
    if (!(frames >= 0.0) || frames > 2147483647.0)
        return false;
    outFrames = static_cast<std::uint32_t>(frames);
    return true;
}

OSStatus CXPLSetAllPauseToDLG::DoCollectDLGValues()
{
    std::uint32_t frames = 0;
    // Only a pause that does not fit is an error here. A missing field or rate passes, since
    // DoClose then sends nothing.
    if (mPause == nullptr || mRate <= 0.0f || PauseFrames(frames))
        return kStatusNoErr;
    DoError(LStr255("The pause is too long: a pause holds at most 2147483647 frames."), kStatusBadArgument);
    return kStatusBadArgument;
}

OSStatus CXPLSetAllPauseToDLG::DoClose()
{
    Hide();
    std::uint32_t frames = 0;
    // PauseFrames comes last because it uses mPause, which the earlier tests have shown to exist.
    // If the conversion fails, the sheet still closes but no command goes out.
    if (GetResult() == 1 && mOwner != nullptr && mPause != nullptr && mFirstTrack != nullptr && mShift != nullptr &&
        mRate > 0.0f && PauseFrames(frames)) {
        CPlayList::PlayListSetAllPauseMsg record;
        record.pause = frames;
        record.includeFirst = static_cast<std::uint8_t>(mFirstTrack->GetValue() & 0xFF);
        record.byMovingRegions = static_cast<std::uint8_t>(mShift->GetValue() & 0xFF);
        mOwner->ObeyCommand(kCmdSetAllPauses, &record);
    }
    return CXSheetDLG::DoClose();
}
