#pragma once
// Reads the control properties of an interface-file placeholder: dynamic
// properties named creator_tag ("Cxvw_A001", "cBtn_C003"). An absent property
// leaves the field as it is; a property of the wrong type (text where a
// number belongs) or a text longer than 255 bytes answers kStatusBadArgument
// and names the property in the failure text.

#include <cstdint>
#include <string>

#include "MacTypes.h"

class QObject;

class PlaceholderProperties {
public:
    static OSStatus ReadLong(const QObject* inPlaceholder, OSType inCreator, OSType inTag, std::int32_t& ioValue);
    static OSStatus ReadBool(const QObject* inPlaceholder, OSType inCreator, OSType inTag, bool& ioValue);
    static OSStatus ReadText(const QObject* inPlaceholder, OSType inCreator, OSType inTag, std::string& ioValue);

    // "Cxvw_A001".
    static std::string PropertyName(OSType inCreator, OSType inTag);
    // The text of the last failure (for reports and tests).
    static const std::string& GetLastFailure();

private:
    static OSStatus Fail(const QObject* inPlaceholder, const std::string& inName, const std::string& inWhy);
};
