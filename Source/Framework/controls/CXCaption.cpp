/*
 * Shows the view's title as text in a given style and treats that same title as a number: GetValue
 * parses it and SetValue replaces it, so no separate value is stored. Initialize takes the style
 * and the baseline offset from the ParamBag that PrepareInitialize filled, and Draw uses both.
 */
#include "CXCaption.h"

#include <charconv>

#include <QPainter>

#include "CGraphicUtilities.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kCreator = TypeCode("Capt");
}

OSStatus CXCaptionPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, kCreator, CXViewPrms::GetProperties(inPlaceholder))
        .Long(TypeCode("C001"), mTextTraitsID)
        .Long(TypeCode("C002"), mBaselineOffset)
        .Status();
}

void CXCaptionPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetLong(TypeCode("C001"), mTextTraitsID);
    ioParams.SetLong(TypeCode("C002"), mBaselineOffset);
}

OSStatus CXCaption::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXView::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    // A parameter missing from the bag leaves the member as it was, 0 in a new caption.
    if (const auto traits = inParams.GetLong(TypeCode("C001")))
        mTextTraitsID = *traits;
    if (const auto offset = inParams.GetLong(TypeCode("C002")))
        mBaselineOffset = *offset;
    return kStatusNoErr;
}

std::int32_t CXCaption::GetValue() const
{
    const std::string text = GetDescriptor();
    std::int32_t value = 0;
    // std::from_chars accepts a minus but no plus, so a leading plus is skipped: "+12" gives 12.
    // Parsing stops at the first character that is no digit, so "7 dB" gives 7; text without a
    // leading number, or a number too large, leaves 0.
    const char* first = text.data();
    if (!text.empty() && text[0] == '+')
        ++first;
    std::from_chars(first, text.data() + text.size(), value);
    return value;
}

void CXCaption::SetValue(std::int32_t inValue, bool)
{
    SetDescriptor(std::to_string(inValue));
}

void CXCaption::Draw(QPainter& ioPainter)
{
    const std::string text = GetDescriptor();
    if (text.empty())
        return;
    ioPainter.save();
    // The fields run top, left, bottom, right. With a height of 20 and an offset of 4 the box ends
    // at 16.
    const Rect box{0, 0, static_cast<std::int16_t>(height() - mBaselineOffset), static_cast<std::int16_t>(width())};
    CGraphicUtilities::DrawText(static_cast<std::int16_t>(mTextTraitsID), &text, &box, &ioPainter);
    ioPainter.restore();
}
