// Files whose header gives a sample rate the program can neither play nor
// convert (0 Hz, 4 GHz, not a number) are refused, when opened as the command
// line opens them, with the alert that says so (before, an AIFF or WAVE file
// was said to have no format chunk); usable rates still open.
#include "AppTestSupport.h"

#include <sndfile.h>

#include "AppleDouble.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioSample.h"
#include "CResourceFork.h"

using namespace apptest;

namespace {

// Sought as decimal digits in the alert's explanation; the test never sees it as a returned
// status.
constexpr OSStatus kBadRate = 11563;

// Counts only audio file editors that are not closed, since the shared document list can also hold
// other kinds of generator document.
std::size_t OpenEditors()
{
    std::size_t count = 0;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (dynamic_cast<CAudioFileEditorDoc*>(document) != nullptr && !document->IsClosed())
            ++count;
    return count;
}

void CloseEditors()
{
    // Walks a copy of the list, so deleting a document cannot disturb the loop even if the list
    // changes with it.
    for (CAudioGeneratorDoc* document : std::vector<CAudioGeneratorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()))
        if (dynamic_cast<CAudioFileEditorDoc*>(document) != nullptr && !document->IsClosed())
            delete document;
    // Destroys objects queued with deleteLater now, so none linger into the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WaveAtRate(const fs::path& inPath, std::uint32_t inRate)
{
    WriteWave(inPath);
    std::string bytes = ReadAll(inPath);
    // The rate field is little-endian at byte 24: 12 bytes of RIFF header, 8 of chunk header, then
    // format tag and channel count at 2 bytes each. 8000 (0x1F40) is stored as 40 1F 00 00. This
    // relies on the fmt chunk coming first.
    for (int i = 0; i < 4; ++i)
        bytes[24 + i] = static_cast<char>((inRate >> (8 * i)) & 0xFF);
    WriteAll(inPath, bytes);
}

// An AIFF file whose COMM chunk holds the 80-bit rate given.
void AIFFAtRate(const fs::path& inPath, const std::string& inExtended80)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const std::vector<short> samples(1000, 1000);
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    std::string bytes = ReadAll(inPath);
    const std::size_t comm = bytes.find("COMM");
    ASSERT_NE(comm, std::string::npos);
    // The rate follows the chunk's ID (4 bytes), size (4), channels (2), frame count (4) and
    // sample size (2), 16 in all. The argument must be exactly 10 bytes long, or the chunks after
    // it would shift.
    bytes.replace(comm + 16, 10, inExtended80);
    WriteAll(inPath, bytes);
}

// Pascal string: a length byte, then the text, so "NaN" becomes 03 4E 61 4E. One byte of length
// limits the text to 255 characters.
std::vector<std::uint8_t> PString(const std::string& inText)
{
    std::vector<std::uint8_t> data(inText.size() + 1);
    data[0] = static_cast<std::uint8_t>(inText.size());
    std::copy(inText.begin(), inText.end(), data.begin() + 1);
    return data;
}

// A 16-bit stereo Sound Designer II file whose rate resource holds the text.
void SD2AtRate(const fs::path& inPath, const std::string& inRate)
{
    // The data fork is bare samples without a header: 4000 bytes at 4 per frame make 1000 silent
    // frames.
    WriteAll(inPath, std::string(4000, '\0'));
    CResourceFork fork;
    const OSType text = TypeCode("STR ");
    // The three strings are, by ID, bytes per sample, sample rate and channel count; only the rate
    // varies between cases.
    fork.Add(text, 1000, nullptr, PString("2"));
    fork.Add(text, 1001, nullptr, PString(inRate));
    fork.Add(text, 1002, nullptr, PString("2"));
    std::vector<std::uint8_t> image;
    ASSERT_EQ(fork.Write(image), 0);
    ASSERT_EQ(AppleDouble::WriteResourceFork(inPath.string(), image), 0);
}

} // namespace

TEST_F(AppFixture, ImpossibleSampleRatesAreRefusedWithTheAlertThatSaysSo)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    const fs::path folder = fs::path(Home()) / "rates";
    fs::create_directories(folder);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        OSStatus refused; // 0: opens
    };
    // Explicit lengths keep the zero bytes; a string built from the bare literal would end at the
    // first one.
    const std::string zero(10, '\0');
    // Exponent 0x401D less the bias 0x3FFF is 30, and the mantissa 0x80... is 1.0.
    const std::string gigahertz("\x40\x1D\x80\0\0\0\0\0\0\0", 10); // 2^30 Hz
    // Exponent 0x400E gives 15, so the mantissa's top 16 bits, 0xAC44, are the integer 44100.
    const std::string cd("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);        // 44100 Hz
    const Case cases[] = {
        {"zero.wav", [](const fs::path& p) { WaveAtRate(p, 0); }, kBadRate},
        {"huge.wav", [](const fs::path& p) { WaveAtRate(p, 0xFFFFFFFFu); }, kBadRate},
        {"low.wav", [](const fs::path& p) { WaveAtRate(p, 8000); }, 0},
        {"zero.aif", [&](const fs::path& p) { AIFFAtRate(p, zero); }, kBadRate},
        {"gigahertz.aif", [&](const fs::path& p) { AIFFAtRate(p, gigahertz); }, kBadRate},
        {"cd.aif", [&](const fs::path& p) { AIFFAtRate(p, cd); }, 0},
        {"nan.sd2", [](const fs::path& p) { SD2AtRate(p, "NaN"); }, kBadRate},
        {"zero.sd2", [](const fs::path& p) { SD2AtRate(p, "0.0000"); }, kBadRate},
        {"huge.sd2", [](const fs::path& p) { SD2AtRate(p, "99999999999.0000"); }, kBadRate},
        {"dat.sd2", [](const fs::path& p) { SD2AtRate(p, "48000.0000"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        c.make(path);
        const std::string before = ReadAll(path);
        // Cleared so that the counts below belong to this file alone.
        mAlerts.ClearRecords();
        app.OpenDocument(path.string());
        if (c.refused == 0) {
            EXPECT_EQ(mAlerts.GetCount(), 0u);
            EXPECT_EQ(OpenEditors(), 1u);
        } else {
            EXPECT_EQ(OpenEditors(), 0u);
            // Must hold before GetLast is read below, hence ASSERT rather than EXPECT.
            ASSERT_EQ(mAlerts.GetCount(), 1u);
            EXPECT_NE(mAlerts.GetLast().request.explanation.find(std::to_string(c.refused)), std::string::npos)
                << mAlerts.GetLast().request.explanation;
            EXPECT_NE(mAlerts.GetLast().request.message.find("sample rate the program neither plays nor converts"),
                      std::string::npos)
                << mAlerts.GetLast().request.message;
        }
        // Closes before the bytes are compared, so a write made on closing would show too, and the
        // next case starts with no editor open.
        CloseEditors();
        EXPECT_EQ(ReadAll(path), before) << "the file on disk stays as it was";
    }
}
