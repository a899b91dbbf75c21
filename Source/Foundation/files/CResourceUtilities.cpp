/*
 * Fetches texts from AppResources and hands them out as CXString or length-byte strings. The
 * status form of the key lookup wraps the plain one and turns an LException into a short status,
 * while the cursor calls change nothing.
 */
#include "CResourceUtilities.h"

#include "AppResources.h"
#include "CAppError.h"
#include "LString.h"
#include "StatusCodes.h"

std::int16_t gAppResFileNum = 0;

CXString CResourceUtilities::GetStringByID(const char* inTable, const char* inKey)
{
    if (inKey == nullptr)
        return CXString();
    return CXString(AppResources::CopyLocalizedString(inTable == nullptr ? "" : inTable, inKey));
}

OSStatus CResourceUtilities::GetStringByID(const char* inTable, const char* inKey, CXString* outText)
{
    try {
        // Null arguments are thrown, so both go through the one handler that logs the code and
        // shortens it.
        LException::ThrowIfNil(outText);
        if (inKey == nullptr)
            LException::Throw(kStatusBadArgument);
        outText->Assign(GetStringByID(inTable, inKey));
        return 0;
    } catch (const LException& error) {
        DoErrorDebug("CResourceUtilities::GetStringByID FAILED", error.GetErrorCode());
        return ToShortStatus(error.GetErrorCode());
    }
}

OSStatus CResourceUtilities::GetStringByID(std::int16_t inListID, std::int16_t inIndex, StringPtr outText)
{
    if (outText == nullptr)
        return ToShortStatus(kErrNilPointer);
    const LStr255 text(std::string_view(AppResources::GetIndString(inListID, inIndex)));
    // The extra 1 is the length byte: "OK" copies 3 bytes, and an empty text still writes its 0.
    std::copy(text.GetStringPtr(), text.GetStringPtr() + text.Length() + 1, outText);
    return text.IsEmpty() ? kStatusResourceNotFound : 0;
}

void CResourceUtilities::SetArrowCursor() {}

void CResourceUtilities::SetWatchCursor() {}

OSStatus CResourceUtilities::SetCursor(std::uint16_t inResourceID)
{
    if (inResourceID == 0)
        SetArrowCursor();
    return 0;
}

void CResourceUtilities::SetAppResFileNum(std::int16_t inFileNumber)
{
    gAppResFileNum = inFileNumber;
}
