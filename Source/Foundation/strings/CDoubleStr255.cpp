/*
 * Formats a number through FormatFixedLayoutNumber and stores the text as a length-byte string,
 * taking any nonzero flag byte as true.
 */
#include "CDoubleStr255.h"

#include "CXString.h"

void CDoubleStr255::Assign(double inValue, unsigned long inIntegerDigits, unsigned long inFractionDigits,
                           unsigned char inPlusSign, unsigned char inBlankFill)
{
    const std::string text =
        FormatFixedLayoutNumber(inValue, inIntegerDigits, inFractionDigits, inPlusSign != 0, inBlankFill != 0);
    AssignBytes(text.data(), text.size());
}
