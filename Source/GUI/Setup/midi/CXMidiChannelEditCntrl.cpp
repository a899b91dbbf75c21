/*
 * Limits the number field to 1 to 17, shows the top value as "ALL" and turns away other channel
 * codes before the value changes.
 */
#include "CXMidiChannelEditCntrl.h"

#include "StatusCodes.h"

CXMidiChannelEditCntrl::CXMidiChannelEditCntrl(QWidget* inParent) : CXEditNumCntrl(inParent)
{
    SetMinMax(1, kAllChannels);
    UseMaxValueSpecialStr(true, "ALL");
    SetValue(1, true);
}

OSStatus CXMidiChannelEditCntrl::SetMidiChannelCode(std::uint16_t inCode)
{
    if (inCode < 1 || inCode > kAllChannels)
        return kStatusBadMidiChannelCode;
    SetValue(static_cast<std::int32_t>(inCode), true);
    return kStatusNoErr;
}
