// Chains in project data, chain presets and the chain clipboard: a chain read
// back sounds exactly as the one written, the bytes follow the stored layout,
// a fixed chain restores only the slots it has, and a damaged record changes
// nothing.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "CAudioManager.h"
#include "CEfx7BandsEQ.h"
#include "CEfxDelayWFbk.h"
#include "CFile.h"
#include "ChainTestSupport.h"
#include "EngineTestDoubles.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kFrames = 512;

// Reads big-endian fields of a byte vector, failing the test past the end.
class Reader {
public:
    // The vector is held by reference, so it has to outlive the Reader. A start offset lets a test
    // look at one field near the end of a record without moving the reader that walks it.
    Reader(const std::vector<unsigned char>& inBytes, std::size_t inAt = 0) : mBytes(inBytes), mAt(inAt) {}
    std::uint32_t U32()
    {
        // The EXPECT marks the test failed and the return below keeps it running: a read past the
        // end gives 0 and leaves the position where it was.
        EXPECT_LE(mAt + 4, mBytes.size());
        if (mAt + 4 > mBytes.size())
            return 0;
        // Each byte is widened to 32 unsigned bits before its shift, since a byte of 0x80 or more
        // moved up by 24 would not fit a signed int. The bytes 3F 80 00 00 give 0x3F800000.
        const std::uint32_t v = (std::uint32_t{mBytes[mAt]} << 24) | (std::uint32_t{mBytes[mAt + 1]} << 16) |
                                (std::uint32_t{mBytes[mAt + 2]} << 8) | mBytes[mAt + 3];
        mAt += 4;
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32()
    {
        // The stored word is the float's bit pattern, so it is copied bit for bit and not
        // converted: 0x3F800000 becomes 1.0f, where a cast would give 1065353216.0f.
        const std::uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    std::uint8_t U8() { return mAt < mBytes.size() ? mBytes[mAt++] : 0; }
    std::int16_t I16()
    {
        // High byte first; the cast brings the sign back, so FF FE reads as 0xFFFE and then as -2.
        const auto v = static_cast<std::int16_t>((mBytes[mAt] << 8) | mBytes[mAt + 1]);
        mAt += 2;
        return v;
    }
    std::size_t At() const { return mAt; }
    void Seek(std::size_t inAt) { mAt = inAt; }

private:
    const std::vector<unsigned char>& mBytes;
    std::size_t mAt;
};

// The generator's and the processor's records as every engine object
// writes them before its own fields, with the object's code in both.
void ExpectProcessorRecord(Reader& ioReader, OSType inCode)
{
    // The reader comes in by reference and leaves 46 bytes further on, 21 for the generator and 25
    // for the processor, at the first field of the object's own. Fields read without an EXPECT are
    // stepped over, as their values are not part of this check.
    EXPECT_EQ(ioReader.U32(), inCode);     // generator
    EXPECT_EQ(ioReader.F32(), 5.0f);
    ioReader.U8();                         // on
    ioReader.F32();                        // gains
    ioReader.F32();
    EXPECT_EQ(ioReader.I32(), 0);          // not attached to a mix
    EXPECT_EQ(ioReader.U32(), inCode);     // processor
    EXPECT_EQ(ioReader.F32(), 5.0f);
    ioReader.F32();                        // input gains
    ioReader.F32();
    ioReader.U8();                         // bypass
    ioReader.F32();                        // balance
    EXPECT_EQ(ioReader.I32(), 0);          // no MIDI port
}

// Most tests here take the same path: MakeStoredChain or a few loads build a chain, Bytes turns it
// into a vector, the vector is checked or damaged, and ReadBytes feeds it to another chain. What
// the read did is then judged by the slots, by the alerts the presenter recorded and by the sound
// Run returns.
class ChainStorage : public ChainTest {
protected:
    // [EQ with bands changed, the test gain VST, feedback Delay].
    std::unique_ptr<CAudioSendsMgr> MakeStoredChain()
    {
        auto chain = MakeChain(3);
        // The numbers after the chain are the slot's position, counted from 1, the effect's kind
        // and its ID within that kind. EXPECT is used because an ASSERT cannot stand in a function
        // that returns a value.
        EXPECT_EQ(Load(*chain, 1, 1, CBuiltInEffectTable::kID7BandsEQ), 0);
        EXPECT_EQ(Load(*chain, 2, 2, 0), 0);
        EXPECT_EQ(Load(*chain, 3, 1, CBuiltInEffectTable::kIDDelayWFbk), 0);
        CAudioEffect* eq = chain->GetEffectControl(1)->GetAudioEffect();
        // The link goes off before the gains are set, so that band 2 can hold 6.0 in one channel
        // and -4.5 in the other. A reader that mixed up the channels would then show it.
        std::uint32_t unlinked = 0;
        EXPECT_EQ(eq->DoCommand(kEfxEQCmdSetLink, &unlinked), 0);
        // The message is channel, band, gain. With seven bands a channel, channel 1 band 2 is
        // parameter 1 * 7 + 2 = 9, the number the round trip test asks for. The loop variable is a
        // copy because DoCommand takes a pointer to data that is not const.
        for (CEfx7BandsEQ::EQChannelGainMsg band : {CEfx7BandsEQ::EQChannelGainMsg{0, 2, 6.0f},
                                                    CEfx7BandsEQ::EQChannelGainMsg{1, 2, -4.5f},
                                                    CEfx7BandsEQ::EQChannelGainMsg{0, 5, 3.0f}})
            EXPECT_EQ(eq->DoCommand(kEfxEQCmdSetChannelGain, &band), 0);
        CAudioEffect::SetParameterMsg gain{0, 0.25f};
        EXPECT_EQ(chain->GetEffectControl(2)->GetAudioEffect()->DoCommand(kEffCmdSetParameterValue, &gain), 0);
        float feedback = 0.5f;
        EXPECT_EQ(chain->GetEffectControl(3)->GetAudioEffect()->DoCommand(kEfxFbkCmdSetFeedback, &feedback), 0);
        return chain;
    }

    // The null stands for the optional length result, which is not needed here because the
    // vector's size tells it.
    static std::vector<unsigned char> Bytes(CAudioSendsMgr& inChain)
    {
        MemoryStream stream;
        EXPECT_EQ(inChain.WriteProjectData(&stream, nullptr), 0);
        return stream.Bytes();
    }

    // The status is returned unchecked, since the damage test expects failures from it.
    static OSStatus ReadBytes(CAudioSendsMgr& inChain, const std::vector<unsigned char>& inBytes)
    {
        MemoryStream stream;
        stream.WriteBlock(inBytes.data(), static_cast<std::int64_t>(inBytes.size()));
        // Writing leaves the stream's marker at the end, so without the rewind the chain would
        // find nothing to read.
        stream.Rewind();
        return inChain.ReadProjectData(&stream, nullptr);
    }
};

TEST_F(ChainStorage, WrittenAndReadIntoAFreshChainSoundsBitIdentical)
{
    auto written = MakeStoredChain();
    const std::vector<unsigned char> bytes = Bytes(*written);
    auto fresh = MakeChain(0);
    ASSERT_EQ(ReadBytes(*fresh, bytes), 0);
    // An ASSERT, because the lines below reach into slots 1 and 2 and would follow a bad pointer
    // if the slots were missing.
    ASSERT_EQ(fresh->GetNumOfAudioEffectControls(), 3u);
    EXPECT_EQ(fresh->GetEffectControl(2)->GetAudioEffectType(), 2);
    CAudioEffect* eq = fresh->GetEffectControl(1)->GetAudioEffect();
    // Parameter 2 is channel 0 band 2 and parameter 9 is channel 1 band 2, so the two gains show
    // that both channels came back in their own places.
    EXPECT_EQ(eq->GetParameterValue(2), 6.0f);
    EXPECT_EQ(eq->GetParameterValue(9), -4.5f);

    // Neither chain has run before this point, so both delays start without history. Running the
    // written chain earlier would leave echoes in it that the fresh one lacks.
    const std::vector<float> expected = Run(*written, 120);
    const std::vector<float> got = Run(*fresh, 120);
    ASSERT_EQ(expected.size(), got.size());
    // Comparing memory is stricter than comparing floats: 0.0 and -0.0 count as different. The
    // size check above keeps the comparison inside both vectors.
    EXPECT_EQ(std::memcmp(expected.data(), got.data(), expected.size() * sizeof(float)), 0);
    // Without this, two chains that both passed the input through unchanged would satisfy the
    // comparison above.
    auto empty = MakeChain(0);
    EXPECT_NE(Run(*empty, 120), expected); // the effects change the signal
}

TEST_F(ChainStorage, TheBytesFollowTheStoredLayout)
{
    auto chain = MakeStoredChain();
    const std::vector<unsigned char> bytes = Bytes(*chain);
    Reader reader(bytes);
    ExpectProcessorRecord(reader, TypeCode("asnM"));
    EXPECT_EQ(reader.U32(), TypeCode("asnM"));
    EXPECT_EQ(reader.F32(), 1.1f);
    EXPECT_EQ(reader.I32(), 1); // dry channel
    // The count is asserted because the loop below walks one record for each entry of its table.
    ASSERT_EQ(reader.U32(), 3u);
    // Built-in IDs are written as plain numbers, so renumbering the effect table fails here
    // instead of silently changing what stored projects mean. The VST was loaded with ID 0, but
    // its record holds the plug-in's unique ID.
    const std::pair<std::int32_t, std::int32_t> kinds[] = {
        {1, 7}, {2, TestVSTManager::UniqueID()}, {1, 17}};
    for (const auto& [kind, id] : kinds) {
        // The length does not count its own four bytes, so the start is taken after reading it and
        // the next record begins at start + length.
        const std::uint32_t length = reader.U32();
        const std::size_t start = reader.At();
        EXPECT_EQ(length % 2, 0u) << kind << " " << id;
        // Asserted before anything is read back from the record's end, as those offsets are valid
        // only when the whole record lies inside the vector.
        ASSERT_LE(start + length, bytes.size());
        // These 46 bytes and the 40 that follow, up to the window bounds, have a set size. The
        // effect's own data comes next and varies in length, so the rest of the record is checked
        // backwards from its end.
        ExpectProcessorRecord(reader, TypeCode("aeCt"));
        EXPECT_EQ(reader.U32(), TypeCode("aeCt"));
        EXPECT_EQ(reader.F32(), 4.1f);
        reader.F32(); // pre-effect gains
        reader.F32();
        EXPECT_EQ(reader.I32(), 1); // meters after the effect
        EXPECT_EQ(reader.I32(), kind);
        EXPECT_EQ(reader.I32(), id);
        EXPECT_EQ(reader.I32(), 0); // no window: hidden
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(reader.I16(), 0); // and zero bounds
        // The record ends with the on flag, then (a plug-in's) the name the
        // slot shows, its length in a byte and 'slNm', then the pad byte of
        // an odd record.
        std::size_t end = start + length;
        // The last four bytes are read as if there were no pad. An unpadded flag is 00 00 00 01
        // and reads as 1; with a pad byte behind it the same place holds 00 00 01 00, which is
        // 256, so the mismatch gives the pad away.
        if (Reader(bytes, end - 4).U32() != (kind == 2 ? TypeCode("slNm") : 1u)) {
            EXPECT_EQ(bytes[end - 1], 0) << "the pad byte";
            --end;
        }
        if (kind == 2) {
            EXPECT_EQ(Reader(bytes, end - 4).U32(), TypeCode("slNm"));
            // The length byte stands behind the characters, so the name is found from the end.
            // With end at 100 the tag fills 96 to 99, the length is at 95, and a name of 5
            // characters takes 90 to 94; end then moves to 90, right behind the on flag.
            const std::size_t count = bytes[end - 5];
            Str255 shown{};
            ASSERT_EQ(chain->GetEffectControl(2)->GetAudioEffectName(shown), 0);
            // The expected name is a Pascal string: its first byte is the length and the
            // characters start at the second.
            EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(end - 5 - count),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(end - 5)),
                      std::string(reinterpret_cast<const char*>(shown + 1), shown[0]));
            end -= 5 + count;
        }
        EXPECT_EQ(Reader(bytes, end - 4).U32(), 1u) << "the on flag";
        // The reader stopped after the window bounds; this carries it over the effect's data and
        // the tail that was checked from behind.
        reader.Seek(start + length);
    }
    // Ending exactly at the vector's end proves that the lengths add up and that nothing follows
    // the last slot.
    EXPECT_EQ(reader.At(), bytes.size());
}

TEST_F(ChainStorage, SixSlotsIntoAFixedFourSlotChainAlertAndRestoreFour)
{
    auto six = MakeChain(6);
    const std::int32_t ids[] = {kDoubleID, kTripleID, kPassID, kDoubleID, kTripleID, kPassID};
    for (std::uint32_t i = 0; i < 6; ++i)
        ASSERT_EQ(Load(*six, i + 1, 1, ids[i]), 0);
    const std::vector<unsigned char> bytes = Bytes(*six);

    // The 0 makes the chain a fixed one that keeps its four slots; the chain made with 1 further
    // down changes its number of slots to match the data.
    auto fixed = MakeChain(4, 0);
    // The stream is built here and not in ReadBytes because its marker is examined after the read.
    MemoryStream stream;
    stream.WriteBlock(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.Rewind();
    // Dropping two slots is not an error: the status is 0, and the alert is how the user learns of
    // it.
    ASSERT_EQ(fixed->ReadProjectData(&stream, nullptr), 0);
    ASSERT_EQ(mPresenter.GetCount(), 1u);
    EXPECT_NE(mPresenter.GetLast().request.message.find("number of effx slots"), std::string::npos);
    ASSERT_EQ(fixed->GetNumOfAudioEffectControls(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(fixed->GetEffectControl(i + 1)->GetAudioEffectID(), ids[i]);
    // In a project other data may follow the chain, so the two unused records must be consumed
    // too, or the next reader would start in the middle of a slot.
    EXPECT_EQ(stream.GetMarker(), static_cast<std::int64_t>(bytes.size())); // the rest was passed over

    // This chain starts with eight slots and ends with six, without an alert, as nothing had to be
    // dropped.
    auto player = MakeChain(8, 1);
    mPresenter.ClearRecords();
    ASSERT_EQ(ReadBytes(*player, bytes), 0);
    EXPECT_EQ(player->GetNumOfAudioEffectControls(), 6u);
    EXPECT_EQ(mPresenter.GetCount(), 0u);
}

TEST_F(ChainStorage, TwoSlotsIntoAFixedFourSlotChainEmptyTheSlotsBeyond)
{
    // Only slot 1 gets an effect. Slot 2 is written as an empty record, so the read covers both
    // ways a slot can lose its effect: by an empty record, and by having no record for slots 3 and
    // 4.
    auto two = MakeChain(2);
    ASSERT_EQ(Load(*two, 1, 1, kDoubleID), 0);
    const std::vector<unsigned char> bytes = Bytes(*two);

    // Every slot of the fixed chain holds an effect, the last one a gain too.
    auto fixed = MakeChain(4, 0);
    for (std::uint32_t i = 1; i <= 4; ++i)
        ASSERT_EQ(Load(*fixed, i, 1, kTripleID), 0);
    // Slot 4 goes to half gain on both sides, so that the read has something besides the effect to
    // put back to 1.0.
    CAudioExtSendsMgr::ComponentGainsMsg half{4, {0.5f}, {0.5f}};
    ASSERT_EQ(fixed->DoCommand(kChainCmdSetSndChGain, &half), 0);
    // Kept to show that the slot object survives the read, so that pointers held to it stay valid.
    CAudioEffectControl* last = fixed->GetEffectControl(4);

    mPresenter.ClearRecords();
    ASSERT_EQ(ReadBytes(*fixed, bytes), 0);
    EXPECT_EQ(mPresenter.GetCount(), 0u);
    ASSERT_EQ(fixed->GetNumOfAudioEffectControls(), 4u);
    EXPECT_EQ(fixed->GetEffectControl(1)->GetAudioEffectID(), kDoubleID);
    EXPECT_FALSE(fixed->GetEffectControl(2)->IsAudioEffectLoaded());
    EXPECT_EQ(fixed->GetEffectControl(4), last); // the slots stay, their effects go
    for (std::uint32_t i = 3; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(fixed->GetEffectControl(i)->IsAudioEffectLoaded());
        float g0 = 0.0f;
        float g1 = 0.0f;
        fixed->GetEffectControl(i)->GetChannelGain(&g0, &g1);
        EXPECT_EQ(g0, 1.0f);
        EXPECT_EQ(g1, 1.0f);
    }
    // A tripling effect or the half gain left behind in a later slot would change the level, so
    // equal sound confirms the checks above from the outside.
    EXPECT_EQ(Run(*fixed, 4), Run(*two, 4));
}

TEST_F(ChainStorage, DamagedRecordsLeaveTheChainAsItWasStillSounding)
{
    auto source = MakeChain(2);
    ASSERT_EQ(Load(*source, 1, 1, kDoubleID), 0);
    ASSERT_EQ(Load(*source, 2, 1, kTripleID), 0);
    // One intact record is the base for each case, so every case differs from a readable one by a
    // single cut or edit.
    const std::vector<unsigned char> good = Bytes(*source);
    // The chain's own code is the third 'asnM'; its version follows.
    std::size_t versionAt = 0;
    int seen = 0;
    // The first two matches are the generator's and the processor's codes at 0 and 21, the third
    // is at 46, which puts the version at 50. Counting sits behind the comparison, so only matches
    // raise it.
    for (std::size_t i = 0; i + 4 <= good.size(); ++i)
        if (std::memcmp(&good[i], "asnM", 4) == 0 && ++seen == 3) {
            versionAt = i + 4;
            break;
        }
    ASSERT_GT(versionAt, 0u);

    struct Damage {
        const char* name;
        std::vector<unsigned char> bytes;
        OSStatus expected; // 0: any failure
    };
    std::vector<Damage> cases;
    cases.push_back({"truncated in the slots", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}, 0});
    cases.push_back({"last byte missing", {good.begin(), good.end() - 1}, 0});
    // Version, dry channel and count take four bytes each, so the cut falls at 50 + 12 = 62: two
    // slots are announced and none follows.
    cases.push_back({"cut after the count", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(versionAt + 12)}, 0});
    {
        auto bytes = good;
        const unsigned char v10[4] = {0x3F, 0x80, 0x00, 0x00}; // 1.0
        std::memcpy(&bytes[versionAt], v10, 4);
        // The version written today is 1.1; an older one has to be refused with this very status.
        cases.push_back({"version 1.0", bytes, 5925});
    }
    {
        auto bytes = good;
        // The largest signed 32-bit count, 2147483647, with two records behind it. The read has to
        // fail without the chain having been resized for it.
        const unsigned char count[4] = {0x7F, 0xFF, 0xFF, 0xFF};
        std::memcpy(&bytes[versionAt + 8], count, 4);
        cases.push_back({"count 0x7FFFFFFF", bytes, 0});
    }
    {
        auto bytes = good;
        // Only the chain's own code is overwritten; the generator's and processor's records before
        // it still carry the right one, so the refusal comes from the third check.
        std::memcpy(&bytes[versionAt - 4], "xxxx", 4);
        cases.push_back({"another kind", bytes, 5923});
    }

    auto target = MakeChain(1);
    ASSERT_EQ(Load(*target, 1, 1, kPassID), 0);
    CAudioEffectControl* slot = target->GetEffectControl(1);
    CAudioEffect* effect = slot->GetAudioEffect();
    // An effect that passes the signal on sounds like no effect at all, so an empty chain gives
    // the expected output without running the target beforehand.
    auto reference = MakeChain(0);
    const std::vector<float> sound = Run(*reference, 2);
    // The same target goes through all the cases, so harm done by one of them would also show in
    // those after it.
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        const OSStatus status = ReadBytes(*target, damage.bytes);
        if (damage.expected != 0)
            EXPECT_EQ(status, damage.expected);
        else
            EXPECT_NE(status, 0);
        ASSERT_EQ(target->GetNumOfAudioEffectControls(), 1u);
        EXPECT_EQ(target->GetEffectControl(1), slot);
        EXPECT_EQ(slot->GetAudioEffect(), effect);
        // A read that gives up halfway must also release the chain; the run below then shows that
        // it still processes.
        EXPECT_FALSE(target->IsLocked());
        EXPECT_EQ(Run(*target, 2), sound);
    }
}

TEST_F(ChainStorage, PresetFilesRoundTripAndADamagedOneChangesNothing)
{
    // The process ID in the name keeps test runs going on at the same time out of each other's
    // files.
    const fs::path folder = fs::temp_directory_path() / ("velmora-efx-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "Chain.efx").string();
    auto written = MakeStoredChain();
    // The command takes its argument as a pointer to data that is not const, hence the cast.
    ASSERT_EQ(written->DoCommand(kChainCmdSavePreset, const_cast<char*>(path.c_str())), 0);
    // No partial file may remain beside the preset once the save has succeeded.
    EXPECT_FALSE(fs::exists(path + ".part"));

    auto loaded = MakeChain(0);
    ASSERT_EQ(loaded->DoCommand(kChainCmdLoadPreset, const_cast<char*>(path.c_str())), 0);
    EXPECT_EQ(Run(*loaded, 40), Run(*written, 40));

    // Seven bytes off the end damage the last slot's record, so the load meets good slots first
    // and must still leave the target alone.
    fs::resize_file(path, fs::file_size(path) - 7);
    auto target = MakeChain(1);
    ASSERT_EQ(Load(*target, 1, 1, kDoubleID), 0);
    CAudioEffect* effect = target->GetEffectControl(1)->GetAudioEffect();
    mPresenter.ClearRecords();
    EXPECT_NE(target->DoCommand(kChainCmdLoadPreset, const_cast<char*>(path.c_str())), 0);
    // Loading a preset is a user's command, so the failure is shown once in an alert as well as
    // returned.
    EXPECT_EQ(mPresenter.GetCount(), 1u);
    EXPECT_EQ(target->GetEffectControl(1)->GetAudioEffect(), effect);
    fs::remove_all(folder);
}

TEST_F(ChainStorage, CopyThenPasteIntoAnAuxBusSoundsTheSame)
{
    auto source = MakeStoredChain();
    // The clipboard is shared by all chains, and nothing else connects the source with the aux
    // bus's chain.
    ASSERT_EQ(source->DoCommand(kChainCmdCopyPreset, nullptr), 0);
    MixHolder aux(8192);
    // The mix hands out its chain as a base type; the cast gives null if it is of another class,
    // which the ASSERT catches.
    auto* chain = dynamic_cast<CAudioSendsMgr*>(aux->GetAudioSendsManager());
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->DoCommand(kChainCmdPastePreset, nullptr), 0);
    ASSERT_EQ(chain->GetNumOfAudioEffectControls(), 3u);
    EXPECT_EQ(Run(*chain, 40), Run(*source, 40));
}

TEST_F(ChainStorage, TwoCopiesLeaveOneClipboardFile)
{
    auto chain = MakeChain(1);
    ASSERT_EQ(Load(*chain, 1, 1, kDoubleID), 0);
    ASSERT_EQ(chain->DoCommand(kChainCmdCopyPreset, nullptr), 0);
    // The path is copied into a string at once, because the next copy replaces the clipboard's
    // file.
    const std::string first = CAESendsMgrClipboard::GetAESendsMgrClip()->GetClipboardFile()->GetFullPathName().c_str();
    ASSERT_EQ(chain->DoCommand(kChainCmdCopyPreset, nullptr), 0);
    const std::string second = CAESendsMgrClipboard::GetAESendsMgrClip()->GetClipboardFile()->GetFullPathName().c_str();
    // The first file is gone while the second exists, so each copy gets a file name of its own and
    // the clipboard removes the one it replaces.
    EXPECT_FALSE(fs::exists(first)) << first;
    EXPECT_TRUE(fs::exists(second)) << second;
    // Disposing of the clipboard takes its last file along, so nothing stays on disk after the
    // application ends.
    CAESendsMgrClipboard::DisposeAESendsMgrClipStaticInstance();
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(ChainStorage, PasteBeforeAnyCopyAlertsAndChangesNothing)
{
    auto chain = MakeChain(1);
    ASSERT_EQ(Load(*chain, 1, 1, kDoubleID), 0);
    CAudioEffect* effect = chain->GetEffectControl(1)->GetAudioEffect();
    // Pasting from an empty clipboard counts as handled: the status is 0 and only the alert tells
    // that nothing was pasted.
    EXPECT_EQ(chain->DoCommand(kChainCmdPastePreset, nullptr), 0);
    ASSERT_EQ(mPresenter.GetCount(), 1u);
    EXPECT_NE(mPresenter.GetLast().request.message.find("clipboard is empty"), std::string::npos);
    EXPECT_EQ(chain->GetEffectControl(1)->GetAudioEffect(), effect);
}

} // namespace
