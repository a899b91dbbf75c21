/*
 * Shows the results of a finished measurement as texts and, on OK, can ask the owner for a marker
 * at the peak. Initialize makes the controls, keeps the peak frame for later and formats the
 * values; it measures nothing itself. DoClose reads the box twice, once to decide on the command
 * and once to remember its state.
 */
#include "CXPeakRMSInfoDLG.h"

#include <cmath>
#include <string>

#include "CAppError.h"
#include "CCommandHandler.h"
#include "CNumericalUtilities.h"
#include "CXControlWrapper.h"
#include "CXSheetChoices.h"
#include "CXString.h"
#include "LException.h"
#include "SheetControls.h"
#include "SheetOpening.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kText = TypeCode("TxCT");
} // namespace

CXPeakRMSInfoDLG::CXPeakRMSInfoDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG("CXPeakRMSInfoDLG", "AudioEditor", inParentWindow, inOwner), mOwner(inOwner)
{
}

CXPeakRMSInfoDLG::~CXPeakRMSInfoDLG() = default;

OSStatus CXPeakRMSInfoDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, const Values& inValues,
                                         CXPeakRMSInfoDLG** outSheet)
{
    if (inOwner == nullptr) {
        DoErrorDebug("CXPeakRMSInfoDLG::ExecuteDialog failed", kErrNilPointer);
        return kErrNilPointer;
    }
    // A missing text leaves it empty; the sheet opens all the same.
    return SheetOpening::Open(
        new CXPeakRMSInfoDLG(inParentWindow, inOwner), "CXPeakRMSInfoDLG::ExecuteDialog failed",
        [&](auto& ioSheet) {
            ioSheet.Initialize(inValues);
            return kStatusNoErr;
        },
        outSheet);
}

OSStatus CXPeakRMSInfoDLG::FinishCreate()
{
    OSStatus status = CXSheetDLG::FinishCreate();
    if (status == kStatusNoErr) {
        mMarkerBox = SheetControls::Wrap(GetRootControl(), TypeCode("ctrW"), kMarkerBoxID);
        // A missing box is a failure here, which makes Initialize stop before it sets any text.
        // The sheet still opens then, so DoClose has to test the pointer again.
        if (mMarkerBox == nullptr)
            status = kErrNilPointer;
        else
            mMarkerBox->SetValue(CXSheetChoices::Get().addPeakMarker != 0 ? 1 : 0);
    }
    if (status != kStatusNoErr)
        DoErrorDebug("ERROR into CXPeakRMSInfoDLG::FinishCreate", status);
    return status;
}

OSStatus CXPeakRMSInfoDLG::Initialize(const Values& inValues)
{
    try {
        LException::ThrowIfError(FinishCreate());
        // Kept before the texts are set, so the marker command has the right frame even when one
        // of them fails.
        mPeakPosition = inValues.peakPosition;
        QWidget* root = GetRootControl();
        CXString time;
        time.AssignTime(static_cast<long>(inValues.peakTime));
        // A level needs the magnitude, since a negative number has no real logarithm. The value
        // shown by text 2102 keeps its sign.
        const double magnitude = std::fabs(static_cast<double>(inValues.peakValue));
        // The first number of each pair is the ID of a text control; 2105 is left out because it
        // is the marker box. The RMS is shown as a percentage, so 0.25 reads 25.00.
        const std::pair<std::int32_t, std::string> texts[] = {
            {2100, std::to_string(inValues.peakPosition)},
            {2101, time.GetUTF8()},
            {2102, SheetControls::Fixed(inValues.peakValue, 2)},
            {2103, SheetControls::Fixed(CNumericalUtilities::AmpTodB(static_cast<float>(magnitude)), 2)},
            {2104, SheetControls::Fixed(static_cast<double>(inValues.rms) * 100.0, 2)},
            {2106, SheetControls::Fixed(CNumericalUtilities::AmpTodB(inValues.rms), 2)},
            {2107, std::to_string(inValues.clipped)},
            {2108, SheetControls::Fixed(inValues.clipRatio, 6)},
        };
        // The first text that cannot be set ends the loop, and those after it in the table are not
        // filled.
        for (const auto& [id, text] : texts)
            LException::ThrowIfError(SheetControls::SetText(root, kText, id, text));
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CXPeakRMSInfoDLG::Initialize failed", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

OSStatus CXPeakRMSInfoDLG::DoClose()
{
    Hide();
    if (mOwner != nullptr && GetResult() == 1 && mMarkerBox != nullptr && mMarkerBox->GetValue() != 0)
        mOwner->ObeyCommand(kCmdAddPeakMarker, &mPeakPosition);
    // This lies outside the test for OK, so a change of the box is remembered after Cancel too.
    if (mMarkerBox != nullptr)
        CXSheetChoices::Get().addPeakMarker = mMarkerBox->GetValue() > 0 ? 1 : 0;
    return CXSheetDLG::DoClose();
}
