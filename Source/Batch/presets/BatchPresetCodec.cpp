/*
 * Reads and writes the fixed parts of a preset in one field order, so a change to a reader needs
 * the same change in its writer. The caller runs the header, the generator's record and the
 * settings in turn on one stream, whose position carries over between them. Stream failures arrive
 * as exceptions, which all but WriteHeader turn into a status.
 */
#include "BatchPresetCodec.h"

#include <algorithm>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CProjectClient.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace BatchPresetCodec {

namespace {

// Only LException becomes a status; any other exception passes through to the caller.
template <typename Body>
OSStatus Guarded(Body&& inBody)
{
    try {
        inBody();
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

} // namespace

OSStatus ReadHeader(CXStream& inStream)
{
    int id = 0;
    float version = 0.0f;
    if (const OSStatus status = Guarded([&] { inStream >> id >> version; }); status != kStatusNoErr)
        return status;
    if (static_cast<OSType>(id) != kPresetIDCode)
        return kStatusProjectDataForeign;
    // A NaN version is not a version this program wrote.
    if (!(version >= kPresetVersion))
        return kStatusProjectVersionUnreadable;
    return kStatusNoErr;
}

// Not guarded: a failing stream throws out of here, so the caller has to catch it.
void WriteHeader(CXStream& ioStream)
{
    ioStream << static_cast<int>(kPresetIDCode) << kPresetVersion;
}

OSStatus ReadSettings(CXStream& inStream, BatchSettings& ioSettings)
{
    return Guarded([&] {
        BatchOutFilePrms& out = ioSettings.out;
        unsigned char pad[3];
        inStream >> out.fileFormat >> out.channels >> out.monoSource >> out.bits >> out.float32;
        // Steps over the padding: 17 bytes precede it, so the rate starts at byte 20 of the block.
        inStream.ReadBlock(pad, sizeof pad);
        inStream >> out.sampleRate >> out.quality;
        inStream >> ioSettings.normalizeTo >> ioSettings.fadeIn >> ioSettings.fadeOut >> ioSettings.fadeInExp >>
            ioSettings.fadeOutExp;
        unsigned int count = 0;
        inStream >> count;
        if (count > kBatchSwitchCount) {
            DoErrorDebug("WARNING: Illegal parameter in CBatchProcessor::DoReadPresetData", kStatusBadArgument);
            count = kBatchSwitchCount;
        }
        // A stored count of 100 fills switches 0 to 99 and leaves 100 to 127 as the caller set
        // them; 200 is cut to 128 and the other 72 bytes stay unread.
        inStream.ReadBlock(ioSettings.switches.data(), count);
    });
}

OSStatus WriteSettings(CXStream& ioStream, const BatchSettings& inSettings)
{
    return Guarded([&] {
        const BatchOutFilePrms& out = inSettings.out;
        const unsigned char pad[3] = {0, 0, 0};
        ioStream << out.fileFormat << out.channels << out.monoSource << out.bits << out.float32;
        ioStream.WriteBlock(pad, sizeof pad);
        ioStream << out.sampleRate << out.quality;
        ioStream << inSettings.normalizeTo << inSettings.fadeIn << inSettings.fadeOut << inSettings.fadeInExp
                 << inSettings.fadeOutExp;
        ioStream << static_cast<unsigned int>(kBatchSwitchCount);
        ioStream.WriteBlock(inSettings.switches.data(), kBatchSwitchCount);
    });
}

} // namespace BatchPresetCodec
