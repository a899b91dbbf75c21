#pragma once
// The creators of the built-in effects of this library, handed to the table
// of built-in effects when it is first used.

#include <functional>

#include "CBuiltInEffectTable.h"
#include "CAudioEffect.h"

using BuiltInEffectRegistrar = std::function<void(std::int32_t, CBuiltInEffectTable::Creator)>;

void RegisterBuiltInEffectCreators(const BuiltInEffectRegistrar& inRegister);

// Makes a T, runs inInitialize on it and hands it out with the caller's
// reference; a failed creation answers 'nilP', a failed initialisation its
// status (the effect is released).
template <class T, class Init>
OSStatus CreateBuiltInEffect(CAudioEffect** outEffect, Init inInitialize)
{
    *outEffect = nullptr;
    T* effect = nullptr;
    try {
        effect = new T();
    } catch (...) {
        return kStatusNilPointer;
    }
    const OSStatus status = inInitialize(*effect);
    if (status != 0) {
        effect->Release(nullptr);
        return status;
    }
    *outEffect = effect;
    return 0;
}
