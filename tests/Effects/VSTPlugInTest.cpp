// The VST host against the small gain plug-in the tests build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../Foundation/MemoryStream.h"
#include "CAudioEffectBnk.h"
#include "CAudioEffectPrg.h"
#include "../AudioEngine/MidiTestSupport.h"
#include "CLoopbackMidiNetwork.h"
#include "CVSTPlugIn.h"
#include "StEnvironmentVariable.h"
#include "TestGainDescription.h"
#include "VSTPlugInValidator.h"

namespace {

// The plug-in's state as it hands it out in its chunk.
struct GainState {
    // StateOf lays this struct over the raw chunk bytes, so field order, types and padding have to
    // match what the plug-in writes. Only the total size is checked.
    float gains[2];
    VstInt32 program;
    // A running total over the life of an instance. Its value before a message arrives is also the
    // index in data where that message will land.
    VstInt32 events;
    unsigned char data[16][4];
    VstInt32 mains;
    VstInt32 opened;
    float sampleRate;
    VstInt32 blockSize;
    VstIntPtr hostVersion;
    char vendor[64];
};

// The reference points at the memory GetChunk handed out, not at a copy. A value to be compared
// across a later plug-in call has to be copied out first, as the MIDI test does with its event
// count.
const GainState& StateOf(CVSTPlugIn& inPlugIn)
{
    void* data = nullptr;
    std::int32_t length = 0;
    EXPECT_EQ(inPlugIn.GetChunk(&data, 1, &length), 0);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(length, static_cast<std::int32_t>(sizeof(GainState)));
    return *static_cast<const GainState*>(data);
}

// Builds a packet whose other fields, and the data bytes behind the message, are zero. The bytes
// must fit into packet.data, as nothing here checks their number.
MIDIPacket Packet(std::vector<std::uint8_t> inBytes)
{
    MIDIPacket packet{};
    packet.length = static_cast<std::uint16_t>(inBytes.size());
    std::memcpy(packet.data, inBytes.data(), inBytes.size());
    return packet;
}

// Reads a Pascal string: the first byte is the length and no terminator is needed, so {4, 'L',
// 'o', 'u', 'd'} gives "Loud".
std::string Text(ConstStringPtr inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

} // namespace

TEST(VSTPlugIn, InterfaceLayoutIsLP64)
{
    // The 4-byte event count is padded to 8 so that the pointer-sized reserved field is aligned,
    // which makes 16; two 8-byte event pointers follow.
    EXPECT_EQ(sizeof(VstEvents), 16u + 8u * 2u);
    // Magic and padding take 8 bytes, four function pointers 32, four counts 16, and the flags
    // with their padding 8: 64 in all. A 4-byte pointer or different packing would shift every
    // later field.
    EXPECT_EQ(offsetof(AEffect, resvd1), 64u);
    EXPECT_EQ(sizeof(VstMidiEvent), 32u);
}

TEST(VSTPlugIn, LoadsByEitherEntryPointAndOpensThePlugIn)
{
    // Both builds go through identical checks, so the way the entry point was found must make no
    // difference to what the host reports.
    for (const char* path : {VELMORA_TEST_GAIN_PLUGIN, VELMORA_TEST_GAIN_MAIN_PLUGIN}) {
        CVSTPlugIn plugIn;
        ASSERT_EQ(plugIn.Load(path, 48000.0f), 0) << path;
        EXPECT_EQ(plugIn.GetEffUniqueID(), TypeCode("VgaN"));
        EXPECT_EQ(plugIn.GetNumOfPrograms(), 2u);
        EXPECT_EQ(plugIn.GetNumOfParameters(), 1u);
        EXPECT_EQ(plugIn.GetEffVersion(), 3.0f);
        EXPECT_EQ(plugIn.GetEffVSTVersion(), 2400);
        Str255 name = {0};
        plugIn.GetEffectName(name);
        EXPECT_EQ(Text(name), "Test Gain");
        const GainState& state = StateOf(plugIn);
        // These fields record what the host told the plug-in, so they show the calls made during
        // Load: one open, then the rate passed in and a block size the caller never gave.
        EXPECT_EQ(state.opened, 1);
        EXPECT_EQ(state.sampleRate, 48000.0f);
        EXPECT_EQ(state.blockSize, 8192);
        EXPECT_EQ(state.hostVersion, 2400);
        EXPECT_STREQ(state.vendor, "Orvane");
        // Taking the request also clears it, which is why the same call answers false right after.
        EXPECT_TRUE(plugIn.TakeHostIdleRequest()) << "host idle only sets a flag";
        EXPECT_FALSE(plugIn.TakeHostIdleRequest());
    }
}

TEST(VSTPlugIn, LoadFailuresAnswerTheirStatus)
{
    CVSTPlugIn missing;
    EXPECT_EQ(missing.Load("/nonexistent/plugin.so", 44100.0f), kStatusAlreadyReported);
    // After a failed load the object can still be asked and called: counts read as zero and
    // processing is refused instead of reaching for a plug-in.
    EXPECT_EQ(missing.GetNumOfPrograms(), 0u);
    std::uint32_t produced = 0;
    float left[4] = {1, 1, 1, 1};
    float* buffers[1] = {left};
    missing.DoTurnOn(1);
    EXPECT_EQ(missing.ProcessAudioBuffers(0, buffers, buffers, 1, 4, &produced, 0, 44100.0f, 0),
              CVSTPlugIn::kStatusProcessRefused);
    EXPECT_EQ(produced, 0u);

    CVSTPlugIn noPath;
    EXPECT_EQ(noPath.Load("", 44100.0f), kStatusBadArgument);
    // A shared object without an entry point.
    CVSTPlugIn noEntry;
    // The math library can be opened by its bare name on Linux, so this load gets past the opening
    // and fails at the search for an entry point, with a status different from that of a missing
    // file.
    EXPECT_EQ(noEntry.Load("libm.so.6", 44100.0f), CVSTPlugIn::kStatusNoEntryPoint);
    EXPECT_EQ(noEntry.DoSetParameterValue(0, 1.0f), kStatusMissingObject);
}

TEST(VSTPlugIn, OutputIsInputTimesTheGainExactly)
{
    CVSTPlugIn plugIn;
    ASSERT_EQ(plugIn.Load(VELMORA_TEST_GAIN_PLUGIN, 44100.0f), 0);
    ASSERT_EQ(plugIn.DoTurnOn(1), 0);
    EXPECT_EQ(StateOf(plugIn).mains, 1);
    CAudioEffect::SetParameterMsg gain{0, 0.3f};
    ASSERT_EQ(plugIn.DoCommand(kEffCmdSetParameterValue, &gain), 0);

    // The outputs start at 9, which no product here can reach since both inputs stay within one,
    // so a frame left unwritten fails the comparison.
    std::vector<float> left(256), right(256), outLeft(256, 9.0f), outRight(256, 9.0f);
    for (std::size_t i = 0; i < 256; ++i) {
        left[i] = std::sin(0.01f * static_cast<float>(i));
        // The right channel differs from the left, so swapped or doubled channels would show.
        right[i] = -0.7f * left[i] + 0.001f * static_cast<float>(i);
    }
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    std::uint32_t produced = 0;
    ASSERT_EQ(plugIn.ProcessAudioBuffers(0, in, out, 2, 256, &produced, 0, 44100.0f, 0), 0);
    EXPECT_EQ(produced, 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        // Exact equality holds because the expected value is the same single-precision product;
        // 0.3f has to stay identical to the gain set above. A gain ramp or a calculation rounded
        // differently would fail here.
        ASSERT_EQ(outLeft[i], left[i] * 0.3f) << i;
        ASSERT_EQ(outRight[i], right[i] * 0.3f) << i;
    }
}

TEST(VSTPlugIn, ProgramsAndTextsGoThroughTheDispatcher)
{
    CVSTPlugIn plugIn;
    ASSERT_EQ(plugIn.Load(VELMORA_TEST_GAIN_PLUGIN, 44100.0f), 0);
    Str255 name = {0};
    ASSERT_EQ(plugIn.GetProgramName(1, name), 0);
    EXPECT_EQ(Text(name), "Gain Two");
    EXPECT_EQ(plugIn.GetCurrentProgram(), 0u) << "asking a name leaves the program";
    // Commands take a pointer to their argument, hence the named variables.
    std::uint32_t second = 1;
    EXPECT_EQ(plugIn.DoCommand(kEffCmdSetCurrentProgram, &second), 0);
    EXPECT_EQ(plugIn.GetCurrentProgram(), 1u);
    // Each program keeps its own gain: this one has 0.25, while a fresh instance on program 0
    // answers 0.5.
    EXPECT_EQ(plugIn.GetParameterValue(0), 0.25f);
    // With two programs the valid indexes are 0 and 1, so 2 is the first one out of range.
    std::uint32_t beyond = 2;
    EXPECT_EQ(plugIn.DoCommand(kEffCmdSetCurrentProgram, &beyond), kStatusFxNoSuchProgram);
    EXPECT_EQ(plugIn.GetParameterName(0, name), 0);
    EXPECT_EQ(Text(name), "Gain");
    EXPECT_EQ(plugIn.GetParameterName(1, name), CVSTPlugIn::kStatusParameterRange);
    // The value 0.5 is within range, so it is the index that is refused; the only parameter is 0.
    EXPECT_EQ(plugIn.DoSetParameterValue(1, 0.5f), CVSTPlugIn::kStatusParameterRange);
}

TEST(VSTPlugIn, MidiPacketsBecomeOneEventPerMessage)
{
    CVSTPlugIn plugIn;
    ASSERT_EQ(plugIn.Load(VELMORA_TEST_GAIN_PLUGIN, 44100.0f), 0);
    ASSERT_TRUE(plugIn.ItWantsMidi());
    plugIn.DoTurnOn(1);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int events;
    };
    // Message length follows from the status byte: C1 07 takes two bytes, so 91 starts the next
    // message and the packet gives two events. Incomplete and system messages give none, and the
    // 90 01 02 inside the dump must not be taken for a note.
    const Case cases[] = {
        {"three notes in one packet", {0x90, 60, 100, 0x90, 64, 100, 0x90, 67, 100}, 3},
        {"a program change", {0xC0, 5}, 1},
        {"program change then a note", {0xC1, 7, 0x91, 1, 2}, 2},
        {"a cut-off message", {0x90, 60}, 0},
        {"a dump", {0xF0, 0x7E, 0x90, 1, 2, 0xF7}, 0},
        {"a clock", {0xF8}, 0},
    };
    float zero[16] = {0};
    float out0[16], out1[16];
    float* in[2] = {zero, zero};
    float* out[2] = {out0, out1};
    for (const Case& c : cases) {
        // One instance serves all cases, so the count carries over and only the difference
        // matters. For the program change it is 3 beforehand, and the message is looked up in
        // data[3].
        const VstInt32 before = StateOf(plugIn).events;
        MIDIPacket packet = Packet(c.bytes);
        // Bytes beyond the packet's length that must never be read.
        packet.data[c.bytes.size()] = 0x55;
        // Both filler bytes are below 0x80 and so would pass as MIDI data. Reading past the length
        // would complete the cut-off 90 3C to a note with velocity 0x55 and raise its count from 0
        // to 1.
        packet.data[c.bytes.size() + 1] = 0x66;
        ASSERT_EQ(plugIn.DoCommand(110, &packet), 0) << c.what;
        std::uint32_t produced = 0;
        ASSERT_EQ(plugIn.ProcessAudioBuffers(0, in, out, 2, 16, &produced, 0, 44100.0f, 0), 0) << c.what;
        const GainState& state = StateOf(plugIn);
        EXPECT_EQ(state.events - before, c.events) << c.what;
        if (std::string(c.what) == "a program change") {
            EXPECT_EQ(state.data[before][0], 0xC0);
            EXPECT_EQ(state.data[before][1], 5);
            EXPECT_EQ(state.data[before][2], 0) << "the third byte of a two-byte message is 0";
        }
    }
}

TEST(VSTPlugIn, BankOfChunksRestoresTheStateInAFreshInstance)
{
    CVSTPlugIn source;
    ASSERT_EQ(source.Load(VELMORA_TEST_GAIN_PLUGIN, 44100.0f), 0);
    CAudioEffect::SetParameterMsg gain{0, 0.125f};
    source.DoCommand(kEffCmdSetParameterValue, &gain);

    MemoryStream stream;
    ASSERT_EQ(source.DoSaveBank(&stream), 0);
    CVSTPlugIn target;
    ASSERT_EQ(target.Load(VELMORA_TEST_GAIN_PLUGIN, 44100.0f), 0);
    // The fresh instance starts at 0.5, so the 0.125 seen after loading can only have come from
    // the stream.
    EXPECT_EQ(target.GetParameterValue(0), 0.5f);
    // Saving moved the marker past the written bank; loading reads from the marker and needs it
    // back at the start.
    stream.SetMarker(0, CXStream::kFromStart);
    ASSERT_EQ(target.DoLoadBank(&stream), 0);
    EXPECT_EQ(target.GetParameterValue(0), 0.125f);
}

TEST(VSTPlugIn, ProgramsAndBanksWithAValueOutsideZeroToOneAreRefusedBeforeThePlugInSeesThem)
{
    // Set before Load, so that the plug-in comes up without program chunks. Programs then travel
    // as plain parameter values, which the host can check against the range; the assertion on
    // AcceptsProgramChunks guards this premise.
    const StEnvironmentVariable plain("VELMORA_TEST_NO_CHUNKS", "1");
    CVSTPlugIn plugIn;
    ASSERT_EQ(plugIn.Load(VELMORA_TEST_GAIN_PLUGIN, 44100.0f), 0);
    ASSERT_FALSE(plugIn.AcceptsProgramChunks());
    CAudioEffect::SetParameterMsg gain{0, 0.25f};
    ASSERT_EQ(plugIn.DoCommand(kEffCmdSetParameterValue, &gain), 0);
    Str255 name = {4, 'L', 'o', 'u', 'd'};
    struct Case {
        float value;
        OSStatus status;
        float after;
    };
    // Both ends of the range are valid. A refused value leaves the 0.25 set before the load.
    const Case cases[] = {
        {40.0f, kStatusFxBadRecord, 0.25f}, {-0.5f, kStatusFxBadRecord, 0.25f}, {1.0f, 0, 1.0f}, {0.0f, 0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Back to 0.25 each time, because an accepted program changes the gain: without this the
        // last case would start from 1.0.
        plugIn.DoCommand(kEffCmdSetParameterValue, &gain);
        CAudioEffectPrg program;
        // The program is filled directly, not from the plug-in, so a value the plug-in never held
        // can get into the file.
        ASSERT_EQ(program.Initialize(plugIn.GetEffUniqueID(), name, 0, 1, &c.value), 0);
        MemoryStream file;
        ASSERT_EQ(program.Save(&file), 0);
        file.SetMarker(0, CXStream::kFromStart);
        EXPECT_EQ(plugIn.DoLoadPreset(&file), c.status);
        EXPECT_EQ(plugIn.GetParameterValue(0), c.after);
    }

    // A bank whose second program is damaged changes neither program.
    plugIn.DoCommand(kEffCmdSetParameterValue, &gain);
    CAudioEffectBnk bank;
    ASSERT_EQ(bank.Initialize(&plugIn), 0);
    ASSERT_EQ(bank.GetNumOfPrograms(), 2);
    CAudioEffectPrg* second = nullptr;
    // Programs in a bank are counted from 1, whereas the plug-in's own program indexes start at 0.
    ASSERT_EQ(bank.GetAudioEffectPrgAt(2, &second), 0);
    const float loud = 3.0f;
    ASSERT_EQ(second->Initialize(plugIn.GetEffUniqueID(), name, 0, 1, &loud), 0);
    CAudioEffectPrg* first = nullptr;
    ASSERT_EQ(bank.GetAudioEffectPrgAt(1, &first), 0);
    // The first program is valid but differs from the live 0.25. A loader that applied programs
    // one by one would already have set 0.125 before it met the bad second one.
    const float quiet = 0.125f;
    ASSERT_EQ(first->Initialize(plugIn.GetEffUniqueID(), name, 0, 1, &quiet), 0);
    MemoryStream file;
    ASSERT_EQ(bank.Save(&file), 0);
    file.SetMarker(0, CXStream::kFromStart);
    // GetParameterValue reads the current program only, so this switches to program 1 for the
    // reading and then back to 0, where the load has to leave it.
    const float secondBefore = [&] {
        std::uint32_t index = 1;
        plugIn.DoCommand(kEffCmdSetCurrentProgram, &index);
        const float value = plugIn.GetParameterValue(0);
        index = 0;
        plugIn.DoCommand(kEffCmdSetCurrentProgram, &index);
        return value;
    }();
    EXPECT_EQ(plugIn.DoLoadBank(&file), kStatusFxBadRecord);
    EXPECT_EQ(plugIn.GetCurrentProgram(), 0u);
    EXPECT_EQ(plugIn.GetParameterValue(0), 0.25f);
    std::uint32_t index = 1;
    plugIn.DoCommand(kEffCmdSetCurrentProgram, &index);
    EXPECT_EQ(plugIn.GetParameterValue(0), secondBefore);
}

TEST(VSTPlugIn, ScanDescribesThePlugInAndItsRecordIsBigEndian)
{
    CVSTPlugIn scanner;
    VSTPlugInDescription description;
    ASSERT_EQ(scanner.GetPlugInInfo(VELMORA_TEST_GAIN_PLUGIN, &description), 0);
    EXPECT_EQ(scanner.GetAEffect(), nullptr) << "a scan keeps no plug-in";
    // The dates depend on the built file, so they are taken from the scan itself. The comparison
    // therefore says nothing about them, and the modification date is checked separately.
    const VSTPlugInDescription expected = TestGainDescription(description.createDate, description.modDate);
    EXPECT_EQ(description, expected);
    EXPECT_NE(description.modDate.lowSeconds, 0u);

    const auto bytes = description.ToBytes();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 96, bytes.begin() + 100),
              (std::vector<std::uint8_t>{'V', 'g', 'a', 'N'}));
    // 2400 is 0x0960, so in big-endian order the low byte 0x60 comes last.
    EXPECT_EQ(bytes[107], 0x60) << "2400 big-endian";
    EXPECT_EQ(bytes[109], 1);
    EXPECT_EQ(bytes[115], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 388)), "Velmora Tests");
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 80, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(VSTPlugInDescription::FromBytes(bytes.data()), description);

    VSTPlugInDescription untouched;
    EXPECT_EQ(scanner.GetPlugInInfo("libm.so.6", &untouched), CVSTPlugIn::kStatusNoEntryPoint);
    // A scan gives a missing file the same status as a library without an entry point, while Load
    // tells the two apart.
    EXPECT_EQ(scanner.GetPlugInInfo("/nonexistent.so", &untouched), CVSTPlugIn::kStatusNoEntryPoint);
    EXPECT_EQ(untouched.described, 0u);
}

// A plug-in whose record reports absurd counts is refused by the scan as
// well as by the load: listed, it would fail when chosen, or hang the
// program while one view or menu row is made for each of its parameters or
// programs. Negative parameter and program counts are read as none; a
// sampler's many direct outputs load and process.
TEST(VSTPlugIn, ScanAndLoadRefuseTheSameBrokenCounts)
{
    struct Case {
        // Four numbers in the order programs, parameters, inputs, outputs: "2 1 2 98" is two
        // programs, one parameter, two inputs and 98 outputs.
        const char* counts;
        bool usable;
        std::uint32_t parameters;
    };
    const Case cases[] = {
        {"2 1 2 2", true, 1},
        {"-5 -7 2 2", true, 0},
        {"65536 65536 32 32", true, 65536},
        {"2 1 2 98", true, 1},
        {"2 100000000 2 2", false, 0},
        {"100000000 1 2 2", false, 0},
        {"2 1 10000 10000", false, 0},
        {"2 1 -1 2", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        // Has to be set before both the scan and the load below, since each of them starts the
        // plug-in anew and must meet the same counts.
        const StEnvironmentVariable counts("VELMORA_TEST_COUNTS", c.counts);
        CVSTPlugIn scanner;
        VSTPlugInDescription description;
        EXPECT_EQ(scanner.GetPlugInInfo(VELMORA_TEST_GAIN_PLUGIN, &description),
                  c.usable ? 0 : CVSTPlugIn::kStatusNoEntryPoint);
        EXPECT_EQ(description.described, c.usable ? 1u : 0u);
        CVSTPlugIn plugIn;
        EXPECT_EQ(plugIn.Load(VELMORA_TEST_GAIN_PLUGIN, 44100.0f), c.usable ? 0 : CVSTPlugIn::kStatusNoEntryPoint);
        EXPECT_EQ(plugIn.GetNumOfParameters(), c.parameters);
        if (!c.usable)
            continue;
        ASSERT_EQ(plugIn.DoTurnOn(1), 0);
        std::vector<float> left(64, 0.5f), right(64, -0.5f), outLeft(64), outRight(64);
        // Two buffers each way, even where the plug-in reports 32 inputs or 98 outputs; the host
        // has to provide for the remaining channels.
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        std::uint32_t produced = 0;
        EXPECT_EQ(plugIn.ProcessAudioBuffers(0, in, out, 2, 64, &produced, 0, 44100.0f, 0), 0);
        EXPECT_EQ(produced, 64u);
    }
}

TEST(VSTPlugIn, ValidationInAChildSurvivesAPlugInThatAborts)
{
    VSTPlugInDescription description;
    ASSERT_EQ(VSTPlugInValidator::Describe(VELMORA_TEST_GAIN_PLUGIN, 20000, &description), 0);
    EXPECT_EQ(description.effectName, "Test Gain");
    EXPECT_EQ(description.described, 1u);

    VSTPlugInDescription untouched;
    // Only the child process ends with the abort. The caller gets a status, the same one as for a
    // missing file, and the description stays unfilled.
    EXPECT_EQ(VSTPlugInValidator::Describe(VELMORA_TEST_ABORT_PLUGIN, 20000, &untouched),
              VSTPlugInValidator::kStatusValidationFailed);
    EXPECT_EQ(VSTPlugInValidator::Describe("/nonexistent.so", 20000, &untouched),
              VSTPlugInValidator::kStatusValidationFailed);
    EXPECT_EQ(untouched.described, 0u);
}

// Adds nothing to the fixture; it only gives these tests a group name of their own.
class VSTPlugInMidiLinkTest : public LoopbackClientTest {};

TEST_F(VSTPlugInMidiLinkTest, NotesFromTheMidiInputArriveBeforeTheNextProcessCall)
{
    // Nothing below waits between sending and processing, so the notes must have been delivered by
    // the time SendFromSource returns.
    CLoopbackMidiNetwork::SetSynchronous(true);
    const std::uint32_t source = CLoopbackMidiNetwork::AddSource("Keys", "Out");
    CVSTPlugIn plugIn;
    ASSERT_EQ(plugIn.Load(VELMORA_TEST_GAIN_PLUGIN, 44100.0f), 0);
    plugIn.DoTurnOn(1);
    ASSERT_EQ(plugIn.SignToMIDIIn(), 0);
    for (std::uint8_t note : {60, 64, 67}) {
        const MidiBytes bytes{0x90, note, 100};
        CLoopbackMidiNetwork::SendFromSource(source, bytes.data(), bytes.size());
    }
    float zero[16] = {0};
    float out0[16], out1[16];
    float* in[2] = {zero, zero};
    float* out[2] = {out0, out1};
    std::uint32_t produced = 0;
    ASSERT_EQ(plugIn.ProcessAudioBuffers(0, in, out, 2, 16, &produced, 0, 44100.0f, 0), 0);
    const GainState& state = StateOf(plugIn);
    // The instance is new, so the count starts at zero and needs no earlier reading. ASSERT stops
    // the test before data[2] is read if a note is missing; 67 there shows that the order was
    // kept.
    ASSERT_EQ(state.events, 3);
    EXPECT_EQ(state.data[2][1], 67);
    ASSERT_EQ(plugIn.UnsignToMIDIIn(), 0);
}
