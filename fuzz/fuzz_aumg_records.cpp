// 'AuMg' preset and bank records read by the LV2 host into a loaded eg-amp:
// any input answers a status without a crash, a length past the record's end
// reads nothing, and the Turtle text of the state goes through lilv's parser
// only when the header names the loaded plug-in.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CAUPlugIn.h"
#include "CLV2World.h"
#include "FuzzMemoryStream.h"

namespace {

CAUPlugIn* gPlugIn = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("LV2_PATH", "/usr/lib/lv2", 0);
    if (const CLV2World::PlugInEntry* entry = CLV2World::Get().FindPlugIn(std::string("http://lv2plug.in/plugins/eg-amp"));
        entry != nullptr) {
        gPlugIn = new CAUPlugIn;
        if (gPlugIn->Load(entry->description, 44100.0f, 1) != 0) {
            gPlugIn->Release(nullptr);
            gPlugIn = nullptr;
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (gPlugIn == nullptr)
        return 0;
    {
        FuzzMemoryStream stream(inData, inSize);
        gPlugIn->DoLoadPreset(&stream);
    }
    {
        FuzzMemoryStream stream(inData, inSize);
        gPlugIn->DoLoadBank(&stream);
    }
    return 0;
}
