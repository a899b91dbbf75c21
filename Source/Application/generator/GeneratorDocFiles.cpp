/*
 * Reports a failed document start and looks up window names, each with a general text to fall back
 * on when no specific one is found.
 */
#include "GeneratorDocFiles.h"

#include "CAppError.h"
#include "CResourceUtilities.h"
#include "CXAlert.h"
#include "StatusCodes.h"

void AlertGeneratorDocFailure(OSStatus inCode)
{
    if (!DoErrorByCode(inCode, 0))
        DoErrorByID("AppErrors",
                    "Sorry, an error occurred during the initialization of this module. It was not possible to "
                    "proceed to open it.",
                    0);
}

std::string DocWindowName(std::int16_t inIndex, const char* inFallback)
{
    // The resource text is a Pascal string: its first byte is the length, at most 255, so 256
    // bytes hold any of them. An empty item counts as missing.
    unsigned char text[256] = {0};
    if (CResourceUtilities::GetStringByID(1001, inIndex, text) == kStatusNoErr && text[0] > 0)
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    return inFallback;
}
