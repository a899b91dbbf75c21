#pragma once
// CDoubleStr255: a number in a fixed layout (sign, filled integer digits,
// truncated fraction digits) as a length-byte string, used by the value
// displays of controls.

#include "LString.h"

class CDoubleStr255 : public LStr255 {
public:
    CDoubleStr255() = default;

    // The same layout as the five-argument CXString::Assign.
    void Assign(double inValue, unsigned long inIntegerDigits, unsigned long inFractionDigits,
                unsigned char inPlusSign, unsigned char inBlankFill);
    using LStr255::Assign;
};
