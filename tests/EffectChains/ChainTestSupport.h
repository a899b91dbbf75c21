/*
 * Builds effect chains whose output can be worked out by hand and runs a repeatable signal through
 * them. Constructing the ChainTest fixture swaps process-wide hooks for test ones, and its
 * destructor takes them out again, so chains have to be created and destroyed while the fixture
 * lives. A test calls MakeChain, then Load, which sends a slot the new-effect command; built-in
 * IDs are then resolved by TestBuiltInTable and VST indexes by TestVSTManager. Run feeds the
 * loaded chain block by block and returns what came out for comparison.
 */
#pragma once
// Test support of the effect chains: small effects whose output is known
// (a scale, one that produces nothing), a VST manager that lists the test
// gain plug-in the effect tests build, a built-in table that adds the small
// effects to the real built-in effects, and a fixture that installs them with
// a scripted alert presenter.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BuiltInEffectsInSlots.h"
#include "CAESendsMgrClipboard.h"
#include "CAudioEffect.h"
#include "CAudioEffectControl.h"
#include "CAudioFileFactory.h"
#include "CAudioSendsMgr.h"
#include "CBuiltInEffectCreators.h"
#include "CBuiltInEffectTable.h"
#include "CSlotPlugInManager.h"
#include "CVSTPlugIn.h"
#include "ScriptedAlertPresenter.h"

// Multiplies every channel by a factor and reports every frame.
class ScaleEffect : public CAudioEffect {
public:
    explicit ScaleEffect(float inFactor) : mFactor(inFactor) {}
    OSType GetEffUniqueID() const override { return TypeCode("tScl"); }
    using CAudioEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                 std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd, float,
                                 std::uint8_t) override
    {
        *outProduced = 0;
        // A locked effect leaves the output untouched and reports 0 frames, because the count was
        // cleared before this check.
        if (IsLocked())
            return kStatusLocked;
        // With factor 2, input 0.25 and 0.5 already in the output, adding gives 1.0 and replacing
        // gives 0.5.
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t f = 0; f < inFrames; ++f)
                outOutput[c][f] = (inAdd != 0 ? outOutput[c][f] : 0.0f) + inInput[c][f] * mFactor;
        *outProduced = inFrames;
        return 0;
    }

private:
    float mFactor;
};

// Writes garbage into its output and reports no frames.
class SilentEffect : public ScaleEffect {
public:
    // The factor has no effect, since the override below replaces the scaling.
    SilentEffect() : ScaleEffect(0.0f) {}
    OSStatus ProcessAudioBuffers(std::uint32_t, float**, float** outOutput, std::uint16_t inChannels,
                                 std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t, float,
                                 std::uint8_t) override
    {
        // 123 is far outside the test signals, so it stands out if a chain uses this buffer
        // although no frames were reported. The status is still 0: the frame count alone says that
        // nothing was produced.
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t f = 0; f < inFrames; ++f)
                outOutput[c][f] = 123.0f;
        *outProduced = 0;
        return 0;
    }
};

// Built-in IDs the tests give to the small effects (the real effects keep
// theirs): 6 doubles, 8 produces nothing, 11 triples, 12 passes through.
constexpr std::int32_t kDoubleID = 6;
constexpr std::int32_t kSilentID = 8;
constexpr std::int32_t kTripleID = 11;
constexpr std::int32_t kPassID = 12;

inline OSStatus TestBuiltInTable(std::int32_t inID, std::uint32_t inRate, CAudioEffect** outEffect)
{
    switch (inID) {
    case kDoubleID:
        *outEffect = new ScaleEffect(2.0f);
        return 0;
    case kSilentID:
        *outEffect = new SilentEffect();
        return 0;
    case kTripleID:
        *outEffect = new ScaleEffect(3.0f);
        return 0;
    case kPassID:
        *outEffect = new ScaleEffect(1.0f);
        return 0;
    // IDs other than the four above go to the real table, and its status, errors included, comes
    // back unchanged.
    default:
        return CBuiltInEffectTable::Create(inID, inRate, outEffect);
    }
}

// One VST effect: the gain plug-in the effect tests build.
class TestVSTManager : public CSlotPlugInManager {
public:
    static constexpr std::int32_t kUniqueID = 0; // read from the plug-in

    std::uint32_t GetNumOfEffects() const override { return 1; }
    std::uint32_t GetNumOfSynths() const override { return 0; }
    OSStatus GetEffectName(std::uint32_t inIndex, StringPtr outName) const override
    {
        if (inIndex != 0)
            return kStatusBadArgument;
        // A Pascal string: the length byte 4 and four letters, 5 bytes with no closing zero. The
        // hex escape ends at G because G is no hex digit; a name starting with A to F would be
        // swallowed by it.
        std::memcpy(outName, "\x04Gain", 5);
        return 0;
    }
    OSStatus GetSynthName(std::uint32_t, StringPtr) const override { return kStatusBadArgument; }
    bool GetPlugInIndexByUniqueID(std::uint8_t inInstrument, std::int32_t inUniqueID,
                                  std::uint32_t* outIndex) const override
    {
        // Instruments are refused throughout this manager. On false outIndex is left as it was.
        if (inInstrument != 0 || inUniqueID != UniqueID())
            return false;
        *outIndex = 0;
        return true;
    }
    OSStatus GetPlugInUniqueIDByIndex(std::uint8_t inInstrument, std::uint32_t inIndex,
                                      std::int32_t* outUniqueID) const override
    {
        if (inInstrument != 0 || inIndex != 0)
            return kStatusBadArgument;
        *outUniqueID = UniqueID();
        return 0;
    }
    CAudioEffect* CreatePlugInInstance(std::uint8_t inInstrument, std::uint32_t inIndex, float inRate) override
    {
        if (inInstrument != 0 || inIndex != 0)
            return nullptr;
        // The caller gets an instance to hand back through DisposePlugInInstance, or null if the
        // plug-in does not load; created counts successful loads only.
        auto* plugIn = new CVSTPlugIn();
        if (plugIn->Load(VELMORA_TEST_GAIN_PLUGIN, inRate) != 0) {
            plugIn->Release(nullptr);
            return nullptr;
        }
        ++created;
        return plugIn;
    }
    void DisposePlugInInstance(CAudioEffect** ioEffect) override
    {
        if (*ioEffect != nullptr)
            (*ioEffect)->Release(nullptr);
        *ioEffect = nullptr;
        // Counts calls, so a call with a null effect is counted too.
        ++disposed;
    }

    static std::int32_t UniqueID()
    {
        // The plug-in is loaded once, on the first call, to read its ID; later calls return the
        // stored value. The probe instance is gone when the lambda returns.
        static const std::int32_t id = [] {
            CVSTPlugIn probe;
            EXPECT_EQ(probe.Load(VELMORA_TEST_GAIN_PLUGIN, 44100.0f), 0);
            return static_cast<std::int32_t>(probe.GetEffUniqueID());
        }();
        return id;
    }

    int created = 0;
    int disposed = 0;
};

class ChainTest : public ::testing::Test {
protected:
    ChainTest() : mAlerts(mPresenter)
    {
        InstallEffectChains();
        mPreviousTable = CBuiltInEffectCreators::SetTable(&TestBuiltInTable);
        // mVST is a member of the fixture, so the destructor has to put the previous manager back
        // before the pointer goes stale.
        mPreviousVST = CSlotPlugInManager::SetVSTPlugInManager(&mVST);
        CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
        CAESendsMgrClipboard::CreateAESendsMgrClipStaticInstance();
    }
    ~ChainTest() override
    {
        // Undoes the constructor from the last step to the first, so the two static instances go
        // while the test table and VST manager are still installed.
        CAESendsMgrClipboard::DisposeAESendsMgrClipStaticInstance();
        CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
        CSlotPlugInManager::SetVSTPlugInManager(mPreviousVST);
        CBuiltInEffectCreators::SetTable(mPreviousTable);
        CAudioInsertChain::SetFactory(nullptr);
    }

    // A chain of inSlots empty slots for blocks of inFrames, switched on.
    static std::unique_ptr<CAudioSendsMgr> MakeChain(std::uint32_t inSlots, std::uint8_t inMayAddRemove = 1,
                                                     std::uint32_t inFrames = 512)
    {
        auto chain = std::make_unique<CAudioSendsMgr>();
        // Initialize takes the frames before the slots, the other way round from MakeChain.
        EXPECT_EQ(chain->Initialize(inFrames, inSlots, nullptr, inMayAddRemove), 0);
        std::uint32_t on = 1;
        // A chain that is off only copies its input, so its effects would not be heard.
        chain->DoCommand(kAGCmdTurnOn, &on);
        return chain;
    }

    // Kind 1 is a built-in effect and inID its table ID; kind 2 is a VST effect and inID its index
    // in the manager's list, not its unique ID. The position counts from 1 and must exist, as the
    // slot is used unchecked.
    static OSStatus Load(CAudioSendsMgr& inChain, std::uint32_t inPosition, std::int32_t inKind, std::int32_t inID)
    {
        CAudioEffectControl::NewEffectMsg message{inKind, inID};
        return inChain.GetEffectControl(inPosition)->DoCommand(kSlotCmdNewEffect, &message);
    }

    // Runs inBlocks blocks of a fixed test signal (stereo) through the chain;
    // answers the output, both channels one after the other per block.
    static std::vector<float> Run(CAudioSendsMgr& inChain, std::uint32_t inBlocks, std::uint32_t inFrames = 512)
    {
        std::vector<float> left(inFrames);
        std::vector<float> right(inFrames);
        std::vector<float> outLeft(inFrames);
        std::vector<float> outRight(inFrames);
        std::vector<float> kept;
        // The seed starts afresh in every call, so two runs get the same input and their outputs
        // can be compared sample by sample.
        std::uint32_t seed = 12345;
        for (std::uint32_t b = 0; b < inBlocks; ++b) {
            for (std::uint32_t f = 0; f < inFrames; ++f) {
                seed = seed * 1664525u + 1013904223u;
                // The shift leaves 24 bits, so the cast cannot turn negative and the remainder is
                // 0 to 19999. A remainder of 10000 gives 0.25; left stays from 0 to just under
                // 0.5.
                left[f] = static_cast<float>(static_cast<std::int32_t>(seed >> 8) % 20000) / 40000.0f;
                // The right channel is the left at half size with the sign turned (0.25 gives
                // -0.125), so swapped channels show. The first sample of the run is fixed at 0.5.
                right[f] = b == 0 && f == 0 ? 0.5f : left[f] * -0.5f;
            }
            float* in[2] = {left.data(), right.data()};
            float* out[2] = {outLeft.data(), outRight.data()};
            std::uint32_t produced = 0;
            EXPECT_EQ(inChain.ProcessAudioBuffersSync(b * inFrames, in, out, 2, inFrames, inFrames, &produced, 0,
                                                      44100.0f),
                      0);
            EXPECT_EQ(produced, inFrames);
            // Block b has its left channel at 2·b·inFrames and its right one inFrames later: with
            // 512 frames, block 1 starts at 1024 and 1536.
            kept.insert(kept.end(), outLeft.begin(), outLeft.end());
            kept.insert(kept.end(), outRight.begin(), outRight.end());
        }
        return kept;
    }

    // mAlerts is built from mPresenter, so mPresenter has to be declared first; it is then also
    // destroyed after it.
    ScriptedAlertPresenter mPresenter;
    AlertPresenter::Installer mAlerts;
    TestVSTManager mVST;
    CBuiltInEffectCreators::Create mPreviousTable = nullptr;
    CSlotPlugInManager* mPreviousVST = nullptr;
};
