// Reads arbitrary bytes as the stored records of the per-file data model
// (selection, loop, MIDI and file parameters, marker, region): a record may
// refuse the bytes by throwing, never crash or break its own invariants.
// The first byte chooses the record.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CAudioFilePrms.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CXStream.h"
#include "LException.h"

namespace {

// In-memory stream over the fuzz bytes. It borrows the buffer, which must outlive it, and keeps
// its read position in the inherited mMarker.
class FuzzStream : public CXStream {
public:
    FuzzStream(const std::uint8_t* inData, std::size_t inSize) : mData(inData) { mLength = static_cast<std::int64_t>(inSize); }

    OSStatus GetBytes(void* outBuffer, std::int64_t& ioCount) override
    {
        // A request past the end is cut short: with 10 bytes and the marker at 8, asking for 4
        // copies 2, sets ioCount to 2 and returns -39.
        const std::int64_t available = std::min<std::int64_t>(ioCount, mLength - mMarker);
        // A marker beyond the length makes this negative, which the cast to size_t would turn into
        // a huge copy.
        if (available > 0)
            std::memcpy(outBuffer, mData + mMarker, static_cast<std::size_t>(available));
        mMarker += std::max<std::int64_t>(available, 0);
        // Compared before ioCount is overwritten, since the next line replaces the requested count
        // with the delivered one.
        const bool complete = available == ioCount;
        ioCount = std::max<std::int64_t>(available, 0);
        return complete ? 0 : -39;
    }

private:
    const std::uint8_t* mData;
};

// Swallows only LException; any other exception escapes and ends the run. The caller's checks also
// run after a refusal, so a partly read record must still satisfy them.
template <typename Record>
void ReadRecord(Record& ioRecord, const std::uint8_t* inData, std::size_t inSize)
{
    FuzzStream stream(inData, inSize);
    try {
        ioRecord.ReadFromStream(&stream);
    } catch (const LException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize < 1)
        return 0;
    const std::uint8_t* body = inData + 1;
    const std::size_t size = inSize - 1;
    // Remainders 0 to 2 have their own cases and 3 falls to the default, so every first byte
    // selects a record.
    switch (inData[0] % 4) {
    case 0: {
        CAudioSelection selection;
        ReadRecord(selection, body, size);
        // An empty selection, with end equal to start, passes.
        if (selection.GetChannel() > 2 || selection.GetEnd() < selection.GetStart())
            std::abort();
        break;
    }
    case 1: {
        CAudioFilePrms prms;
        // No invariant is checked afterwards; this case exercises only the reading itself.
        ReadRecord(prms, body, size);
        break;
    }
    case 2: {
        CAudioMarker marker;
        ReadRecord(marker, body, size);
        if (marker.GetChannelCode() > 2)
            std::abort();
        break;
    }
    default: {
        CAudioRegion region;
        ReadRecord(region, body, size);
        if (region.GetRegionEnd() < region.GetRegionStart())
            std::abort();
        break;
    }
    }
    return 0;
}
