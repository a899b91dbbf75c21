#pragma once
// CResourceUtilities: the program's localised texts (strings tables), the
// texts of its string lists, and the cursor. Texts come from Resources/ (see
// AppResources).

#include <cstdint>

#include "CXString.h"
#include "MacTypes.h"

// The string-list entry is missing or empty.
constexpr OSStatus kStatusResourceNotFound = -192;

class CResourceUtilities {
public:
    // The key's translation in the named strings table, or the key itself.
    static CXString GetStringByID(const char* inTable, const char* inKey);

    // The same into a string: 0; the short form of 'nilP' without an out
    // string; 2397 when there is no text (a null key).
    static OSStatus GetStringByID(const char* inTable, const char* inKey, CXString* outText);

    // Entry inIndex of a string list as a Mac Roman length-byte string:
    // 0, or -192 for an empty or missing entry (the out string is then empty).
    static OSStatus GetStringByID(std::int16_t inListID, std::int16_t inIndex, StringPtr outText);

    // Sets a window's title to entry inIndex of a string list (the window's
    // SetDescriptor with a length-byte text). A missing entry leaves the
    // title as it is. Any window class with that setter serves, so this
    // layer needs none of the view framework: 0, or the short form of
    // 'nilP' for a null window.
    template <typename Window>
    static OSStatus LoadWindowTitle(Window* inWindow, std::int16_t inListID, std::int16_t inIndex)
    {
        if (inWindow == nullptr)
            return ToShortStatus(kErrNilPointer);
        Str255 title = {0};
        if (GetStringByID(inListID, inIndex, title) == 0 && title[0] > 0)
            inWindow->SetDescriptor(title);
        return 0;
    }

    // The cursor. Without a display these do nothing and answer 0.
    static void SetArrowCursor();
    static void SetWatchCursor();
    static OSStatus SetCursor(std::uint16_t inResourceID);

    // The application's resource file (kept for the callers that pass it on).
    static void SetAppResFileNum(std::int16_t inFileNumber);
};

extern std::int16_t gAppResFileNum;
