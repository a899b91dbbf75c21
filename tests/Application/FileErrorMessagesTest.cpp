// What a user reads when a file cannot be opened: one alert that names the
// file and says in words what is wrong with it; the file stays as it was.
#include "AppTestSupport.h"

#include <cerrno>

#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CXAudioFileEditorWnd.h"
#include "FileFaults.h"

using namespace apptest;

namespace {

// Takes the low inBytes bytes of the value, least significant first: LE(44100, 4) gives 44 AC 00
// 00. inBytes must stay at 4 or below, since shifting a 32-bit value by 32 or more is undefined.
std::string LE(std::uint32_t inValue, int inBytes)
{
    std::string bytes;
    for (int i = 0; i < inBytes; ++i)
        bytes.push_back(static_cast<char>((inValue >> (8 * i)) & 0xFF));
    return bytes;
}

// Counts the shift down instead of up, so the most significant byte comes first: BE(4, 4) gives 00
// 00 00 04, the order an AIFF file's sizes need.
std::string BE(std::uint32_t inValue, int inBytes)
{
    std::string bytes;
    for (int i = inBytes - 1; i >= 0; --i)
        bytes.push_back(static_cast<char>((inValue >> (8 * i)) & 0xFF));
    return bytes;
}

// A WAVE file whose format chunk says inChannels channels of 16 bits.
std::string WaveWithChannels(std::uint32_t inChannels)
{
    // Byte rate and frame size follow from the channel count, so the header agrees with itself:
    // six channels give 529200 bytes per second and 12 bytes per frame.
    std::string fmt = "fmt " + LE(16, 4) + LE(1, 2) + LE(inChannels, 2) + LE(44100, 4) +
                      LE(44100 * 2 * inChannels, 4) + LE(2 * inChannels, 2) + LE(16, 2);
    // 8 bytes per channel are four silent 16-bit frames; six channels make 48 bytes.
    std::string data = "data" + LE(8 * inChannels, 4) + std::string(8 * inChannels, '\0');
    // The RIFF size leaves out its own eight-byte header: for six channels it is 4 + 24 + 56 = 84
    // in a file of 92 bytes.
    return "RIFF" + LE(static_cast<std::uint32_t>(4 + fmt.size() + data.size()), 4) + "WAVE" + fmt + data;
}

std::size_t OpenEditors()
{
    std::size_t count = 0;
    // Closed and permanent documents are passed over, so a count of 0 means that opening left no
    // ordinary document behind.
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (!document->IsClosed() && !document->IsPermanent())
            ++count;
    return count;
}

} // namespace

TEST_F(AppFixture, AFileThatCannotBeOpenedIsNamedOnceWithWhatIsWrongWithIt)
{
    struct Case {
        const char* name;
        std::string bytes; // empty: no such file
        const char* says;
    };
    // The size is right (4 for WAVE, 8 for the data header, 4 of samples make 16), so the missing
    // format chunk is the only fault.
    const std::string riffWithoutFmt = "RIFF" + LE(16, 4) + "WAVE" + "data" + LE(4, 4) + std::string(4, '\0');
    const std::string aiffWithoutChunks = "FORM" + BE(4, 4) + "AIFF";
    const Case cases[] = {
        {"noise.wav", "these bytes are no audio file at all", "not a WAVE file"},
        {"no format.wav", riffWithoutFmt, "without its format chunk"},
        {"six channels.wav", WaveWithChannels(6), "only mono and stereo"},
        {"no chunks.aif", aiffWithoutChunks, "without its format chunk (COMM)"},
        {"gone.wav", "", "cannot be found"},
    };
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    for (const Case& c : cases) {
        const fs::path path = fs::path(Home()) / c.name;
        if (!c.bytes.empty())
            WriteAll(path, c.bytes);
        // Without this the alerts of earlier cases would count towards this one.
        mAlerts.ClearRecords();
        EXPECT_NE(app.OpenDocument(path.string()), 0) << c.name;
        QCoreApplication::processEvents();
        ASSERT_EQ(mAlerts.GetCount(), 1u) << c.name << ": " << mAlerts.GetLast().request.message;
        const std::string message = mAlerts.GetLast().request.message;
        // With a start position of 0, rfind can match only at the very beginning, so 0 means that
        // the message opens with the quoted name.
        EXPECT_EQ(message.rfind(std::string("\u201C") + c.name + "\u201D: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(message.find("An error occurred"), std::string::npos) << message;
        EXPECT_EQ(OpenEditors(), 0u) << c.name;
        if (!c.bytes.empty()) {
            EXPECT_EQ(ReadAll(path), c.bytes) << c.name << " is left as it was";
        }
    }
    app.DoQuit(TypeCode("ask "));
    // processEvents does not deliver deferred deletions posted outside an event loop; they are
    // sent here while the application object still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A file that cannot be written (a read-only folder or disk: its open for
// writing is refused) says so on the editor's file line, where a user looks
// for why Save stays off; a writable one does not.
TEST_F(AppFixture, AFileThatCannotBeWrittenSaysSoOnItsFileLine)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    auto fileLineOf = [&](const fs::path& inPath, bool inRefuseWriting) {
        if (inRefuseWriting)
            FileFaults::FailNextOpen(EROFS);
        const OSStatus status = app.OpenDocument(inPath.string());
        // Disarms a fault that the open did not use up, so it cannot hit a later file.
        FileFaults::Reset();
        EXPECT_EQ(status, 0) << inPath;
        const FSRef file{inPath.string()};
        auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file));
        auto* window = editor != nullptr ? dynamic_cast<CXAudioFileEditorWnd*>(editor->GetDocWindow()) : nullptr;
        return window != nullptr ? window->GetAudioFileInfoText() : std::string("(no editor)");
    };
    const fs::path locked = fs::path(Home()) / "on a read-only disk.wav";
    const fs::path free = fs::path(Home()) / "writable.wav";
    // Both files are ordinary and writable; only the injected error sets them apart.
    WriteWave(locked);
    WriteWave(free);
    // The call after << runs only when the check fails, and then shows the line without the fault
    // for comparison.
    EXPECT_NE(fileLineOf(locked, true).find("read-only"), std::string::npos) << fileLineOf(locked, false);
    EXPECT_EQ(fileLineOf(free, false).find("read-only"), std::string::npos);
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
