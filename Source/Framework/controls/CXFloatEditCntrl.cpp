/*
 * Keeps a double, shows it as text and sends it out as a message. Typed, dragged and stepped
 * values reach SetValue, which refuses, clamps, stores, broadcasts and then redraws the text.
 * ShowValueText picks between a special text for the ends of the range and the static Format.
 * Initialize sets the range to 0.0 to 0.0, so it has to come before the owner's SetMinimum and
 * SetMaximum.
 */
#include "CXFloatEditCntrl.h"

#include <algorithm>
#include <cmath>

#include "CAppError.h"
#include "CXLittleArrows.h"
#include "CXTextInputDLG.h"
#include "RoundedNumbers.h"
#include "StatusCodes.h"

namespace {
// Longer layouts would not fit a length-byte string.
constexpr std::uint32_t kMostIntegerDigits = 200;
// With sign and point the longest padded layout is 1 + 200 + 1 + 40 = 242 characters, under the
// 255 that Format cuts to.
constexpr std::uint32_t kMostDecimals = 40;
} // namespace

CXFloatEditCntrl::CXFloatEditCntrl(QWidget* inParent) : CXEditNumCntrl(inParent)
{
    // A virtual call in a constructor runs this class's own version, not an override further down.
    ShowValueText();
}

std::string CXFloatEditCntrl::Format(double inValue, std::uint32_t inIntegerDigits, std::uint32_t inDecimals,
                                     bool inSign, bool inBlankPadding)
{
    const std::uint32_t integerDigits = std::min(inIntegerDigits, kMostIntegerDigits);
    const int decimals = static_cast<int>(std::min(inDecimals, kMostDecimals));
    // Rounded to the digits shown, as every number shown is; a value that
    // rounds to zero shows no minus sign.
    const double value = std::isfinite(inValue) ? RoundToFractionDigits(inValue, decimals) : 0.0;
    std::string digits = FormatFixed(std::fabs(value), decimals);
    const std::size_t point = digits.find('.');
    std::string integer = digits.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    // A lone zero is dropped so that the padding decides its look: 0.5 with one integer digit, two
    // decimals and the sign gives "+0.50", with blank padding "+ .50", and with no integer digits
    // "+.50".
    if (integer == "0")
        integer.clear();
    std::string text = std::signbit(value) && value != 0.0 ? "-" : (inSign ? "+" : "");
    if (integer.size() < integerDigits)
        text.append(integerDigits - integer.size(), inBlankPadding ? ' ' : '0');
    text += integer;
    if (decimals > 0)
        text += "." + fraction;
    // Padding never shortens a number, so a huge value passed straight to Format can have more
    // than 255 characters.
    return text.substr(0, 255);
}

void CXFloatEditCntrl::ShowValueText()
{
    const std::string* special = SpecialText(mValue == mMaximum, mValue == mMinimum);
    SetText(special != nullptr ? *special : Format(mValue, mIntegerDigits, mDecimals, mSign, mBlankPadding));
}

void CXFloatEditCntrl::Initialize(std::uint32_t inIntegerDigits, std::uint32_t inDecimals, bool inSign,
                                  bool inBlankPadding, std::int32_t inRange, bool inQuadratic, double inTimeOut)
{
    CXEditNumCntrl::Initialize(inRange, inQuadratic, inTimeOut);
    mIntegerDigits = std::min(inIntegerDigits, kMostIntegerDigits);
    mDecimals = std::min(inDecimals, kMostDecimals);
    mSign = inSign;
    mBlankPadding = inBlankPadding;
    mMinimum = mMaximum = mValue = 0.0;
    // Formatted directly: with minimum, maximum and value all 0.0, ShowValueText would report both
    // ends of the range to SpecialText. No message is sent here.
    SetText(Format(0.0, mIntegerDigits, mDecimals, mSign, mBlankPadding));
    mSettingValue = false;
}

void CXFloatEditCntrl::SetValue(std::int32_t inValue, bool inForce)
{
    // The cast selects the double overload; without it this method would call itself.
    SetValue(static_cast<double>(inValue), inForce);
}

void CXFloatEditCntrl::SetValue(double inValue, bool inForce)
{
    // What is not a number, or too large for any field, is refused: the
    // field keeps its value.
    if (!std::isfinite(inValue) || std::fabs(inValue) > double(INT32_MAX))
        return;
    double value = inValue;
    if (value < mMinimum)
        value = mMinimum;
    else if (value > mMaximum)
        value = mMaximum;
    // An unchanged value is silent unless forced. The flag is set while the message goes out, so a
    // receiver that calls SetValue in answer is ignored, even with force, and cannot start a loop.
    if ((value == mValue && !inForce) || mSettingValue)
        return;
    // Stored before the broadcast, so receivers that ask for the value get the new one; the text
    // follows after they have run.
    mValue = value;
    mSettingValue = true;
    BroadcastValueMessage();
    ShowValueText();
    mSettingValue = false;
}

std::int32_t CXFloatEditCntrl::GetValue() const
{
    DoErrorDebug("WARNING implicit casting from double to SInt32!", kStatusGeneralFailure);
    // Truncates toward zero (2.9 gives 2, -2.9 gives -2). The clamp comes first because casting a
    // double outside the int range is undefined.
    return static_cast<std::int32_t>(std::clamp(std::trunc(mValue), double(INT32_MIN), double(INT32_MAX)));
}

void CXFloatEditCntrl::IncrementValue(float inAmount)
{
    SetValue(mValue + static_cast<double>(inAmount), false);
}

void CXFloatEditCntrl::BroadcastValueMessage()
{
    if (GetValueMessage() == 0)
        return;
    // Receivers get the address of this local, so they must copy the float before they return.
    float value = static_cast<float>(mValue);
    BroadcastMessageToReceivers(GetValueMessage(), &value);
}

void CXFloatEditCntrl::SetMinimum(double inMinimum)
{
    mMinimum = inMinimum;
    // Going through SetValue means the correction is broadcast too: 2 in a range of 0 to 10
    // becomes 4 when the minimum becomes 4.
    if (inMinimum > mValue)
        SetValue(inMinimum, false);
    update();
}

void CXFloatEditCntrl::SetMaximum(double inMaximum)
{
    mMaximum = inMaximum;
    if (inMaximum < mValue)
        SetValue(inMaximum, false);
    update();
}

void CXFloatEditCntrl::SetNumOfDecDigit(std::uint32_t inDecimals)
{
    mDecimals = std::min(inDecimals, kMostDecimals);
    // Repaints only; the stored text keeps its old decimals until ShowValueText runs again.
    update();
}

void CXFloatEditCntrl::AdjustCurrentDistanceFromCntrlZero(const QPointF& inPoint)
{
    CXEditNumCntrl::AdjustCurrentDistanceFromCntrlZero(inPoint);
    // Scales the increment that stands after the base call: with two decimals 5 becomes 0.05.
    SetDragIncrement(GetDragIncrement() / std::pow(10.0f, static_cast<float>(mDecimals)));
}

void CXFloatEditCntrl::LittleArrowsAction(std::int16_t inPart, std::int32_t inIncrement)
{
    const float step = static_cast<float>(inIncrement) * static_cast<float>(mIncrementFactor);
    if (inPart == CXLittleArrows::kPartUp)
        IncrementValue(step);
    else if (inPart == CXLittleArrows::kPartDown)
        IncrementValue(-step);
    else
        return;
    // Sent even when the value stood at its limit and SetValue stayed silent; after a real change
    // it follows SetValue's own message.
    BroadcastValueMessage();
}

void CXFloatEditCntrl::Track(const QPointF& inPoint, int inClickCount)
{
    const std::int32_t mode = GetEditingKind();
    if (mode == 0 || inClickCount == 1) {
        CXEditNumCntrl::Track(inPoint, inClickCount);
        return;
    }
    // In mode 2 a double click does nothing, and neither do three or more clicks in any mode but
    // 0.
    if (inClickCount == 2 && mode != 2) {
        double value = mValue;
        if (CXFloatingNumericalTextInputDLG::ExecuteDialog(value, DialogCorner()) != 0) {
            SetValue(value, false);
            BroadcastValueMessage();
        }
    }
}
