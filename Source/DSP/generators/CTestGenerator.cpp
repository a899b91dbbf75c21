/*
 * Fills the output with constants after checking the pointers it is about to use. A failed check
 * is thrown as an LException and leaves Process as a status, before any sample is written. inAdd
 * is ignored.
 */
#include "CTestGenerator.h"

#include <algorithm>

#include "CAppError.h"

OSStatus CTestGenerator::Process(float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t,
                                 void*)
{
    try {
        LException::ThrowIfNil(outOutput);
        LException::ThrowIfNot(inChannels > 0);
        // With three or more channels only the first two are written.
        if (inChannels == 1) {
            LException::ThrowIfNil(outOutput[0]);
            std::fill(outOutput[0], outOutput[0] + inFrames, -1.0f);
        } else {
            LException::ThrowIfNil(outOutput[0]);
            LException::ThrowIfNil(outOutput[1]);
            std::fill(outOutput[0], outOutput[0] + inFrames, 1.0f);
            std::fill(outOutput[1], outOutput[1] + inFrames, -1.0f);
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CTestGenerator::Process Failed.", e.GetErrorCode());
        return StatusFromException(e.GetErrorCode());
    }
}
