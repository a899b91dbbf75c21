/*
 * Reads a static text and cuts it to the permitted length.
 */
#include "CXStaticTextWrapper.h"

#include "ParamBag.h"

std::string CXStaticTextWrapper::GetDescriptor() const
{
    return ParamBag::CutText(CXControlWrapper::GetDescriptor());
}
