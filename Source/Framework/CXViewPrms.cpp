/*
 * Carries four view settings from a placeholder's properties into a parameter bag, each under the
 * same tag on both sides; a setting whose property is absent goes into the bag with the value its
 * field already had.
 */
#include "CXViewPrms.h"

#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

OSStatus CXViewPrms::GetProperties(const QObject* inPlaceholder)
{
    OSStatus status = PlaceholderProperties::ReadLong(inPlaceholder, kCreatorView, kTagA001, mValueMessage);
    // The first failure ends the reading: fields read before it keep their new values, later ones
    // their old.
    if (status == kStatusNoErr)
        status = PlaceholderProperties::ReadText(inPlaceholder, kCreatorView, kTagA002, mTitle);
    if (status == kStatusNoErr)
        status = PlaceholderProperties::ReadLong(inPlaceholder, kCreatorView, kTagA003, mFontID);
    if (status == kStatusNoErr)
        status = PlaceholderProperties::ReadLong(inPlaceholder, kCreatorView, kTagA004, mJustID);
    return status;
}

void CXViewPrms::PrepareInitialize(ParamBag& ioParams) const
{
    ioParams.SetLong(kTagA001, mValueMessage);
    ioParams.SetPStr(kTagA002, mTitle);
    ioParams.SetLong(kTagA003, mFontID);
    ioParams.SetLong(kTagA004, mJustID);
}
