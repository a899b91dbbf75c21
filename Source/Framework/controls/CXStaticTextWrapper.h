#pragma once
// The wrapper of a static text (a QLabel of an interface file): sets and
// reads its text; slider labels and many dialogs use it.

#include <string>

#include "CXControlWrapper.h"

class CXStaticTextWrapper : public CXControlWrapper {
public:
    using CXControlWrapper::CXControlWrapper;

    // The text, at most 255 bytes.
    std::string GetDescriptor() const override;
};
