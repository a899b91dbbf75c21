/*
 * Reads three control IDs from a placeholder's properties and later hands them on in a ParamBag
 * under the same three tags. In both directions the base record does its own part first.
 */
#include "CXAudioSampleWaveformGUIPrms.h"

#include "ParamBag.h"
#include "PlaceholderProperties.h"

namespace {
constexpr OSType kCreator = TypeCode("aswG");
constexpr OSType kTagTimeRuler = TypeCode("C001");
constexpr OSType kTagLevelRuler = TypeCode("C002");
constexpr OSType kTagCorner = TypeCode("C003");
} // namespace

OSStatus CXAudioSampleWaveformGUIPrms::GetProperties(const QObject* inPlaceholder)
{
    const OSStatus status = CXViewPrms::GetProperties(inPlaceholder);
    // The base class's status is passed into the chain, and the chain's Status() supplies the
    // result.
    return PlaceholderProperties(inPlaceholder, kCreator, status)
        .Long(kTagTimeRuler, mTimeRulerID)
        .Long(kTagLevelRuler, mLevelRulerID)
        .Long(kTagCorner, mCornerID)
        .Status();
}

void CXAudioSampleWaveformGUIPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetLong(kTagTimeRuler, mTimeRulerID);
    ioParams.SetLong(kTagLevelRuler, mLevelRulerID);
    ioParams.SetLong(kTagCorner, mCornerID);
}
