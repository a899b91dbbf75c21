// Banks and programs given to the built-in effects (a user's default bank,
// a preset file): whatever values they carry, loading answers a status and
// the effect then processes a block without reading outside its buffers.
// The first byte picks the effect; the record's effect ID is set to the
// effect's own so that the values reach it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CBuiltInEffectTable.h"
#include "CVelmoEffect.h"
#include "FuzzMemoryStream.h"

namespace {

constexpr std::int32_t kIDs[] = {7, 9, 16, 17, 18, 19};

void Run(CAudioEffect& ioEffect)
{
    std::vector<float> left(256, 0.25f);
    std::vector<float> right(256, -0.25f);
    std::vector<float> outLeft(256);
    std::vector<float> outRight(256);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    std::uint32_t produced = 0;
    for (int block = 0; block < 4; ++block)
        ioEffect.ProcessAudioBuffers(0, in, out, 2, 256, &produced, 0, 44100.0f, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize < 1)
        return 0;
    const std::int32_t id = kIDs[inData[0] % (sizeof kIDs / sizeof kIDs[0])];
    std::vector<std::uint8_t> record(inData + 1, inData + inSize);
    CAudioEffect* effect = nullptr;
    if (CBuiltInEffectTable::Create(id, 44100, &effect) != 0)
        return 0;
    std::uint32_t on = 1;
    effect->DoCommand(kAGCmdTurnOn, &on);
    if (record.size() >= 20) {
        const OSType uniqueID = effect->GetEffUniqueID();
        for (int k = 0; k < 4; ++k)
            record[16 + k] = static_cast<std::uint8_t>(uniqueID >> (24 - 8 * k));
    }
    {
        FuzzMemoryStream stream(record.data(), record.size());
        effect->DoLoadBank(&stream);
        Run(*effect);
    }
    {
        FuzzMemoryStream stream(record.data(), record.size());
        effect->DoLoadPreset(&stream);
        Run(*effect);
    }
    effect->Release(nullptr);
    return 0;
}
