/*
 * Each reader asks Find for its property, checks the type, then either sets the caller's field or
 * calls Fail. The status links the chain: Fail sets it, and Find then answers false for the reads
 * that follow, leaving their fields alone.
 */
#include "PlaceholderProperties.h"

#include <cmath>

#include <QObject>
#include <QVariant>

#include "CAppError.h"
#include "ControlID.h"
#include "StatusCodes.h"

namespace {
// Shared by all readers and not cleared by a later success, so check the status before using this
// text.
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

bool PlaceholderProperties::Find(OSType inTag, QVariant& outValue, std::string& outName) const
{
    // A null placeholder counts as having no properties, which is no failure. A chain constructed
    // with a failed status reads nothing and passes that status on.
    if (mStatus != kStatusNoErr || mPlaceholder == nullptr)
        return false;
    outName = PropertyName(mCreator, inTag);
    outValue = mPlaceholder->property(outName.c_str());
    return outValue.isValid();
}

void PlaceholderProperties::Fail(const std::string& inName, const std::string& inWhy)
{
    // The placeholder is not null here, since the readers call Fail only after Find has found a
    // property.
    sLastFailure = "property " + inName + " of " + mPlaceholder->objectName().toStdString() + " " + inWhy;
    DoErrorDebug(sLastFailure.c_str(), kStatusBadArgument);
    mStatus = kStatusBadArgument;
}

PlaceholderProperties& PlaceholderProperties::Long(OSType inTag, std::int32_t& ioValue)
{
    QVariant value;
    std::string name;
    if (!Find(inTag, value, name))
        return *this;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // Booleans are refused by type because QVariant would convert true to 1. The range is checked
    // before the cast, so 2147483648 fails instead of wrapping.
    if (!ok || value.typeId() == QMetaType::Bool || number < INT32_MIN || number > INT32_MAX)
        Fail(name, "must be a whole 32-bit number");
    else
        ioValue = static_cast<std::int32_t>(number);
    return *this;
}

PlaceholderProperties& PlaceholderProperties::Bool(OSType inTag, bool& ioValue)
{
    QVariant value;
    std::string name;
    if (!Find(inTag, value, name))
        return *this;
    bool ok = value.typeId() == QMetaType::Bool;
    // The conversion also updates ok, so the text "true" fails as no number, while any nonzero
    // number gives true.
    const bool flag = ok ? value.toBool() : value.toLongLong(&ok) != 0;
    if (!ok)
        Fail(name, "must be true, false or a number");
    else
        ioValue = flag;
    return *this;
}

PlaceholderProperties& PlaceholderProperties::Double(OSType inTag, double& ioValue)
{
    QVariant value;
    std::string name;
    if (!Find(inTag, value, name))
        return *this;
    bool ok = value.typeId() != QMetaType::Bool;
    const double number = ok ? value.toDouble(&ok) : 0.0;
    // Infinity and NaN pass the conversion as doubles, hence the separate test.
    if (!ok || !std::isfinite(number))
        Fail(name, "must be a finite number");
    else
        ioValue = number;
    return *this;
}

PlaceholderProperties& PlaceholderProperties::Text(OSType inTag, std::string& ioValue)
{
    QVariant value;
    std::string name;
    if (!Find(inTag, value, name))
        return *this;
    // Checked first because toString would quietly turn the number 12 into "12".
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
        Fail(name, "must be a text");
        return *this;
    }
    const std::string text = value.toString().toStdString();
    // The limit counts UTF-8 bytes, not characters: 128 two-byte letters make 256 and fail.
    if (text.size() > 255)
        Fail(name, "is " + std::to_string(text.size()) + " bytes long, at most 255 fit");
    else
        ioValue = text;
    return *this;
}
