/*
 * Stores one owner token and compares it by address: SetOwner fills an empty slot, ReleaseOwner
 * empties it for the matching token, and CheckOwner reports a mismatch on behalf of a setter.
 */
#include "CSecurable.h"

#include <string>

#include "CAppError.h"
#include "StatusCodes.h"

OSStatus CSecurable::SetOwner(void* inOwner, bool inOwned)
{
    if (mOwner != nullptr) {
        DoErrorDebug("Warning: Object already owned in CSecurable::SetOwner()", kStatusGeneralFailure);
        return kStatusAlreadyOwned;
    }
    mOwned = inOwned ? 1 : 0;
    mOwner = inOwner;
    return kStatusNoErr;
}

OSStatus CSecurable::ReleaseOwner(void* inOwner)
{
    // Without an owner, a null token matches here and the answer is 0.
    if (inOwner != mOwner) {
        DoErrorDebug("Warning: Invalid owner in CSecurable::ReleaseOwner()", kStatusGeneralFailure);
        return kStatusNotOwner;
    }
    mOwner = nullptr;
    mOwned = 0;
    return kStatusNoErr;
}

bool CSecurable::CheckOwner(void* inOwner, const char* inSetter) const
{
    if (ValidateOwner(inOwner))
        return true;
    const std::string text = std::string("Warning: Invalid owner in ") + inSetter + "()";
    DoErrorDebug(text.c_str(), kStatusGeneralFailure);
    return false;
}
