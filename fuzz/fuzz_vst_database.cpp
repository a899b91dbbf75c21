// The plug-in database file: any input answers a status without a crash,
// and a length the file cannot hold allocates nothing.

#include <cstddef>
#include <cstdint>

#include "CVSTPlugInDatabase.h"
#include "FuzzMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    FuzzMemoryStream stream(inData, inSize);
    CVSTPlugInDatabase database;
    database.Load(&stream);
    FuzzMemoryStream out(nullptr, 0);
    database.Save(&out);
    return 0;
}
