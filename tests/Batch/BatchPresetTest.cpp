// Batch preset files: the stored layout, the round trip, and files built
// byte by byte that must be read or refused without touching the settings.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "AudioEngineStatus.h"
#include "BatchPresetCodec.h"
#include "BatchTestSupport.h"
#include "CProjectClient.h"

using namespace bptest;

namespace {

using Bytes = std::vector<unsigned char>;

class BatchPresetTest : public BatchTest {
protected:
    // Settings go in through the same commands a user's choices would, with values unlike one
    // another, so that two swapped fields in a preset would show. mSaved is taken last because it
    // must hold the result of all the commands; the reload tests compare against it.
    BatchPresetTest()
    {
        float level = -1.5f;
        BatchFadeMsg fades{120, 340, 0.25, 3.5};
        mOut.fileFormat = BatchOutFilePrms::kFormatWAVE;
        mOut.channels = 2;
        mOut.monoSource = 3;
        mOut.bits = 24;
        mOut.sampleRate = 44100;
        mOut.quality = 5;
        mBatch->DoCommand(kBPCmdSetNormalizeTo, &level);
        mBatch->DoCommand(kBPCmdSetFades, &fades);
        mBatch->DoCommand(kBPCmdSetOutFile, &mOut);
        for (std::uint32_t id : {0u, 3u, 4u, 6u, 100u}) {
            std::uint32_t on = id;
            mBatch->DoCommand(kBPCmdSwitchOn, &on);
        }
        mSaved = mBatch->GetSettings();
    }

    // Writes the current settings with replacing allowed, so it can be called more than once in a
    // test, and returns the file's bytes for a case to alter.
    Bytes Save()
    {
        const std::string path = Path("saved.bpc");
        EXPECT_EQ(mBatch->DoSavePreset(path, true), 0);
        std::ifstream in(path, std::ios::binary);
        // The empty braces build the end-of-stream iterator, so the file is read to its end.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    OSStatus Load(const Bytes& inBytes)
    {
        const std::string path = Path("built.bpc");
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before the load command opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(inBytes.data()),
                                                    static_cast<std::streamsize>(inBytes.size()));
        return mBatch->DoCommand(kBPCmdLoadPreset, const_cast<std::string*>(&path));
    }

    // Writes the highest byte first: 0x3F8CCCCD becomes 3F 8C CC CD. It overwrites four bytes in
    // place and never grows the vector, so inAt + 4 must not exceed its size.
    static void PutBE32(Bytes& ioBytes, std::size_t inAt, std::uint32_t inValue)
    {
        for (int i = 0; i < 4; ++i)
            ioBytes[inAt + static_cast<std::size_t>(i)] = static_cast<unsigned char>(inValue >> (24 - 8 * i));
    }

    BatchOutFilePrms mOut;
    BatchSettings mSaved;
};

TEST_F(BatchPresetTest, LayoutAsAPythonReaderSeesIt)
{
    const Bytes bytes = Save();
    ASSERT_GE(bytes.size(), 196u);
    // A file is an 8-byte header, a generator record of g bytes and a 188-byte output block, which
    // ends in the 128 switches. 8 + 188 = 196, so what remains of the file size is g.
    const std::size_t g = bytes.size() - 196;
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 missing";
    const std::string script = Path("check.py");
    // The script reads the file without any of the program's own code. '>' means big-endian
    // without padding, so the offsets are exact: four integers and a byte take 17 bytes, three
    // zero bytes fill up to 20, and the next eight fields take 40, which puts the switches at 60.
    std::ofstream(script) << R"(import struct, sys
d = open(sys.argv[1], 'rb').read()
g = len(d) - 196
assert d[0:4] == b'aGen', d[0:4]
assert struct.unpack('>I', d[4:8])[0] == 0x3F8CCCCD
assert d[8:12] == b'aGen'
o = 8 + g
fmt, ch, mono, bits, flt = struct.unpack('>iiiiB', d[o:o+17])
assert (fmt, ch, mono, bits, flt) == (2, 2, 3, 24, 0), (fmt, ch, mono, bits, flt)
assert d[o+17:o+20] == b'\0\0\0'
rate, q, level, fi, fo, ei, eo, n = struct.unpack('>iifIIddI', d[o+20:o+60])
assert (rate, q, fi, fo, ei, eo, n) == (44100, 5, 120, 340, 0.25, 3.5, 128)
assert abs(level + 1.5) < 1e-6
sw = d[o+60:o+188]
assert len(sw) == 128 and [i for i in range(128) if sw[i]] == [0, 3, 4, 6, 100]
print('ok')
)";
    // Error output is joined to normal output, so a failed assert in the script appears in the
    // test's message. If the pipe cannot be opened, output stays empty and the comparison fails
    // too.
    const std::string command = "python3 " + script + " " + Path("saved.bpc") + " 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        ::pclose(pipe);
    }
    EXPECT_EQ(output, "ok\n") << "G=" << g;
}

TEST_F(BatchPresetTest, ReloadAfterResetRestoresAll)
{
    const Bytes bytes = Save();
    mBatch->DoCommand(kBPCmdReset, nullptr);
    // The reset must have changed something, or the final comparison would hold without anything
    // being loaded.
    ASSERT_NE(mBatch->GetSettings(), mSaved);
    EXPECT_EQ(Load(bytes), 0);
    EXPECT_EQ(mBatch->GetSettings(), mSaved);
}

TEST_F(BatchPresetTest, BuiltFilesReadOrFailWithoutChangingTheSettings)
{
    const Bytes good = Save();
    const std::size_t g = good.size() - 196;
    // The count is 56 bytes into the output block, which itself starts at 8 + g: 8 + g + 56 = g +
    // 64.
    const std::size_t count = g + 64; // the switch count
    struct Case {
        const char* what;
        std::function<Bytes(Bytes)> build;
        OSStatus status;
        std::function<void(const BatchSettings&)> check;
    };
    // Saved files carry 0x3F8CCCCD, the float nearest 1.1. An older 1.0 is refused, while a newer
    // 2.0 is read. NaN needs its own case because every "less than" test against it is false, so a
    // plain lower limit would let it through.
    const Case cases[] = {
        {"another ID", [](Bytes b) { b[0] = 'V'; return b; }, kStatusProjectDataForeign, nullptr},
        {"version 1.0", [](Bytes b) { PutBE32(b, 4, 0x3F800000); return b; }, kStatusProjectVersionUnreadable,
         nullptr},
        {"version NaN", [](Bytes b) { PutBE32(b, 4, 0x7FC00000); return b; }, kStatusProjectVersionUnreadable,
         nullptr},
        {"version 2.0", [](Bytes b) { PutBE32(b, 4, 0x40000000); return b; }, 0,
         [this](const BatchSettings& s) { EXPECT_EQ(s, mSaved); }},
        {"garbage padding",
         [g](Bytes b) {
             // These are the three bytes after the float flag, at 17 to 19 of the output block. A
             // reader has to skip them whatever they hold.
             std::memset(&b[8 + g + 17], 0xA5, 3);
             return b;
         },
         0, [this](const BatchSettings& s) { EXPECT_EQ(s, mSaved); }},
        {"count 200",
         [count](Bytes b) {
             PutBE32(b, count, 200);
             // 128 + 72 = 200, so the file is complete for its count. The added switches are all
             // 1, yet the loaded ones equal the saved ones: anything past the 128th is read and
             // dropped.
             b.insert(b.end(), 72, 1); // 200 bytes of switches in all
             return b;
         },
         0, [this](const BatchSettings& s) { EXPECT_EQ(s.switches, mSaved.switches); }},
        {"count 7",
         [count](Bytes b) {
             PutBE32(b, count, 7);
             // Cuts the file right after seven switch bytes. The load must succeed with those
             // seven on and the other 121 off, including switch 9, which was on before the load.
             b.resize(count + 4 + 7);
             std::fill(b.begin() + static_cast<std::ptrdiff_t>(count + 4), b.end(), 1);
             return b;
         },
         0,
         [](const BatchSettings& s) {
             for (std::uint32_t i = 0; i < kBatchSwitchCount; ++i)
                 EXPECT_EQ(s.switches[i], i < 7 ? 1 : 0) << i;
         }},
        {"count 128, one switch missing", [](Bytes b) { b.pop_back(); return b; }, kStatusEndOfFile, nullptr},
        {"cut in the output block", [g](Bytes b) { b.resize(8 + g + 10); return b; }, kStatusEndOfFile, nullptr},
        {"cut in the generator record", [](Bytes b) { b.resize(14); return b; }, 0, nullptr},
        {"header only", [](Bytes b) { b.resize(6); return b; }, kStatusEndOfFile, nullptr},
        {"empty", [](Bytes) { return Bytes{}; }, kStatusEndOfFile, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the batch into a state that is neither the default nor the saved one: switch 9 is
        // not among the saved switches. A failed load that had reset or partly filled the settings
        // would then differ from before.
        mBatch->DoCommand(kBPCmdReset, nullptr);
        std::uint32_t marker = 9;
        mBatch->DoCommand(kBPCmdSwitchOn, &marker);
        const BatchSettings before = mBatch->GetSettings();
        // build takes its bytes by value, so each case alters its own copy and good stays whole
        // for the next.
        const OSStatus status = Load(c.build(good));
        // A case with a check function is expected to load. One without is expected to fail, and
        // status 0 there means that any nonzero code will do.
        if (c.check) {
            EXPECT_EQ(status, c.status);
            c.check(mBatch->GetSettings());
        } else {
            // A failure: its code when it names one, and the settings untouched.
            if (c.status != 0)
                EXPECT_EQ(status, c.status);
            else
                EXPECT_NE(status, 0);
            EXPECT_EQ(mBatch->GetSettings(), before);
        }
    }
}

TEST_F(BatchPresetTest, SaveRefusesToReplaceWithoutAskingAndLoadNeedsAFile)
{
    const std::string path = Path("keep.bpc");
    std::ofstream(path) << "user data";
    // With replacing not allowed, the save answers kStatusDuplicateFile, and the user's bytes must
    // still be there afterwards.
    EXPECT_EQ(mBatch->DoSavePreset(path, false), kStatusDuplicateFile);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "user data");
    const std::string missing = Path("missing.bpc");
    const BatchSettings before = mBatch->GetSettings();
    EXPECT_NE(mBatch->DoCommand(kBPCmdLoadPreset, const_cast<std::string*>(&missing)), 0);
    EXPECT_EQ(mBatch->GetSettings(), before);
}

} // namespace
