/*
 * Default record transfers that leave the stream alone, report a length of zero and succeed.
 */
#include "CStreamUser.h"

OSStatus CStreamUser::ReadFromStream(CXStream*, std::uint32_t* outLength)
{
    if (outLength != nullptr)
        *outLength = 0;
    return 0;
}

OSStatus CStreamUser::WriteToStream(CXStream*, std::uint32_t* outLength)
{
    if (outLength != nullptr)
        *outLength = 0;
    return 0;
}
