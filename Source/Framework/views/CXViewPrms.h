#pragma once
// The creation record every view shares: value message, title, font ID and
// justification ID (control properties Cxvw_A001 to Cxvw_A004). Each view
// class with settings of its own has a record named after it, derived from
// its base view's record.

#include <cstdint>
#include <string>

#include "MacTypes.h"

class ParamBag;
class QObject;

constexpr OSType kCreatorView = TypeCode("Cxvw");
constexpr OSType kTagA001 = TypeCode("A001");
constexpr OSType kTagA002 = TypeCode("A002");
constexpr OSType kTagA003 = TypeCode("A003");
constexpr OSType kTagA004 = TypeCode("A004");

struct CXViewPrms {
    CXViewPrms() = default;
    CXViewPrms(std::int32_t inValueMessage, const std::string& inTitle, std::int32_t inFontID,
               std::int32_t inJustID)
        : mValueMessage(inValueMessage), mTitle(inTitle), mFontID(inFontID), mJustID(inJustID)
    {
    }
    virtual ~CXViewPrms() = default;

    std::int32_t mValueMessage = 0;
    std::string mTitle;
    std::int32_t mFontID = 0;
    std::int32_t mJustID = 1;

    // Reads the placeholder's properties into the record (absent ones keep
    // the defaults); kStatusBadArgument for a mistyped or over-long one.
    virtual OSStatus GetProperties(const QObject* inPlaceholder);
    // Writes the record into the initialisation parameters.
    virtual void PrepareInitialize(ParamBag& ioParams) const;
};
