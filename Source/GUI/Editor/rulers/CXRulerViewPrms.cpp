/*
 * Carries a ruler's image and text style from the placeholder's properties into the ParamBag, from
 * which CXRulerView::Initialize takes them.
 */
#include "CXRulerViewPrms.h"

#include "ParamBag.h"
#include "PlaceholderProperties.h"

namespace {
constexpr OSType kCreator = TypeCode("asRV");
// These tags must stay equal to the codes that CXRulerView::Initialize spells out, or it finds no
// values and the ruler keeps its defaults.
constexpr OSType kTagImage = TypeCode("C001");
constexpr OSType kTagTextStyle = TypeCode("C002");
constexpr OSType kTagImageKind = TypeCode("C003");
} // namespace

OSStatus CXRulerViewPrms::GetProperties(const QObject* inPlaceholder)
{
    const OSStatus status = CXViewPrms::GetProperties(inPlaceholder);
    return PlaceholderProperties(inPlaceholder, kCreator, status)
        .Text(kTagImage, mImageName)
        .Long(kTagTextStyle, mTextStyleID)
        .Long(kTagImageKind, mImageKind)
        .Status();
}

void CXRulerViewPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetPStr(kTagImage, mImageName);
    ioParams.SetLong(kTagTextStyle, mTextStyleID);
    ioParams.SetLong(kTagImageKind, mImageKind);
}
