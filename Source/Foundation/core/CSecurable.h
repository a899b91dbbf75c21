#pragma once
// The single owner of an object. Owned records (markers, regions) take the
// caller's owner token in every setter and refuse a foreign one. An object
// without an owner accepts the null token as its owner's, so that the owning
// class can set a record up before it takes ownership.

#include "MacTypes.h"

class CSecurable {
public:
    CSecurable() = default;

    // 0; kStatusAlreadyOwned (nothing changes) when an owner is set already.
    OSStatus SetOwner(void* inOwner, bool inOwned);
    // 0; kStatusNotOwner (nothing changes) when inOwner is not the owner.
    OSStatus ReleaseOwner(void* inOwner);
    // True when inOwner is the owner (a null token matches no owner).
    bool ValidateOwner(void* inOwner) const { return inOwner == mOwner; }
    // ValidateOwner for a setter: a foreign token is also reported as a
    // warning naming inSetter ("Class::Setter").
    bool CheckOwner(void* inOwner, const char* inSetter) const;

private:
    std::int32_t mOwned = 0;
    void* mOwner = nullptr;
};
