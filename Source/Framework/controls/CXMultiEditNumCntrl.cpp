/*
 * Shows an integer in a special form and decides how clicks may change it. In the first class the
 * display mode picks both the text and the dialog that a double click opens, while the stored
 * value stays a plain integer. In the second the top of the range reads as a word, and the
 * one-argument SetValue wraps at both ends. Storing the value and handling single clicks are left
 * to the base class.
 */
#include "CXMultiEditNumCntrl.h"

#include <cmath>
#include <cstdio>

#include "CAppError.h"
#include "CXTextInputDLG.h"
#include "RoundedNumbers.h"
#include "StatusCodes.h"

CXMultiEditNumCntrl::CXMultiEditNumCntrl(QWidget* inParent) : CXEditNumCntrl(inParent)
{
    // While the base is being constructed, virtual calls cannot reach this class's ShowValueText,
    // so the first text is set here.
    SetText(FormatValue(GetValue(), mDisplayMode));
}

std::string CXMultiEditNumCntrl::FormatValue(std::int32_t inValue, std::int16_t inMode)
{
    char text[64];
    switch (inMode) {
    case 0:
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(inValue));
        break;
    case 1: return FormatFixed(inValue / 1000.0, 3);
    default: {
        // Negative input is shown as zero. 3723004 becomes 01:02:03:004; hours do not wrap at 24.
        const long value = inValue < 0 ? 0 : inValue;
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%03ld", value / 3600000, (value / 60000) % 60,
                      (value / 1000) % 60, value % 1000);
        break;
    }
    }
    return text;
}

void CXMultiEditNumCntrl::ShowValueText()
{
    // The special texts for the ends of the range win over the number in whichever mode is set.
    if (const std::string* special = SpecialText(GetValue() == GetMaximum(), GetValue() == GetMinimum()))
        SetText(*special);
    else if (mDisplayMode >= 0 && mDisplayMode <= 2)
        SetText(FormatValue(GetValue(), mDisplayMode));
    else
        CXEditNumCntrl::ShowValueText();
}

void CXMultiEditNumCntrl::SetDisplayMode(std::int16_t inMode)
{
    if (inMode == mDisplayMode)
        return;
    mDisplayMode = inMode;
    if (inMode >= 0 && inMode <= 2)
        SetText(FormatValue(GetValue(), inMode));
}

void CXMultiEditNumCntrl::Track(const QPointF& inPoint, int inClickCount)
{
    const std::int32_t mode = GetEditingKind();
    if (mode == 0 || inClickCount == 1) {
        CXEditNumCntrl::Track(inPoint, inClickCount);
        return;
    }
    // Only a double click opens a dialog, and editing kind 2 gets none.
    if (inClickCount != 2 || mode == 2)
        return;
    std::int32_t value = GetValue();
    bool confirmed = false;
    switch (mDisplayMode) {
    case 0:
        confirmed = CXIntegerNumericalTextInputDLG::ExecuteDialog(value, DialogCorner()) != 0;
        break;
    case 1: {
        double thousandths = value / 1000.0;
        confirmed = CXFloatingNumericalTextInputDLG::ExecuteDialog(thousandths, DialogCorner()) != 0;
        // The number is read as the decimal typed, to the microsecond the
        // dialog shows: 1.001 is 1001 thousandths, not the 1000.99999... its
        // binary double multiplies to. Digits past the third are cut off.
        const double scaled = std::trunc(std::round(thousandths * 1.0e6) / 1000.0);
        // Converting a double outside the integer's range is undefined, so the limits come before
        // the cast: 3000000 typed gives 2147483647. An infinite or NaN result becomes 0.
        value = static_cast<std::int32_t>(std::isfinite(scaled) ? std::fmax(INT32_MIN, std::fmin(INT32_MAX, scaled))
                                                                : 0.0);
        break;
    }
    case 2:
        confirmed = CXTimeTextInputDLG::ExecuteDialog(value, DialogCorner()) != 0;
        break;
    default:
        return;
    }
    if (confirmed) {
        // The value is stored before the message goes out, so a listener that reads the field
        // finds the new one. A cancelled dialog changes nothing.
        SetValue(value, false);
        BroadcastValueMessage();
    }
}

CXEditCntrlWMaxValueSTR::CXEditCntrlWMaxValueSTR(QWidget* inParent) : CXEditNumCntrl(inParent) {}

OSStatus CXEditCntrlWMaxValueSTR::FinishCreate(QWidget* inPlaceholder)
{
    const OSStatus status = CXEditNumCntrl::FinishCreate(inPlaceholder);
    if (status != kStatusNoErr)
        DoErrorDebug("CXEditCntrlWMaxValueSTR::FinishCreate() FAILED.", status);
    else if (GetValue() == GetMaximum())
        SetText(mSpecialText);
    return kStatusNoErr;
}

void CXEditCntrlWMaxValueSTR::SetValue(std::int32_t inValue)
{
    if (inValue == GetMaximum()) {
        CXEditNumCntrl::SetValue(inValue, false);
        // Written after the base's SetValue, so that the word is what remains in the field.
        SetText(mSpecialText);
    } else if (inValue > GetMaximum()) {
        CXEditNumCntrl::SetValue(GetMinimum(), false);
    } else if (inValue < GetMinimum()) {
        // Ends in the first branch, so the word appears as well. With a range of 1 to 10, 0
        // becomes 10 and 11 becomes 1; the distance is not carried over, so 25 becomes 1 too.
        SetValue(GetMaximum());
    } else {
        CXEditNumCntrl::SetValue(inValue, false);
    }
}

void CXEditCntrlWMaxValueSTR::Track(const QPointF& inPoint, int inClickCount)
{
    if (GetEditingKind() == 0 || inClickCount != 1)
        return;
    CXEditNumCntrl::Track(inPoint, inClickCount);
}
