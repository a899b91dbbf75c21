/*
 * Turns a placeholder's dynamic properties into checked 32-bit numbers, flags and short texts.
 * Each reader builds the property name, looks it up and writes the caller's value only after its
 * checks pass, so a failure leaves that value unchanged. Failures go through Fail, which keeps one
 * text shared by the readers.
 */
#include "PlaceholderProperties.h"

#include <QObject>
#include <QVariant>

#include "CAppError.h"
#include "ControlID.h"
#include "StatusCodes.h"

namespace {
// Replaced by the next failure but not cleared by a successful read, so it is meaningful only
// right after a bad status.
std::string sLastFailure;
}

std::string PlaceholderProperties::PropertyName(OSType inCreator, OSType inTag)
{
    return ControlID::SignatureText(inCreator) + "_" + ControlID::SignatureText(inTag);
}

const std::string& PlaceholderProperties::GetLastFailure()
{
    return sLastFailure;
}

OSStatus PlaceholderProperties::Fail(const QObject* inPlaceholder, const std::string& inName, const std::string& inWhy)
{
    // Needs a placeholder that is not null; the readers return before this point for a null one.
    sLastFailure = "property " + inName + " of " + inPlaceholder->objectName().toStdString() + " " + inWhy;
    DoErrorDebug(sLastFailure.c_str(), kStatusBadArgument);
    return kStatusBadArgument;
}

OSStatus PlaceholderProperties::ReadLong(const QObject* inPlaceholder, OSType inCreator, OSType inTag,
                                         std::int32_t& ioValue)
{
    if (inPlaceholder == nullptr)
        return kStatusNoErr;
    const std::string name = PropertyName(inCreator, inTag);
    const QVariant value = inPlaceholder->property(name.c_str());
    if (!value.isValid())
        return kStatusNoErr;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // A bool would convert to 0 or 1, so it is refused by type. The 64-bit number lets 2147483648
    // be caught here instead of changing value in the cast.
    if (!ok || value.typeId() == QMetaType::Bool || number < INT32_MIN || number > INT32_MAX)
        return Fail(inPlaceholder, name, "must be a whole 32-bit number");
    ioValue = static_cast<std::int32_t>(number);
    return kStatusNoErr;
}

OSStatus PlaceholderProperties::ReadBool(const QObject* inPlaceholder, OSType inCreator, OSType inTag, bool& ioValue)
{
    if (inPlaceholder == nullptr)
        return kStatusNoErr;
    const std::string name = PropertyName(inCreator, inTag);
    const QVariant value = inPlaceholder->property(name.c_str());
    if (!value.isValid())
        return kStatusNoErr;
    if (value.typeId() == QMetaType::Bool) {
        ioValue = value.toBool();
        return kStatusNoErr;
    }
    // Numeric text counts too: "0" gives false and "2" true, while the text "true" does not
    // convert and fails.
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return Fail(inPlaceholder, name, "must be true, false or a number");
    ioValue = number != 0;
    return kStatusNoErr;
}

OSStatus PlaceholderProperties::ReadText(const QObject* inPlaceholder, OSType inCreator, OSType inTag,
                                         std::string& ioValue)
{
    if (inPlaceholder == nullptr)
        return kStatusNoErr;
    const std::string name = PropertyName(inCreator, inTag);
    const QVariant value = inPlaceholder->property(name.c_str());
    if (!value.isValid())
        return kStatusNoErr;
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return Fail(inPlaceholder, name, "must be a text");
    const std::string text = value.toString().toStdString();
    // Counts UTF-8 bytes, not characters: 128 letters of two bytes each make 256 and are refused.
    if (text.size() > 255)
        return Fail(inPlaceholder, name, "is " + std::to_string(text.size()) + " bytes long, at most 255 fit");
    ioValue = text;
    return kStatusNoErr;
}
