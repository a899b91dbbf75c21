/*
 * Carries the four shared settings from a placeholder's properties into the initialisation
 * parameters, under the same tags on both sides.
 */
#include "CXViewPrms.h"

#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

OSStatus CXViewPrms::GetProperties(const QObject* inPlaceholder)
{
    // The chain stops at the first bad property, but fields read before it keep their new values.
    return PlaceholderProperties(inPlaceholder, kCreatorView)
        .Long(kTagA001, mValueMessage)
        .Text(kTagA002, mTitle)
        .Long(kTagA003, mFontID)
        .Long(kTagA004, mJustID)
        .Status();
}

void CXViewPrms::PrepareInitialize(ParamBag& ioParams) const
{
    ioParams.SetLong(kTagA001, mValueMessage);
    ioParams.SetPStr(kTagA002, mTitle);
    ioParams.SetLong(kTagA003, mFontID);
    ioParams.SetLong(kTagA004, mJustID);
}
