#pragma once
// The parameters a view is initialised with: each creation-record field
// travels under its four-character tag as 'long', 'shor', 'bool', 'doub' or
// 'pstr' (text, UTF-8, at most 255 bytes: longer texts are cut on a code
// point). A view reads only the tags it knows; absent ones keep defaults.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "MacTypes.h"

class ParamBag {
public:
    using Value = std::variant<std::int32_t, std::int16_t, bool, double, std::string>;

    void SetLong(OSType inTag, std::int32_t inValue) { mValues[inTag] = inValue; }
    void SetShort(OSType inTag, std::int16_t inValue) { mValues[inTag] = inValue; }
    void SetBool(OSType inTag, bool inValue) { mValues[inTag] = inValue; }
    void SetDouble(OSType inTag, double inValue) { mValues[inTag] = inValue; }
    void SetPStr(OSType inTag, const std::string& inText) { mValues[inTag] = CutText(inText); }

    bool Has(OSType inTag) const { return mValues.count(inTag) != 0; }
    std::optional<std::int32_t> GetLong(OSType inTag) const;
    std::optional<std::int16_t> GetShort(OSType inTag) const;
    std::optional<bool> GetBool(OSType inTag) const;
    std::optional<double> GetDouble(OSType inTag) const;
    std::optional<std::string> GetPStr(OSType inTag) const;

    // The text cut to at most 255 bytes without splitting a UTF-8 sequence.
    static std::string CutText(const std::string& inText);

private:
    template <typename T> std::optional<T> Get(OSType inTag) const
    {
        const auto found = mValues.find(inTag);
        if (found == mValues.end())
            return std::nullopt;
        if (const T* value = std::get_if<T>(&found->second))
            return *value;
        return std::nullopt;
    }
    std::map<OSType, Value> mValues;
};
