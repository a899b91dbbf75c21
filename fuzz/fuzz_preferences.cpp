// Reads arbitrary bytes as a preferences file, group by group: each reader
// stays within the bytes whatever the chunk lengths say, and a group that
// reads is written back and must read again to the same record.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CGeneralVELMOPref.h"
#include "CVELMOAudioPref.h"
#include "CVELMOEditorPref.h"
#include "CVELMONetworkPref.h"
#include "CVELMOPlugInsPref.h"
#include "FuzzMemoryStream.h"

namespace {

template <class Group>
void Check(const std::uint8_t* inData, std::size_t inSize)
{
    Group group;
    FuzzMemoryStream stream(inData, inSize);
    if (group.LoadDataFromFile(&stream) != 0)
        return;
    FuzzMemoryStream written(nullptr, 0);
    if (group.SaveDataToFile(&written) != 0)
        std::abort();
    Group again;
    written.SetMarker(0, CXStream::kFromStart);
    if (again.LoadDataFromFile(&written) != 0 ||
        std::memcmp(again.GetData(), group.GetData(), group.GetRecordSize()) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    Check<CGeneralVELMOPref>(inData, inSize);
    Check<CVELMOEditorPref>(inData, inSize);
    Check<CVELMONetworkPref>(inData, inSize);
    Check<CVELMOPlugInsPref>(inData, inSize);
    Check<CVELMOAudioPref>(inData, inSize);
    return 0;
}
