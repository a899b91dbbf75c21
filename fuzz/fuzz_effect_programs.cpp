// Program and bank files (fxProgram, fxBank and the older layouts) read by
// the effect's loaders: any input answers a status without a crash, and a
// count the file cannot hold allocates nothing.

#include <cstddef>
#include <cstdint>

#include "CAudioEffectBnk.h"
#include "CAudioEffectPrg.h"
#include "FuzzMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    {
        FuzzMemoryStream stream(inData, inSize);
        CAudioEffectPrg program;
        if (program.Load(&stream) == 0) {
            FuzzMemoryStream out(nullptr, 0);
            program.Save(&out);
        }
    }
    {
        FuzzMemoryStream stream(inData, inSize);
        CAudioEffectBnk bank;
        if (bank.Load(&stream) == 0) {
            FuzzMemoryStream out(nullptr, 0);
            bank.Save(&out);
        }
    }
    return 0;
}
