/*
 * Fills the parameter object from either a length-byte text or a CXString, storing the text in the
 * length-byte form that CUndoRedoAction takes over.
 */
#include "CUndoRedoActionPrms.h"

#include <cstring>

CUndoRedoActionPrms::CUndoRedoActionPrms(ConstStringPtr inUndoText, std::uint32_t inActionID,
                                         std::uint32_t inUserData, void* inUserDataPtr)
    : mActionID(inActionID), mUserDataPtr(inUserDataPtr), mUserData(inUserData)
{
    // Without a text the zero-initialised buffer stays as it is, which is already a valid empty
    // text.
    if (inUndoText != nullptr)
        std::memcpy(mUndoText, inUndoText, static_cast<std::size_t>(inUndoText[0]) + 1);
}

CUndoRedoActionPrms::CUndoRedoActionPrms(const CXString* inUndoText, std::uint32_t inActionID,
                                         std::uint32_t inUserData, void* inUserDataPtr)
    : mActionID(inActionID), mUserDataPtr(inUserDataPtr), mUserData(inUserData)
{
    const CXString text = inUndoText != nullptr ? *inUndoText : CXString(kDefaultUndoText);
    text.GetPString(mUndoText);
}
