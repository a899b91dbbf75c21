#include "CXFloatEditCntrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "StatusCodes.h"

void CXFloatEditCntrl::Initialize(std::uint32_t inDecimals, std::uint32_t, bool, bool, std::int32_t, bool,
                                  double inIncrement)
{
    mDecimals = std::min<std::uint32_t>(inDecimals, 9);
    mIncrement = inIncrement;
    update();
}

void CXFloatEditCntrl::SetMinimum(double inMinimum)
{
    mMinimum = inMinimum;
    update();
}

void CXFloatEditCntrl::SetMaximum(double inMaximum)
{
    mMaximum = inMaximum;
    update();
}

void CXFloatEditCntrl::SetValue(double inValue, bool inNotify)
{
    const double value = std::clamp(inValue, mMinimum, std::max(mMinimum, mMaximum));
    if (value != mValue) {
        mValue = value;
        update();
    }
    if (inNotify && GetValueMessage() != 0) {
        float sent = static_cast<float>(mValue);
        BroadcastMessageToReceivers(GetValueMessage(), &sent);
    }
}

void CXFloatEditCntrl::UseMinValueSpecialStr(bool inUse, const std::string& inText)
{
    mUseSpecial = inUse;
    mSpecialText = inText;
    update();
}

std::string CXFloatEditCntrl::DisplayText() const
{
    if (mUseSpecial && mValue <= mMinimum)
        return mSpecialText;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(mDecimals), mValue);
    return text;
}

OSStatus CXFloatEditCntrl::StartTracking(const QPointF&, std::uint32_t)
{
    BroadcastMessageToReceivers(kMsgFloatEditClicked, nullptr);
    return kStatusNoErr;
}

void CXFloatEditCntrl::Track(const QPointF& inPoint, int inClickCount)
{
    if (inClickCount == 1 || GetEditingKind() == 0 || GetEditingKind() == 2) {
        CXControl::Track(inPoint, 1);
        return;
    }
    std::string text = DisplayText();
    if (!EditText(text))
        return;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str())
        SetValue(value, true);
}
