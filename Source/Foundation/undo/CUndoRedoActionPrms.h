#pragma once
// CUndoRedoActionPrms: the parameters an undo action is made from: the undo
// text shown in the menus ("Undo " followed by it), the number the caller
// gives the kind of edit, and the caller's data word and data pointer (not
// owned). The undo manager builds one for every action it prepares.

#include <cstdint>

#include "CXString.h"
#include "MacTypes.h"

class CUndoRedoActionPrms {
public:
    // The text given when the caller names none.
    static constexpr const char* kDefaultUndoText = "Edit";

    // A length-byte (Mac Roman) text, copied unchanged; null gives an empty text.
    CUndoRedoActionPrms(ConstStringPtr inUndoText, std::uint32_t inActionID, std::uint32_t inUserData,
                        void* inUserDataPtr);
    // A string, converted to Mac Roman and cut at 255 characters; null gives "Edit".
    CUndoRedoActionPrms(const CXString* inUndoText, std::uint32_t inActionID, std::uint32_t inUserData,
                        void* inUserDataPtr);
    virtual ~CUndoRedoActionPrms() = default;

    Str255 mUndoText{};
    std::uint32_t mActionID = 1;
    void* mUserDataPtr = nullptr;
    std::uint32_t mUserData = 0;
};
