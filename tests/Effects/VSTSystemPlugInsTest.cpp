// Debian's packaged VST plug-ins (dpf-plugins-vst, lsp-plugins-vst) through
// the manager and the host. Skipped where /usr/lib/vst is missing.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../Foundation/MemoryStream.h"
#include "CVSTPlugIn.h"
#include "CVSTPlugInManager.h"
#include "StForeignAllocations.h"
#include "VSTPlugInManagerFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemFolder = "/usr/lib/vst";

class VSTSystemPlugInsTest : public VSTPlugInManagerFixture {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(kSystemFolder))
            GTEST_SKIP() << "no " << kSystemFolder;
        VSTPlugInManagerFixture::SetUp();
        ::setenv("VST_PATH", kSystemFolder, 1);
    }
};

bool IsListedUnderItsVendor(const CVSTPlugInManager& inManager, std::int16_t inKind, const std::string& inPath)
{
    const auto& list = inKind == CVSTPlugInManager::kEffectKind ? inManager.GetEffects() : inManager.GetSynths();
    CPlugInFolder* root =
        inKind == CVSTPlugInManager::kEffectKind ? inManager.GetEffxPluginFolder() : inManager.GetInstPluginFolder();
    for (std::size_t p = 0; p < list.size(); ++p) {
        if (list[p].path != inPath)
            continue;
        CPlugInFolder* vendor = root->FetchFolderByName(LStr255::FromUTF8Bytes(list[p].description.vendor));
        if (vendor == nullptr)
            return false;
        CPlugInFolder::PlugInFolderItem item;
        for (std::uint32_t i = 1; vendor->GetPlugInItemAt(i, &item); ++i)
            if (item.plugInID == p && LStr255(item.name).GetBytes() == CVSTPlugIn::GetBundleName(inPath))
                return true;
    }
    return false;
}

} // namespace

TEST_F(VSTSystemPlugInsTest, EveryPlugInIsListedUnderItsVendorAndTheSharedCoreFailsOnce)
{
    CVSTPlugInManager first;
    ASSERT_EQ(first.Initialize(), 0);
    std::set<std::string> unlisted;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSystemFolder)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || !path.ends_with(".so"))
            continue;
        ++files;
        if (!IsListedUnderItsVendor(first, CVSTPlugInManager::kEffectKind, path) &&
            !IsListedUnderItsVendor(first, CVSTPlugInManager::kInstrumentKind, path))
            unlisted.insert(CVSTPlugIn::GetBundleName(path));
    }
    EXPECT_GT(files, 10u);
    // LSP's shared core has no entry point: the only plug-in that fails.
    for (const std::string& name : unlisted)
        EXPECT_TRUE(name.starts_with("lsp-plugins-vst")) << name << " is not listed";
    EXPECT_EQ(first.GetFailedCount(), unlisted.size());
    EXPECT_EQ(first.GetValidatedCount(), files);
    EXPECT_NE(first.GetEffxPluginFolder()->FetchFolderByName(LStr255("DISTRHO")), nullptr);
    EXPECT_NE(first.GetInstPluginFolder()->FetchFolderByName(LStr255("falkTX")), nullptr);

    CVSTPlugInManager second;
    ASSERT_EQ(second.Initialize(), 0);
    EXPECT_EQ(second.GetValidatedCount(), 0u) << "nothing is opened again, the failed core neither";
    EXPECT_EQ(second.GetFailedCount(), unlisted.size());
    EXPECT_EQ(second.GetNumOfEffects(), first.GetNumOfEffects());
    EXPECT_EQ(second.GetNumOfSynths(), first.GetNumOfSynths());
}

// Preloading the suites' shared libraries for their plug-ins' children
// changes nothing in what a scan finds: every plug-in is described as a
// plain child of the program describes it, and the same ones fail.
TEST_F(VSTSystemPlugInsTest, PreloadedChildrenDescribeEveryPlugInAsPlainChildrenDo)
{
    std::map<std::string, VSTPlugInDescription> found[2];
    for (const bool preload : {false, true}) {
        CVSTPlugInManager::SetPreloadSharedLibraries(preload);
        CVSTPlugInManager manager;
        ASSERT_EQ(manager.VST_DBInitializeFile(), 0);
        ASSERT_EQ(manager.VST_DBClearDBFile(), 0);
        ASSERT_EQ(manager.Initialize(), 0);
        for (const auto& row : manager.GetDatabase().GetRows())
            found[preload ? 1 : 0][row.path] = row.description;
    }
    CVSTPlugInManager::SetPreloadSharedLibraries(true);
    EXPECT_GT(found[0].size(), 10u);
    ASSERT_EQ(found[1].size(), found[0].size());
    for (const auto& [path, description] : found[0])
        EXPECT_EQ(found[1][path], description) << path;
}

namespace {

constexpr std::uint32_t kBlock = 256;

std::string SystemPlugIn(const char* inName)
{
    const std::string path = std::string(kSystemFolder) + "/" + inName;
    return fs::exists(path) ? path : std::string();
}

// A test signal: a chirp-like sum that reaches every band of an equaliser.
void FillSignal(std::vector<float>& outLeft, std::vector<float>& outRight, std::uint32_t inBlock)
{
    for (std::uint32_t i = 0; i < kBlock; ++i) {
        const double t = static_cast<double>(inBlock * kBlock + i) / 44100.0;
        outLeft[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 80 * t) + 0.3 * std::sin(2 * M_PI * 1000 * t) +
                                        0.2 * std::sin(2 * M_PI * 9000 * t));
        outRight[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 150 * t) - 0.3 * std::sin(2 * M_PI * 5000 * t));
    }
}

// The smallest host there is: the same plug-in driven straight through dlopen.
VstIntPtr ProbeHost(AEffect*, VstInt32 inOpcode, VstInt32, VstIntPtr, void*, float)
{
    return inOpcode == audioMasterVersion ? 2400 : 0;
}

class DirectProbe {
public:
    explicit DirectProbe(const std::string& inPath)
    {
        void* library = ::dlopen(inPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(::dlsym(library, "VSTPluginMain"));
        if (entry == nullptr)
            entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(::dlsym(library, "main"));
        if (entry == nullptr)
            return;
        mEffect = entry(&ProbeHost);
        Dispatch(effOpen, 0, nullptr, 0.0f);
        Dispatch(effSetSampleRate, 0, nullptr, 44100.0f);
        Dispatch(effSetBlockSize, CVSTPlugIn::kMaxBlock, nullptr, 0.0f);
        Dispatch(effMainsChanged, 1, nullptr, 0.0f);
    }
    ~DirectProbe()
    {
        if (mEffect != nullptr) {
            Dispatch(effMainsChanged, 0, nullptr, 0.0f);
            Dispatch(effClose, 0, nullptr, 0.0f);
        }
    }
    VstIntPtr Dispatch(VstInt32 inOpcode, VstIntPtr inValue, void* inPtr, float inOpt)
    {
        return mEffect->dispatcher(mEffect, inOpcode, 0, inValue, inPtr, inOpt);
    }
    AEffect* mEffect = nullptr;
};

// Renders blocks of silence through a loaded instrument; true when any
// sample is not 0.
bool Sounds(CVSTPlugIn& inPlugIn, int inBlocks)
{
    std::vector<float> zero(kBlock, 0.0f), left(kBlock), right(kBlock);
    float* in[2] = {zero.data(), zero.data()};
    float* out[2] = {left.data(), right.data()};
    bool sounds = false;
    for (int b = 0; b < inBlocks; ++b) {
        std::uint32_t produced = 0;
        EXPECT_EQ(inPlugIn.ProcessAudioBuffers(0, in, out, 2, kBlock, &produced, 0, 44100.0f, 0), 0);
        EXPECT_EQ(produced, kBlock);
        for (std::uint32_t i = 0; i < kBlock; ++i)
            sounds = sounds || left[i] != 0.0f || right[i] != 0.0f;
    }
    return sounds;
}

} // namespace

TEST_F(VSTSystemPlugInsTest, ThreeBandEQOutputEqualsTheSamePlugInDrivenDirectly)
{
    const std::string path = SystemPlugIn("3BandEQ-vst.so");
    if (path.empty())
        GTEST_SKIP() << "no 3 Band EQ";
    CVSTPlugIn hosted;
    ASSERT_EQ(hosted.Load(path, 44100.0f), 0);
    ASSERT_EQ(hosted.DoTurnOn(1), 0);
    CAudioEffect::SetParameterMsg lowDown{0, 0.0f};
    ASSERT_EQ(hosted.DoCommand(kEffCmdSetParameterValue, &lowDown), 0);
    DirectProbe probe(path);
    ASSERT_NE(probe.mEffect, nullptr);
    probe.mEffect->setParameter(probe.mEffect, 0, 0.0f);

    std::vector<float> left(kBlock), right(kBlock), hostLeft(kBlock), hostRight(kBlock), probeLeft(kBlock),
        probeRight(kBlock);
    double inEnergy = 0.0, outEnergy = 0.0;
    for (std::uint32_t block = 0; block < 40; ++block) {
        FillSignal(left, right, block);
        float* in[2] = {left.data(), right.data()};
        float* hostOut[2] = {hostLeft.data(), hostRight.data()};
        std::uint32_t produced = 0;
        ASSERT_EQ(hosted.ProcessAudioBuffers(0, in, hostOut, 2, kBlock, &produced, 0, 44100.0f, 0), 0);
        ASSERT_EQ(produced, kBlock);
        // The probe gets its own copy: a plug-in may process in place.
        std::vector<float> copyLeft = left, copyRight = right;
        float* probeIn[2] = {copyLeft.data(), copyRight.data()};
        float* probeOut[2] = {probeLeft.data(), probeRight.data()};
        probe.mEffect->processReplacing(probe.mEffect, probeIn, probeOut, kBlock);
        for (std::uint32_t i = 0; i < kBlock; ++i) {
            ASSERT_EQ(hostLeft[i], probeLeft[i]) << "block " << block << " frame " << i;
            ASSERT_EQ(hostRight[i], probeRight[i]) << "block " << block << " frame " << i;
            inEnergy += static_cast<double>(left[i]) * left[i];
            outEnergy += static_cast<double>(hostLeft[i]) * hostLeft[i];
        }
    }
    EXPECT_LT(outEnergy, inEnergy) << "the low band is down";
}

TEST_F(VSTSystemPlugInsTest, KarsAndNekobiAreSilentUntilANoteOn)
{
    for (const char* name : {"Kars-vst.so", "Nekobi-vst.so"}) {
        const std::string path = SystemPlugIn(name);
        if (path.empty())
            continue;
        SCOPED_TRACE(name);
        CVSTPlugIn synth;
        ASSERT_EQ(synth.Load(path, 44100.0f), 0);
        ASSERT_TRUE(synth.ItWantsMidi());
        ASSERT_EQ(synth.DoTurnOn(1), 0);
        EXPECT_FALSE(Sounds(synth, 20));
        MIDIPacket noteOn{};
        noteOn.length = 3;
        noteOn.data[0] = 0x90;
        noteOn.data[1] = 57;
        noteOn.data[2] = 110;
        ASSERT_EQ(synth.DoCommand(110, &noteOn), 0);
        EXPECT_TRUE(Sounds(synth, 20));
    }
}

// A plug-in without programs keeps its whole state in its chunk: a bank and
// a preset (its program 0) both carry it into a fresh instance.
TEST_F(VSTSystemPlugInsTest, AnLSPChunkBankOrPresetRestoresItsStateInAFreshInstance)
{
    const std::string path = SystemPlugIn("lsp-plugins/compressor-stereo.so");
    if (path.empty())
        GTEST_SKIP() << "no LSP compressor";
    StForeignAllocations foreign; // LSP unloads its core library with memory still held
    CVSTPlugIn source;
    ASSERT_EQ(source.Load(path, 44100.0f), 0);
    ASSERT_TRUE(source.AcceptsProgramChunks());
    ASSERT_EQ(source.GetNumOfPrograms(), 0u) << "the state lives in the chunk only";
    const std::uint32_t count = source.GetNumOfParameters();
    ASSERT_GT(count, 8u);
    for (std::uint32_t i = 0; i < count; ++i) {
        const float value = source.GetParameterValue(i) < 0.5f ? 0.75f : 0.25f;
        CAudioEffect::SetParameterMsg change{static_cast<std::int32_t>(i), value};
        ASSERT_EQ(source.DoCommand(kEffCmdSetParameterValue, &change), 0);
    }

    for (const bool preset : {false, true}) {
        SCOPED_TRACE(preset ? "preset" : "bank");
        MemoryStream stream;
        ASSERT_EQ(preset ? source.DoSavePreset(&stream) : source.DoSaveBank(&stream), 0);

        // What the plug-in itself makes of its chunk (stepped parameters come
        // back on their steps).
        void* data = nullptr;
        std::int32_t length = 0;
        ASSERT_EQ(source.GetChunk(&data, preset ? 1 : 0, &length), 0);
        ASSERT_GT(length, 0);
        const std::vector<std::uint8_t> chunk(static_cast<std::uint8_t*>(data),
                                              static_cast<std::uint8_t*>(data) + length);
        CVSTPlugIn reference;
        ASSERT_EQ(reference.Load(path, 44100.0f), 0);
        ASSERT_EQ(reference.SetChunk(chunk.data(), preset ? 1 : 0, length), 0);

        CVSTPlugIn target;
        ASSERT_EQ(target.Load(path, 44100.0f), 0);
        std::uint32_t differing = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            differing += target.GetParameterValue(i) != reference.GetParameterValue(i) ? 1 : 0;
        ASSERT_GT(differing, count / 2) << "a fresh instance starts elsewhere";
        stream.SetMarker(0, CXStream::kFromStart);
        ASSERT_EQ(preset ? target.DoLoadPreset(&stream) : target.DoLoadBank(&stream), 0);
        for (std::uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(target.GetParameterValue(i), reference.GetParameterValue(i)) << "parameter " << i;
    }
}

// LSP's plug-ins set their initial delay in their first process call only.
// Off-line processing asks the latency right after its reset: by then the
// limiter must report the delay its output really has, or the processed
// selection comes out shifted by its look-ahead; and the dry part of a mix
// is delayed as much, so that an impulse comes out once.
TEST_F(VSTSystemPlugInsTest, AnLSPLimiterReportsTheDelayOfItsOutputAfterTheOffLineReset)
{
    const std::string path = SystemPlugIn("lsp-plugins/limiter-stereo.so");
    if (path.empty())
        GTEST_SKIP() << "no LSP limiter";
    StForeignAllocations foreign; // LSP unloads its core library with memory still held
    // The balance of wet signal; whether the effect is on before the reset
    // (off-line processing switches it on only after asking the latency).
    const std::pair<float, bool> cases[] = {{1.0f, true}, {0.5f, true}, {1.0f, false}};
    for (const auto& [balance, onBefore] : cases) {
        SCOPED_TRACE(testing::Message() << "balance " << balance << (onBefore ? ", on" : ", off"));
        CVSTPlugIn limiter;
        ASSERT_EQ(limiter.Load(path, 44100.0f), 0);
        ASSERT_EQ(limiter.DoSetExfBalance(balance), 0);
        if (onBefore) {
            ASSERT_EQ(limiter.DoTurnOn(1), 0);
        }
        limiter.DoCommand(kAIOPCmdResetBeforeOffLine, nullptr);
        const std::uint32_t latency = limiter.GetIOLatency();
        EXPECT_GT(latency, 0u);
        ASSERT_EQ(limiter.DoTurnOn(1), 0);

        // An impulse well below the threshold, at the first frame.
        std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock), heard;
        for (std::uint32_t block = 0; block < 8; ++block) {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            if (block == 0)
                left[0] = right[0] = 0.25f;
            float* in[2] = {left.data(), right.data()};
            float* out[2] = {outLeft.data(), outRight.data()};
            std::uint32_t produced = 0;
            ASSERT_EQ(limiter.ProcessAudioBuffers(0, in, out, 2, kBlock, &produced, 0, 44100.0f, 0), 0);
            heard.insert(heard.end(), outLeft.begin(), outLeft.begin() + produced);
        }
        std::vector<std::size_t> arrivals;
        for (std::size_t i = 0; i < heard.size(); ++i)
            if (std::fabs(heard[i]) > 0.05f)
                arrivals.push_back(i);
        EXPECT_EQ(arrivals, std::vector<std::size_t>{latency});
    }
}
