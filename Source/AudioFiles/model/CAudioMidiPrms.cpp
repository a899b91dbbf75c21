/*
 * Reads and writes a sample's key and velocity mapping as five 16-bit values in a fixed order,
 * passing them on without range checks.
 */
#include "CAudioMidiPrms.h"

#include "CXStream.h"
#include "StatusCodes.h"

OSStatus CAudioMidiPrms::ReadFromStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    const std::int64_t before = inStream->GetMarker();
    *inStream >> mBaseNote >> mLowNote >> mHighNote >> mLowVelocity >> mHighVelocity;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}

OSStatus CAudioMidiPrms::WriteToStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    // Must keep the order used by ReadFromStream; five values of 2 bytes each make up kStoredSize.
    const std::int64_t before = inStream->GetMarker();
    *inStream << mBaseNote << mLowNote << mHighNote << mLowVelocity << mHighVelocity;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}
