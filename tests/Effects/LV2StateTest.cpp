// The LV2 host's state: 'AuMg' presets and banks, project data, failed
// restores, the sampler's sample file; and the real-time path's promise.

#include <gtest/gtest.h>

#include <cstring>

#include "../Foundation/MemoryStream.h"
#include "CAudioEffectBnk.h"
#include "CAudioEffectPrg.h"
#include "LV2TestSupport.h"
#include "RealTimeCounters.h"

using namespace lv2test;

namespace {

// Channel c steps 0.05 + 0.03c radians per frame at amplitude 0.4, so channel 0 uses 0.05 and
// channel 1 uses 0.08. The differing tones make swapped or duplicated channels visible, and the
// fixed formula gives both sides of a comparison identical input.
Audio TestSignal(std::size_t inChannels, std::size_t inFrames)
{
    Audio audio;
    audio.channels.assign(inChannels, std::vector<float>(inFrames));
    for (std::size_t c = 0; c < inChannels; ++c)
        for (std::size_t i = 0; i < inFrames; ++i)
            audio.channels[c][i] = std::sin(static_cast<float>(i) * (0.05f + 0.03f * static_cast<float>(c))) * 0.4f;
    return audio;
}

// A snapshot in index order and in the plug-in's own units, the ones SetControl checks against.
// The tests compare two snapshots with exact float equality, so even a rounding step during a
// restore shows up.
std::vector<float> Controls(CAUPlugIn& inPlugIn)
{
    std::vector<float> values;
    for (std::uint32_t i = 0; i < inPlugIn.GetNumOfParameters(); ++i)
        values.push_back(inPlugIn.GetAUParameterValue(i));
    return values;
}

// Needs four bytes from inAt on, as nothing here checks the size. Each byte is widened to 32
// unsigned bits first, because a top byte of 0x80 or more shifted by 24 would not fit a signed
// int.
std::uint32_t BigEndian(const std::vector<unsigned char>& inBytes, std::size_t inAt)
{
    return (std::uint32_t{inBytes[inAt]} << 24) | (std::uint32_t{inBytes[inAt + 1]} << 16) |
           (std::uint32_t{inBytes[inAt + 2]} << 8) | std::uint32_t{inBytes[inAt + 3]};
}

// Overwrites four bytes in place and never grows the vector, so the caller sizes it first. The
// shifts run 24, 16, 8, 0: 0x40066666 is stored as 40 06 66 66.
void PutBigEndian(std::vector<unsigned char>& ioBytes, std::size_t inAt, std::uint32_t inValue)
{
    for (int k = 0; k < 4; ++k)
        ioBytes[inAt + k] = static_cast<unsigned char>(inValue >> (24 - 8 * k));
}

// A Delay with settings that differ from its defaults.
PlugInPtr ConfiguredDelay()
{
    // Load answers null when the plug-in is not installed. That null is passed on, and each test
    // asserts on it before using the host.
    PlugInPtr delay = Load(kDelay);
    if (delay != nullptr) {
        SetControl(*delay, "l_delay", 0.3f);
        SetControl(*delay, "feedback", 0.55f);
        SetControl(*delay, "fx_mix", 0.8f);
    }
    return delay;
}

} // namespace

TEST(LV2State, PresetRecordHasItsHeaderAndRestoresIntoAFreshHost)
{
    PlugInPtr delay = ConfiguredDelay();
    ASSERT_NE(delay, nullptr);
    MemoryStream stream;
    ASSERT_EQ(delay->DoSavePreset(&stream), 0);
    const std::vector<unsigned char>& bytes = stream.Bytes();
    // The 24-byte header is sliced off below, so a shorter record has to end the test here.
    ASSERT_GT(bytes.size(), 24u);
    // Written by hand: tag, type, subtype, manufacturer, version 2.1 as a
    // big-endian float, length of the Turtle text, the text.
    const ComponentDescription& id = delay->GetComponentDescription();
    // These eight characters are the tag and the type. The resize zero-fills up to 24 bytes, and
    // the four calls below then overwrite bytes 8 to 23.
    std::vector<unsigned char> header = {'A', 'u', 'M', 'g', 'a', 'u', 'f', 'x'};
    header.resize(24);
    PutBigEndian(header, 8, id.componentSubType);
    PutBigEndian(header, 12, id.componentManufacturer);
    PutBigEndian(header, 16, 0x40066666u);
    // The length counts the text alone, without the 24 header bytes in front of it.
    PutBigEndian(header, 20, static_cast<std::uint32_t>(bytes.size() - 24));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 24), header);
    const std::string text(bytes.begin() + 24, bytes.end());
    EXPECT_NE(text.find(kDelay), std::string::npos);
    EXPECT_NE(text.find("l_delay"), std::string::npos);

    PlugInPtr fresh = Load(kDelay);
    ASSERT_NE(fresh, nullptr);
    MemoryStream reader(bytes);
    ASSERT_EQ(fresh->DoLoadPreset(&reader), 0);
    EXPECT_EQ(Controls(*fresh), Controls(*delay));
    const Audio input = TestSignal(2, 20000);
    // Neither host has processed audio yet, so both start from the same internal state. The block
    // sizes differ on purpose: 512 splits 20000 frames into 39 blocks and a rest of 32, 333 into
    // 60 and a rest of 20, and the output must still match sample for sample.
    const Audio a = Process(*delay, input, 512);
    const Audio b = Process(*fresh, input, 333);
    EXPECT_EQ(a.channels, b.channels);
}

TEST(LV2State, ProjectDataRoundTripsIntoAFreshHost)
{
    // A plug-in without presets, and one with presets that starts on its
    // first: the project's own values win over any program's.
    PlugInPtr delay = ConfiguredDelay();
    ASSERT_NE(delay, nullptr);
    const char* const thruZero = "http://drobilla.net/plugins/mda/ThruZero";
    PlugInPtr chorus = Load(thruZero);
    ASSERT_NE(chorus, nullptr);
    // The program is chosen first and the two controls are changed afterwards. In the other order,
    // selecting the program could replace the values just set.
    ASSERT_EQ(chorus->DoSetCurrentProgram(2), 0);
    SetControl(*chorus, "rate", 0.15f);
    SetControl(*chorus, "mix", 0.9f);
    // The raw pointers are only borrowed; delay and chorus own the hosts and outlive the loop.
    const std::pair<const char*, CAUPlugIn*> cases[] = {{kDelay, delay.get()}, {thruZero, chorus.get()}};
    for (const auto& [uri, stored] : cases) {
        SCOPED_TRACE(uri);
        MemoryStream stream;
        ASSERT_EQ(stored->WriteProjectData(&stream, nullptr), 0);
        PlugInPtr fresh = Load(uri);
        ASSERT_NE(fresh, nullptr);
        MemoryStream reader(stream.Bytes());
        ASSERT_EQ(fresh->ReadProjectData(&reader, nullptr), 0);
        // Reading must stop exactly at the end of what was written, so that anything following in
        // the same stream would be read from the right position.
        EXPECT_EQ(reader.GetMarker(), static_cast<std::int64_t>(stream.Bytes().size()));
        EXPECT_EQ(fresh->GetCurrentProgram(), stored->GetCurrentProgram());
        EXPECT_EQ(Controls(*fresh), Controls(*stored));
        const Audio input = TestSignal(2, 12000);
        EXPECT_EQ(Process(*stored, input, 256).channels, Process(*fresh, input, 256).channels);
    }
}

TEST(LV2State, AFailedRestoreLeavesTheStateAsItWas)
{
    PlugInPtr delay = ConfiguredDelay();
    PlugInPtr amp = Load(kAmp);
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(amp, nullptr);
    MemoryStream saved;
    ASSERT_EQ(delay->DoSavePreset(&saved), 0);
    MemoryStream ampSaved;
    ASSERT_EQ(amp->DoSavePreset(&ampSaved), 0);

    PlugInPtr target = Load(kDelay);
    ASSERT_NE(target, nullptr);
    // The target differs both from a new Delay and from the saved record, so a restore that
    // applied even part of the record before failing would change the snapshot.
    SetControl(*target, "r_delay", 0.9f);
    const std::vector<float> before = Controls(*target);

    // Keeps the Delay's valid header and corrects only the length, so the text is the one thing
    // left to refuse.
    auto withText = [&saved](const std::string& inText) {
        std::vector<unsigned char> bytes(saved.Bytes().begin(), saved.Bytes().begin() + 24);
        PutBigEndian(bytes, 20, static_cast<std::uint32_t>(inText.size()));
        for (char c : inText)
            bytes.push_back(static_cast<unsigned char>(c));
        return bytes;
    };
    std::vector<unsigned char> newer = saved.Bytes();
    PutBigEndian(newer, 16, 0x40100000u); // 2.25
    std::vector<unsigned char> tooLong = saved.Bytes();
    // Claims one byte more than the stream holds, the smallest possible overrun.
    PutBigEndian(tooLong, 20, BigEndian(tooLong, 20) + 1);
    std::vector<unsigned char> negative = saved.Bytes();
    // As a signed 32-bit number this is -16, as an unsigned one almost 4 GiB. Under either reading
    // the answer has to be the end-of-file status.
    PutBigEndian(negative, 20, 0xFFFFFFF0u);
    // Fourteen bytes hold the tag, type and subtype whole, but only two of the manufacturer's four
    // bytes.
    std::vector<unsigned char> truncated(saved.Bytes().begin(), saved.Bytes().begin() + 14);
    std::vector<unsigned char> otherTag = saved.Bytes();
    otherTag[0] = 'X';
    // Only the amp's text, which goes behind the Delay's header below. The identity in the header
    // then matches, and the refusal has to come from the text itself, with a different status than
    // for the amp's whole record.
    const std::string ampText(ampSaved.Bytes().begin() + 24, ampSaved.Bytes().end());

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        OSStatus status;
    };
    // The first six cases break the record around the text. The last six have a sound header and
    // correct length, and fail on the text. 1e9999 lies beyond the range of a double, and x.ttl is
    // a relative name.
    const Case cases[] = {
        {"another plug-in's record", ampSaved.Bytes(), CAUPlugIn::kStatusForeignPreset},
        {"another tag", otherTag, CAUPlugIn::kStatusForeignPreset},
        {"a newer version", newer, CAudioEffect::kStatusProjectNewer},
        {"a length past the end", tooLong, kStatusEndOfFile},
        {"a negative length", negative, kStatusEndOfFile},
        {"a truncated header", truncated, kStatusEndOfFile},
        {"text that is no state", withText("this is not Turtle <<< ."), kStatusBadArgument},
        {"another plug-in's state", withText(ampText), kStatusBadArgument},
        {"a port without a value",
         withText("<urn:x> a pset:Preset ; lv2:appliesTo <" + std::string(kDelay) +
                  "> ; lv2:port [ lv2:symbol \"l_delay\" ] ."),
         kStatusBadArgument},
        {"two presets",
         withText("<urn:x> a pset:Preset ; lv2:appliesTo <" + std::string(kDelay) + "> . <urn:y> a pset:Preset ."),
         kStatusBadArgument},
        {"a value that is no finite number",
         withText("<urn:x> a pset:Preset ; lv2:appliesTo <" + std::string(kDelay) +
                  "> ; lv2:port [ lv2:symbol \"l_delay\" ; pset:value 1e9999 ] ."),
         kStatusBadArgument},
        {"a name without a scheme",
         withText("<urn:x> a pset:Preset ; lv2:appliesTo <" + std::string(kDelay) + "> ; rdfs:seeAlso <x.ttl> ."),
         kStatusBadArgument},
    };
    // The snapshot is taken once, before the loop, so the target must survive all the failures in
    // a row. EXPECT lets the remaining cases run after a mismatch.
    for (const Case& c : cases) {
        MemoryStream reader(c.bytes);
        EXPECT_EQ(target->DoLoadPreset(&reader), c.status) << c.what;
        // The bank load gets a stream of its own, since the preset load may have moved the first
        // one's position.
        MemoryStream bankReader(c.bytes);
        EXPECT_EQ(target->DoLoadBank(&bankReader), c.status) << c.what;
        EXPECT_EQ(Controls(*target), before) << c.what;
    }
}

// Programs and banks of the VST layouts ('CcnK') are read by the effect base,
// followed by the identity of the unit they belong to.
TEST(LV2State, VSTLayoutProgramAndBankRecordsLoad)
{
    PlugInPtr delay = ConfiguredDelay();
    PlugInPtr amp = Load(kAmp);
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(amp, nullptr);
    // Builds the record from a live host. The checks inside are EXPECT because ASSERT returns
    // without a value, which a lambda returning bytes cannot do.
    auto record = [](CAUPlugIn& inPlugIn, bool inBank) {
        MemoryStream stream;
        if (inBank) {
            CAudioEffectBnk bank;
            EXPECT_EQ(bank.Initialize(&inPlugIn), 0);
            EXPECT_EQ(bank.Save(&stream), 0);
        } else {
            CAudioEffectPrg program;
            EXPECT_EQ(program.Initialize(&inPlugIn, inPlugIn.GetCurrentProgram()), 0);
            EXPECT_EQ(program.Save(&stream), 0);
        }
        const ComponentDescription& id = inPlugIn.GetComponentDescription();
        // The identity is appended as type, subtype, manufacturer, the same order as in the 'AuMg'
        // header. The casts pick the stream's operator for unsigned int.
        stream << static_cast<unsigned int>(id.componentType) << static_cast<unsigned int>(id.componentSubType)
               << static_cast<unsigned int>(id.componentManufacturer);
        return stream.Bytes();
    };

    struct Case {
        const char* what;
        CAUPlugIn* from;
        OSStatus status;
    };
    const Case cases[] = {
        {"the same plug-in's record", delay.get(), 0},
        {"another plug-in's record", amp.get(), CAUPlugIn::kStatusForeignPreset},
    };
    for (const Case& c : cases) {
        for (const bool bank : {false, true}) {
            // A new target for each combination, so that a successful load cannot make the next
            // one look right.
            PlugInPtr target = Load(kDelay);
            ASSERT_NE(target, nullptr);
            const std::vector<float> before = Controls(*target);
            MemoryStream reader(record(*c.from, bank));
            EXPECT_EQ(bank ? target->DoLoadBank(&reader) : target->DoLoadPreset(&reader), c.status)
                << c.what << (bank ? " as a bank" : " as a program");
            // On success the target takes over the configured Delay's values; on a refusal it must
            // keep the ones it had before the load.
            EXPECT_EQ(Controls(*target), c.status == 0 ? Controls(*delay) : before)
                << c.what << (bank ? " as a bank" : " as a program");
        }
    }
}

TEST(LV2State, ANewSampleRateKeepsTheState)
{
    PlugInPtr delay = ConfiguredDelay();
    ASSERT_NE(delay, nullptr);
    const std::vector<float> before = Controls(*delay);
    std::uint32_t rate = 48000;
    ASSERT_EQ(delay->DoCommand(kAIOPCmdSetSampleRate, &rate), 0);
    EXPECT_TRUE(delay->IsLoaded());
    EXPECT_EQ(delay->GetSampleRate(), 48000.0f);
    EXPECT_EQ(Controls(*delay), before);
    // The reference is opened at 48000 from the start and given the same state text. Equal output
    // then shows that the switched host runs like one that never had another rate.
    PlugInPtr fresh = Load(kDelay, 48000.0f);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->SetStateText(delay->GetStateText()), 0);
    const Audio input = TestSignal(2, 8000);
    EXPECT_EQ(Process(*delay, input, 256).channels, Process(*fresh, input, 256).channels);
}

TEST(LV2State, SamplerStateKeepsItsSampleFile)
{
    PlugInPtr sampler = Load(kSampler);
    ASSERT_NE(sampler, nullptr);
    const std::string text = sampler->GetStateText();
    ASSERT_NE(text.find("click.wav"), std::string::npos) << text;
    PlugInPtr fresh = Load(kSampler);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->SetStateText(text), 0);
    // The text is compared as a whole, so saving, restoring and saving again must reproduce it
    // character for character, sample file included.
    EXPECT_EQ(fresh->GetStateText(), text);
}

// The audio thread's path allocates nothing and takes no lock, also with
// MIDI arriving, the worker answering and parameters changing.
TEST(LV2State, ProcessingNeitherAllocatesNorLocks)
{
    for (const char* uri : {kJX10, kDelay, kSampler, kMidiGate}) {
        PlugInPtr plugIn = Load(uri);
        ASSERT_NE(plugIn, nullptr) << uri;
        const auto channels = static_cast<std::uint16_t>(plugIn->GetNumOfOutputs());
        std::vector<float> left(512, 0.1f), right(512, 0.1f);
        // Input and output are the same buffers, so each block processes what the previous one
        // left. There are two slots, enough for plug-ins with up to two outputs.
        float* io[2] = {left.data(), right.data()};
        std::uint32_t produced = 0;
        MIDIPacket note{};
        note.length = 3;
        // A note-on for the first MIDI channel: note 64 at velocity 100.
        note.data[0] = 0x90;
        note.data[1] = 64;
        note.data[2] = 100;
        // Counting starts only after loading and after the buffers exist, because that setup
        // allocates.
        RealTimeCounters::CountOnThisThread(true);
        const RealTimeCounters::Counts before = RealTimeCounters::Get();
        for (int block = 0; block < 8; ++block) {
            // Two blocks run without MIDI first, then the note arrives and six blocks follow,
            // which leaves room for work it sets off to be answered within the counted span.
            if (block == 2)
                plugIn->DoReceiveMIDIPacket(&note);
            if (plugIn->GetNumOfParameters() > 0)
                plugIn->DoSetParameterValue(0, 0.25f);
            plugIn->ProcessAudioBuffers(0, io, io, channels, 512, &produced, 0, 44100.0f, 0);
        }
        // The difference is taken before counting stops and before the checks below, whose own
        // work must not be counted.
        const RealTimeCounters::Counts used = RealTimeCounters::Get() - before;
        RealTimeCounters::CountOnThisThread(false);
        EXPECT_EQ(used.allocations, 0) << uri;
        EXPECT_EQ(used.locks, 0) << uri;
        EXPECT_EQ(used.fileCalls, 0) << uri;
    }
}
