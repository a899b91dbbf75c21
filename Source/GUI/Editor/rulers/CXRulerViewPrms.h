#pragma once
// The creation record of every ruler: a background image of the resources
// (name and kind: 0 JPEG, 1 PNG) and the text style of its labels, read
// from the placeholder's properties asRV_C001 to asRV_C003.

#include <cstdint>
#include <string>

#include "CXViewPrms.h"

struct CXRulerViewPrms : CXViewPrms {
    std::string mImageName;
    std::int32_t mTextStyleID = 0;
    std::int32_t mImageKind = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};
