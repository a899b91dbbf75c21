#pragma once
// Reads the control properties of an interface-file placeholder: dynamic
// properties named creator_tag ("Cxvw_A001", "cBtn_C003"). An absent property
// leaves the field as it is; a property of the wrong type (text where a
// number belongs) or a text longer than 255 bytes answers kStatusBadArgument
// and names the property in the failure text. Reads chain; after the first
// failure the rest are skipped:
//   return PlaceholderProperties(placeholder, 'cBtn').Long('C003', first).Text('C001', up).Status();

#include <cstdint>
#include <string>

#include "MacTypes.h"

class QObject;
class QVariant;

class PlaceholderProperties {
public:
    PlaceholderProperties(const QObject* inPlaceholder, OSType inCreator, OSStatus inStatus = 0)
        : mPlaceholder(inPlaceholder), mCreator(inCreator), mStatus(inStatus)
    {
    }

    PlaceholderProperties& Long(OSType inTag, std::int32_t& ioValue);
    PlaceholderProperties& Bool(OSType inTag, bool& ioValue);
    // A finite number (NaN and infinities fail).
    PlaceholderProperties& Double(OSType inTag, double& ioValue);
    PlaceholderProperties& Text(OSType inTag, std::string& ioValue);
    OSStatus Status() const { return mStatus; }

    // "Cxvw_A001".
    static std::string PropertyName(OSType inCreator, OSType inTag);
    // The text of the last failure (for reports and tests).
    static const std::string& GetLastFailure();

private:
    // The property's value when the chain goes on and the property is there.
    bool Find(OSType inTag, QVariant& outValue, std::string& outName) const;
    void Fail(const std::string& inName, const std::string& inWhy);

    const QObject* mPlaceholder;
    OSType mCreator;
    OSStatus mStatus;
};
