// What every built-in effect shares: the processing frame's answers, the
// program names, the default bank in "Effect Banks", the replay of a
// program to the views, and programs and banks only of the effect's own
// parameter count and of values its setters take.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BuiltInTestSupport.h"
#include "CAudioEffectBnk.h"
#include "CAudioEffectPrg.h"
#include "../Foundation/MemoryStream.h"
#include "CEfxChorus.h"
#include "CEfxDualDelayWFbk.h"
#include "CEfxMultiTapDelayWFbk.h"
#include "CEfxParametricFilter.h"
#include "CEfxReverb.h"
#include "CEfxSVFilter.h"
#include "CFile.h"
#include "FileSystem.h"
#include "UserFolders.h"

namespace {

// Reads exactly as many characters as the length byte says, so leftovers of a longer earlier name
// in the same buffer do not show.
std::string Text(ConstStringPtr inName)
{
    return std::string(reinterpret_cast<const char*>(inName + 1), inName[0]);
}

// The length has to fit in one byte, so inText may hold at most 255 characters. No terminator is
// written; Text relies on the length alone.
void Name(const char* inText, Str255 outName)
{
    outName[0] = static_cast<unsigned char>(std::strlen(inText));
    std::memcpy(outName + 1, inText, outName[0]);
}

} // namespace

TEST(VelmoEffect, FrameRefusesWithoutTouchingTheOutput)
{
    auto effect = MakeBuiltIn<CEfxChorus>(CBuiltInEffectTable::kIDChorus);
    ASSERT_NE(effect, nullptr);
    float inLeft[64] = {0.5f};
    float inRight[64] = {0.5f};
    float outLeft[64];
    float outRight[64];
    float* in[2] = {inLeft, inRight};
    float* out[2] = {outLeft, outRight};
    struct Case {
        const char* what;
        std::uint32_t frames;
        bool locked;
        bool on;
        OSStatus expected;
    };
    // The expected statuses all differ, so each row proves that its own condition caused the
    // refusal and not another one.
    const Case cases[] = {
        {"zero frames", 0, false, true, kStatusBuiltInZeroFrames},
        {"locked", 64, true, true, kStatusLocked},
        {"switched off", 64, false, false, kStatusBuiltInEffectOff},
        {"too long a block", 8193, false, true, kStatusFewerFramesCopied},
    };
    for (const Case& c : cases) {
        // The output is refilled with 7 for each case, a value that neither silence nor the 0.5
        // input would leave behind, so a write to the checked samples shows.
        std::fill_n(outLeft, 64, 7.0f);
        std::fill_n(outRight, 64, 7.0f);
        // The switch is set again in each case, because the effect is shared: without this the
        // "switched off" row would leave it off for the row after it.
        std::uint32_t on = c.on ? 1 : 0;
        effect->DoCommand(kAGCmdTurnOn, &on);
        if (c.locked)
            effect->Lock();
        // 99 is a marker: the refusal has to set the count to 0 itself.
        std::uint32_t produced = 99;
        std::vector<float> longIn(8193), longOut(8193);
        float* longIns[2] = {longIn.data(), longIn.data()};
        float* longOuts[2] = {longOut.data(), longOut.data()};
        // The local arrays hold 64 samples, so the 8193-frame case gets buffers of its own that
        // are really that long.
        const bool tooLong = c.frames > 64;
        EXPECT_EQ(effect->ProcessAudioBuffers(0, tooLong ? longIns : in, tooLong ? longOuts : out, 2, c.frames,
                                              &produced, 0, 44100.0f, 0),
                  c.expected)
            << c.what;
        if (c.locked)
            effect->Unlock();
        EXPECT_EQ(produced, 0u) << c.what;
        EXPECT_EQ(outLeft[0], 7.0f) << c.what;
        EXPECT_EQ(outRight[63], 7.0f) << c.what;
    }
}

TEST(VelmoEffect, ProgramNamesAndTheirFallbacks)
{
    auto effect = MakeBuiltIn<CEfxChorus>(CBuiltInEffectTable::kIDChorus);
    ASSERT_NE(effect, nullptr);
    Str255 name = {0};
    // Programs run from 0 to 15. Index 16 is refused, yet the name buffer is still filled with the
    // fallback, so a caller that shows the name without looking at the status has something to
    // show.
    EXPECT_EQ(effect->GetProgramName(16, name), kStatusBuiltInIndexPastEnd);
    EXPECT_EQ(Text(name), "Untitled");
    ASSERT_EQ(effect->GetProgramName(15, name), 0);
    EXPECT_EQ(Text(name), "Untitled");
    Str255 renamed;
    Name("Wide", renamed);
    // The command carries only a name: it applies to the current program, which in a new effect is
    // program 0.
    EXPECT_EQ(effect->DoCommand(kEffCmdSetProgramName, renamed), 0);
    ASSERT_EQ(effect->GetProgramName(0, name), 0);
    EXPECT_EQ(Text(name), "Wide");

    // A count of 0 is taken as one program and not as none, so there is still a current program to
    // name. The names start afresh as well: "Wide" is gone from program 0.
    EXPECT_EQ(effect->InitializePrgNamesArray(0), 0);
    EXPECT_EQ(effect->GetNumOfPrograms(), 1u);
    ASSERT_EQ(effect->GetProgramName(0, name), 0);
    EXPECT_EQ(Text(name), "Untitled");
    EXPECT_TRUE(effect->GetIfFeatureNeeded(1));
    EXPECT_TRUE(effect->GetIfFeatureNeeded(2));
    EXPECT_FALSE(effect->GetIfFeatureNeeded(3));
}

TEST(VelmoEffect, DefaultBankIsWhatANewEffectStartsWithAndAProgramReplaysToTheViews)
{
    // The folder reference belongs to the class and not to one effect, so one found by an earlier
    // test could still be in place. After the reset, making an effect has to find the folder anew,
    // and the folder must then exist.
    CVelmoEffect::ResetVelmoEffectFolderFSRef();
    const std::string folder = FileSystem::Join(
        FileSystem::Join(UserFolders::GetDataRoot(), UserFolders::kApplicationName), UserFolders::kEffectBanksFolderName);
    const std::string bankPath = FileSystem::Join(folder, "Chorus.bnk");
    // A bank left over from an earlier run would be loaded and spoil the first half of the test,
    // which needs the file to be absent.
    FileSystem::Delete(bankPath);

    // Without a bank file the effect has a location but loads nothing.
    auto plain = MakeBuiltIn<CEfxChorus>(CBuiltInEffectTable::kIDChorus);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(FileSystem::IsFolder(folder));
    EXPECT_TRUE(plain->UseDefaultBankFile());
    FSRef file;
    // A missing bank is not a failure. Asking for the file answers kStatusUnsupported, while
    // loading the default bank answers 0 and leaves the built-in values, such as the delay of 5.
    EXPECT_EQ(plain->GetDefaultBankFileFSRef(&file), kStatusUnsupported);
    EXPECT_EQ(plain->DoLoadDefaultBank(), 0);
    EXPECT_FLOAT_EQ(plain->GetParameterValue(0), 5.0f);

    // A user's bank saved under the default name.
    auto source = MakeBuiltIn<CEfxChorus>(CBuiltInEffectTable::kIDChorus);
    ASSERT_NE(source, nullptr);
    // Delay, depth and rate differ from program to program, so a mix-up of programs shows when
    // they are read back. Program 3 gets 2 + 3 = 5, 0.05 x 3 = 0.15 and 0.5 + 3 = 3.5. The setters
    // act on the current program, so it has to be chosen first.
    for (std::uint32_t p = 0; p < 16; ++p) {
        source->DoCommand(kEffCmdSetCurrentProgram, &p);
        float delay = 2.0f + static_cast<float>(p);
        float depth = 0.05f * static_cast<float>(p);
        float rate = 0.5f + static_cast<float>(p);
        float balance = 0.9f;
        float left = 0.8f;
        float right = 0.7f;
        source->DoCommand(kEfxDelayCmdSetDelayTime, &delay);
        source->DoCommand(kEfxChorusCmdSetDepth, &depth);
        source->DoCommand(kEfxChorusCmdSetRate, &rate);
        source->DoCommand(kEfxDelayCmdSetBalance, &balance);
        source->DoCommand(kAGCmdSetGainLeft, &left);
        source->DoCommand(kAGCmdSetGainRight, &right);
        Str255 name;
        Name(("Chorus " + std::to_string(p)).c_str(), name);
        source->DoCommand(kEffCmdSetProgramName, name);
    }
    // The file is created first, because the CFile below opens the fork of a file that already
    // exists.
    ASSERT_EQ(FileSystem::CreateFile(bankPath, nullptr, false), 0);
    {
        // The bank file lives in its own block: it is closed and gone before the next effect opens
        // the same path to read it.
        CFile bank(FSRef{bankPath});
        ASSERT_EQ(bank.OpenDataFork(3), 0);
        ASSERT_EQ(source->DoSaveBank(&bank), 0);
        bank.CloseDataFork();
    }

    // A new Chorus, made as the slot makes it, starts with that bank.
    auto chorus = MakeBuiltIn<CEfxChorus>(CBuiltInEffectTable::kIDChorus);
    ASSERT_NE(chorus, nullptr);
    ASSERT_EQ(chorus->GetDefaultBankFileFSRef(&file), 0);
    EXPECT_EQ(file.path, bankPath);
    ASSERT_EQ(chorus->DoLoadDefaultBank(), 0);
    // Parameter values are read from the current program, so both effects have to be moved to
    // program p together before they are compared.
    for (std::uint32_t p = 0; p < 16; ++p) {
        chorus->DoCommand(kEffCmdSetCurrentProgram, &p);
        source->DoCommand(kEffCmdSetCurrentProgram, &p);
        for (std::uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(chorus->GetParameterValue(i), source->GetParameterValue(i)) << p << " " << i;
        Str255 name = {0};
        chorus->GetProgramName(name);
        EXPECT_EQ(Text(name), "Chorus " + std::to_string(p));
    }

    // Choosing a program replays delay, depth, rate, balance and gains to the views.
    RecordingView view;
    // The view is attached only now, after the loop above has stepped through the programs, so
    // those changes are not among what it received.
    ASSERT_EQ(view.SetManager(chorus.get()), 0);
    std::uint32_t program = 3;
    ASSERT_EQ(chorus->DoCommand(kEffCmdSetCurrentProgram, &program), 0);
    // The program command itself also reaches the view. It is dropped here, so that only the
    // replayed settings remain for the comparison.
    std::vector<std::pair<std::int32_t, float>> replayed;
    for (const auto& entry : view.received)
        if (entry.first != kEffCmdSetCurrentProgram)
            replayed.push_back(entry);
    // These are the values given to program 3, in the order of the replay. The loop below compares
    // position by position, so a changed order fails just as a wrong value does.
    const std::vector<std::pair<std::int32_t, float>> expected = {
        {kEfxDelayCmdSetDelayTime, 5.0f}, {kEfxChorusCmdSetDepth, 0.15f}, {kEfxChorusCmdSetRate, 3.5f},
        {kEfxDelayCmdSetBalance, 0.9f},   {kAGCmdSetGainLeft, 0.8f},      {kAGCmdSetGainRight, 0.7f}};
    ASSERT_EQ(replayed.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(replayed[k].first, expected[k].first) << k;
        EXPECT_FLOAT_EQ(replayed[k].second, expected[k].second) << k;
    }
    // The replay must reach the sound as well as the views: the chorus's own depth and channel
    // gain are read here, not the stored parameters.
    EXPECT_FLOAT_EQ(static_cast<float>(chorus->GetDepth()), 0.15f);
    EXPECT_FLOAT_EQ(chorus->GetChannelGain(0), 0.8f);
    // The view lets go of the effect while both still exist.
    view.SetManager(nullptr);
    // The bank lies under the default name, where a Chorus made by a later test would pick it up
    // in place of its built-in values.
    FileSystem::Delete(bankPath);
}

TEST(VelmoEffect, ProgramsAndBanksOfAnotherParameterCountAreRefused)
{
    // The feedback Delay and the DualDelay share 'eDFx'.
    auto delay = MakeBuiltIn<CEfxDelayWFbk>(CBuiltInEffectTable::kIDDelayWFbk);
    auto dual = MakeBuiltIn<CEfxDualDelayWFbk>(CBuiltInEffectTable::kIDDualDelayWFbk);
    auto otherDual = MakeBuiltIn<CEfxDualDelayWFbk>(CBuiltInEffectTable::kIDDualDelayWFbk);
    ASSERT_TRUE(delay && dual && otherDual);
    // 250 differs from the default, so it can be recognized later as parameter 8 of the DualDelay.
    float leftDelay = 250.0f;
    dual->DoCommand(kEfxDualCmdSetLeftDelayTime, &leftDelay);

    MemoryStream dualBank;
    ASSERT_EQ(dual->DoSaveBank(&dualBank), 0);
    // Saving and loading share one marker, so the stream has to be set back to its start before
    // each reading.
    dualBank.SetMarker(0, CXStream::kFromStart);
    // The shared effect ID is not enough: the parameter count differs, and that alone makes the
    // bank foreign. The delay time below keeps its 500, so nothing of the bank was taken in.
    EXPECT_EQ(delay->DoLoadBank(&dualBank), kStatusFxForeignEffect);
    EXPECT_FLOAT_EQ(delay->GetParameterValue(0), 500.0f);

    MemoryStream dualProgram;
    ASSERT_EQ(dual->DoSavePreset(&dualProgram), 0);
    dualProgram.SetMarker(0, CXStream::kFromStart);
    EXPECT_EQ(delay->DoLoadPreset(&dualProgram), kStatusFxForeignEffect);

    MemoryStream delayProgram;
    ASSERT_EQ(delay->DoSavePreset(&delayProgram), 0);
    delayProgram.SetMarker(0, CXStream::kFromStart);
    // The refusal works the other way round as well, and the DualDelay keeps its 250.
    EXPECT_EQ(dual->DoLoadPreset(&delayProgram), kStatusFxForeignEffect);
    EXPECT_FLOAT_EQ(dual->GetParameterValue(8), 250.0f);

    // The same effect takes them.
    dualBank.SetMarker(0, CXStream::kFromStart);
    // The bank that the other effect refused loads here, so the stream itself was sound and only
    // its owner mattered.
    ASSERT_EQ(otherDual->DoLoadBank(&dualBank), 0);
    EXPECT_FLOAT_EQ(otherDual->GetParameterValue(8), 250.0f);
    // 250 ms at 44100 Hz is 11025 samples. Reading the delay line shows that the loaded value was
    // put to work and not merely stored in the program.
    EXPECT_DOUBLE_EQ(otherDual->GetLeftLine()->GetCurrentDelay(), 250.0 * 44100.0 / 1000.0);
}

TEST(VelmoEffect, ProgramsAndBanksWithAValueOutOfItsRangeAreRefusedAndChangeNothing)
{
    // Each value is one the effect's setter leaves aside: taken into the
    // program it would be shown and stored while the sound went on without it.
    struct Case {
        std::int32_t id;
        std::int32_t parameter;
        float value;
    };
    // The chorus's LFO runs on from block to block: its depth stands for its sound.
    const Case cases[] = {
        {CBuiltInEffectTable::kIDDelayWFbk, 4, 50.0f},        // feedback (a setter answering 0)
        {CBuiltInEffectTable::kIDDelayWFbk, 0, 99999.0f},     // delay time past the line
        {CBuiltInEffectTable::kIDDualDelayWFbk, 6, -2.0f},    // left feedback
        {CBuiltInEffectTable::kIDMultiTapDelayWFbk, 7, 1.5f}, // feedback of the second tap
        {CBuiltInEffectTable::kIDChorus, 4, 3.0f},            // depth
    };
    // The two channels get impulses at different places and of different heights, so a changed
    // delay or feedback, or swapped channels, alters the output.
    Stereo impulse(4096);
    impulse.left[10] = 1.0f;
    impulse.right[300] = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.id << " parameter " << c.parameter);
        auto effect = MakeBuiltIn<CVelmoEffect>(c.id);
        ASSERT_NE(effect, nullptr);
        const auto count = static_cast<std::int32_t>(effect->GetNumOfParameters());
        // Program 2 is neither the first nor one of the two that the damaged bank changes. A
        // refused load that falls back to program 0 is therefore noticed.
        std::uint32_t program = 2;
        ASSERT_EQ(effect->DoCommand(kEffCmdSetCurrentProgram, &program), 0);
        float balance = 0.375f;
        ASSERT_EQ(effect->DoCommand(kEfxDelayCmdSetBalance, &balance), 0);
        Str255 kept;
        Name("Kept", kept);
        effect->DoCommand(kEffCmdSetProgramName, kept);

        // Clearing the history first makes two runs with the same settings give the same samples,
        // so the outputs can be compared exactly. Without it the tail of the last run would sound
        // into the next.
        auto sounds = [&] {
            effect->DoCommand(kAIOPCmdClearHistory, nullptr);
            Stereo output;
            EXPECT_EQ(ProcessInBlocks(*effect, impulse, output, 2, 256), 0);
            return output;
        };
        // Reading a program's values makes it the current one and leaves it so. Whoever calls this
        // has to choose the test's own program again afterwards, as is done below.
        auto values = [&](std::uint32_t inProgram) {
            effect->DoCommand(kEffCmdSetCurrentProgram, &inProgram);
            std::vector<float> all;
            for (std::int32_t j = 0; j < count; ++j)
                all.push_back(effect->GetParameterValue(static_cast<std::uint32_t>(j)));
            return all;
        };
        const Stereo before = sounds();
        // The pointer is null for the delays. It serves as the test for the effect that is
        // compared by its depth instead of its output.
        auto* chorus = dynamic_cast<CEfxChorus*>(effect.get());
        const double depth = chorus != nullptr ? chorus->GetDepth() : 0.0;
        std::vector<std::vector<float>> programs;
        for (std::uint32_t p = 0; p < effect->GetNumOfPrograms(); ++p)
            programs.push_back(values(p));
        ASSERT_EQ(effect->DoCommand(kEffCmdSetCurrentProgram, &program), 0);

        // A program: its other values are valid and differ from the effect's.
        std::vector<float> damaged = programs[program];
        // Parameter 1 gets a valid value that differs from the present one. If the load took
        // values over one by one until it met the bad one, this change would stay behind and be
        // found. None of the cases has its bad value at parameter 1, so the next line does not
        // overwrite it.
        damaged[1] = damaged[1] == 0.5f ? 0.25f : 0.5f;
        damaged[static_cast<std::size_t>(c.parameter)] = c.value;
        Str255 name;
        Name("Damaged", name);
        CAudioEffectPrg preset;
        // The effect ID and the parameter count are right, so the refusal can only come from the
        // value. That is why the status is kStatusFxBadRecord and not the one for a foreign
        // effect.
        ASSERT_EQ(preset.Initialize(effect->GetEffUniqueID(), name, 0, count, damaged.data()), 0);
        EXPECT_EQ(effect->DoLoadPreset(&preset), kStatusFxBadRecord);
        // Neither the current program nor its name may move: the preset was called "Damaged" and
        // would have renamed "Kept".
        EXPECT_EQ(effect->GetCurrentProgram(), program);
        Str255 current = {0};
        effect->GetProgramName(current);
        EXPECT_EQ(Text(current), "Kept");

        // A bank with the value in a program other than the current one.
        CAudioEffectBnk bank;
        ASSERT_EQ(bank.Initialize(effect.get()), 0);
        CAudioEffectPrg* other = nullptr;
        // The bank counts its programs from 1 and the effect from 0: place 6 here belongs to
        // programs[5], and place 1 to programs[0].
        ASSERT_EQ(bank.GetAudioEffectPrgAt(6, &other), 0);
        std::vector<float> otherValues = programs[5];
        otherValues[static_cast<std::size_t>(c.parameter)] = c.value;
        ASSERT_EQ(other->Initialize(effect->GetEffUniqueID(), name, 0, count, otherValues.data()), 0);
        CAudioEffectPrg* first = nullptr;
        ASSERT_EQ(bank.GetAudioEffectPrgAt(1, &first), 0);
        // The first program takes the damaged set built from program 2. A load that wrote programs
        // as it went along would leave traces of it in program 0.
        ASSERT_EQ(first->Initialize(effect->GetEffUniqueID(), name, 0, count, damaged.data()), 0);
        EXPECT_EQ(effect->DoLoadBank(&bank), kStatusFxBadRecord);
        EXPECT_EQ(effect->GetCurrentProgram(), program);

        // All programs are compared, not just the current one, because a bank load may touch each
        // of them. The comparison moves the current program, so it is set back afterwards.
        for (std::uint32_t p = 0; p < effect->GetNumOfPrograms(); ++p)
            EXPECT_EQ(values(p), programs[p]) << "program " << p;
        ASSERT_EQ(effect->DoCommand(kEffCmdSetCurrentProgram, &program), 0);
        if (chorus != nullptr) {
            // The LFO's position has moved on since the first run, so two outputs would differ
            // even with equal settings. The depth is compared and the sound is skipped.
            EXPECT_EQ(chorus->GetDepth(), depth);
            continue;
        }
        const Stereo after = sounds();
        // Exact equality is meant: the same settings and a cleared history must give the same
        // samples, not just close ones.
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.right, before.right);
    }

    // A project keeps loading as it was stored: a delay time typed past the
    // line is kept in its program, left aside, and the rest comes back.
    auto delay = MakeBuiltIn<CVelmoEffect>(CBuiltInEffectTable::kIDDelayWFbk);
    auto reopened = MakeBuiltIn<CVelmoEffect>(CBuiltInEffectTable::kIDDelayWFbk);
    ASSERT_TRUE(delay && reopened);
    // 0.625 has an exact float form, so it can be compared without a tolerance after the round
    // trip.
    float feedback = 0.625f;
    float tooLong = 99999.0f;
    delay->DoCommand(kEfxFbkCmdSetFeedback, &feedback);
    delay->DoCommand(kEfxDelayCmdSetDelayTime, &tooLong);
    MemoryStream project;
    ASSERT_EQ(delay->WriteProjectData(&project, nullptr), 0);
    project.SetMarker(0, CXStream::kFromStart);
    // A project is read more leniently than a preset or a bank: the same 99999 that made a preset
    // fail above gives status 0 here, and the valid feedback next to it arrives.
    EXPECT_EQ(reopened->ReadProjectData(&project, nullptr), 0);
    EXPECT_EQ(reopened->GetParameterValue(4), 0.625f);
}

TEST(VelmoEffect, ASampleRateChangeKeepsTheSettingsInHertzAndMilliseconds)
{
    // A chain told a new rate (a batch file, a PlayList region) sounds as an
    // effect made at that rate with the same settings.
    struct Case {
        std::int32_t id;
        // A plain function pointer is enough, because none of the lambdas below captures anything.
        void (*settle)(CAudioEffect&);
    };
    const Case cases[] = {
        {CBuiltInEffectTable::kIDResLowPass,
         [](CAudioEffect& e) {
             float cutOff = 1000.0f;
             float resonance = 0.5f;
             e.DoCommand(kEfxSVFCmdSetCutOff, &cutOff);
             e.DoCommand(kEfxSVFCmdSetResonance, &resonance);
         }},
        {CBuiltInEffectTable::kIDParametricEQ,
         [](CAudioEffect& e) {
             CEfxParametricFilter::EQPrmsMsg band{1, 12.0f, 0.5f, 1000.0f};
             e.DoCommand(kEfxPEQCmdSetBand, &band);
         }},
        {CBuiltInEffectTable::kIDDelayWFbk,
         [](CAudioEffect& e) {
             float ms = 30.0f;
             float feedback = 0.5f;
             float cutOff = 3000.0f;
             e.DoCommand(kEfxDelayCmdSetDelayTime, &ms);
             e.DoCommand(kEfxFbkCmdSetFeedback, &feedback);
             e.DoCommand(kEfxFbkCmdSetCutOff, &cutOff);
         }},
        {CBuiltInEffectTable::kIDChorus,
         [](CAudioEffect& e) {
             float ms = 10.0f;
             float rate = 3.0f;
             e.DoCommand(kEfxDelayCmdSetDelayTime, &ms);
             e.DoCommand(kEfxChorusCmdSetRate, &rate);
         }},
        {CBuiltInEffectTable::kIDMultiTapDelayWFbk,
         [](CAudioEffect& e) {
             CEfxMultiTapDelayWFbk::TapValueMsg tap{20.0f, 2};
             e.DoCommand(kEfxTapCmdSetDelayTime, &tap);
             // The message is used again with a new value while its second member stays 2, so the
             // three commands go to the same tap.
             tap.value = 2000.0f;
             e.DoCommand(kEfxTapCmdSetCutOff, &tap);
             tap.value = 1.0f;
             e.DoCommand(kEfxTapCmdSetLevel, &tap);
         }},
        {CBuiltInEffectTable::kIDReverb1,
         [](CAudioEffect& e) {
             float ms = 20.0f;
             float wet = 1.0f;
             e.DoCommand(kEfxReverbCmdSetPreDelay, &ms);
             e.DoCommand(kEfxReverbCmdSetBalance, &wet);
         }},
        {CBuiltInEffectTable::kIDReverb2,
         [](CAudioEffect& e) {
             float ms = 20.0f;
             float decay = 0.9f;
             e.DoCommand(kEfxReverbCmdSetPreDelay, &ms);
             e.DoCommand(kEfxReverbCmdSetDecay, &decay);
         }},
    };
    Stereo noise(8192);
    // The noise comes from a fixed seed, so every run and every effect gets the same samples.
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < noise.left.size(); ++i) {
        // The unsigned multiplication wraps at 32 bits, which the generator relies on.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give 0 up to just under 1, and the shift by 0.5 centres
        // them. The first seed is 1015568748; shifted right by 8 it is 3967065, which gives about
        // -0.2635. A float holds 24 bits exactly, so nothing is lost before the division.
        noise.left[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        noise.right[i] = 0.5f * noise.left[i];
    }
    for (const Case& c : cases) {
        auto moved = MakeBuiltIn<CAudioEffect>(c.id, 44100);
        auto made = MakeBuiltIn<CAudioEffect>(c.id, 48000);
        ASSERT_TRUE(moved && made) << c.id;
        // Both effects get the same settings, but one at 44100 Hz and the other at 48000 Hz. The
        // 30 ms delay is 1323 samples at the first rate and 1440 at the second. If the change of
        // rate kept the sample count, the echo would come 117 samples early.
        c.settle(*moved);
        c.settle(*made);
        std::uint32_t rate = 48000;
        // The rate changes before any sound has run through, so no history from the old rate can
        // explain a difference.
        ASSERT_EQ(moved->DoCommand(kAIOPCmdSetSampleRate, &rate), 0);
        Stereo heard;
        Stereo expected;
        ASSERT_EQ(ProcessInBlocks(*moved, noise, heard, 2, 512, 48000.0f), 0);
        ASSERT_EQ(ProcessInBlocks(*made, noise, expected, 2, 512, 48000.0f), 0);
        // The largest difference over both channels is gathered first, so an effect that fails
        // reports once and not for thousands of samples. The limit of 1e-5 leaves room for
        // rounding when the settings are computed anew.
        float worst = 0.0f;
        for (std::size_t i = 0; i < noise.left.size(); ++i)
            worst = std::max({worst, std::fabs(heard.left[i] - expected.left[i]),
                              std::fabs(heard.right[i] - expected.right[i])});
        EXPECT_LT(worst, 1e-5f) << "effect " << c.id;
    }
}
