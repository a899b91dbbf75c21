#pragma once
// A view's identity in its window: a four-character signature and a number.
// In interface files it is the property controlID ("cBtn:10152") and the
// object name (cBtn_10152); lookups match either.

#include <cstdint>
#include <string>

#include "MacTypes.h"

struct ControlID {
    OSType signature = 0;
    std::int32_t id = 0;
    friend bool operator==(const ControlID&, const ControlID&) = default;

    // "cBtn:10152".
    std::string ToString() const;
    // The object-name form "cBtn_10152".
    std::string ToObjectName() const;
    // Reads either form; false when the text is neither.
    static bool Parse(const std::string& inText, ControlID& outID);
    static std::string SignatureText(OSType inSignature);
};
