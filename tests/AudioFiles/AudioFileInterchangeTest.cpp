// Interchange with other tools: files written by libsndfile and sox are read
// by the AIFF and WAVE headers and sample codecs to the expected floats;
// files written by them are read by libsndfile to the same samples, and
// sndfile-info reports their rate, channels and width. Markers, regions and
// loops travel too. The sample values are multiples of 1/128, exact in every
// width, so every comparison is exact.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AudioHeaderTestSupport.h"
#include "CAppSpecificChunk.h"
#include "CAudioFileAIFFHeader.h"
#include "CAudioFileAIFFSampleData.h"
#include "CAudioFileWAVEHeader.h"
#include "CAudioFileWAVESampleData.h"
#include "LString.h"
#include "StoredName.h"

namespace {

// Pushes one computed signal through two independent implementations of each format and checks
// both against it. Expected is the single reference: the writers turn it into files, and what the
// readers return is compared with it frame by frame. kFormats drives both directions for mono and
// stereo; the program's side works on whole files in memory, while TempPath names the copies on
// disk that the outside tools open. The last two tests add a loop and a record of markers and a
// region, look at the file through libsndfile and then load everything back through the program's
// own header.
constexpr std::uint32_t kFrames = 300;

// Channel c, frame n: a multiple of 1/128 in [-1, 127/128].
float Expected(std::uint32_t inFrame, int inChannel)
{
    // 37 is odd, so any 256 frames in a row take each of the 256 steps once, and 300 frames cover
    // the full range. Frame 0 gives step -128 on channel 0, that is -1.0; on channel 1 it gives
    // -117, mirrored to 116, that is 0.90625. The offset and the mirror make exchanged channels
    // show.
    const int step = static_cast<int>((inFrame * 37u + 11u * static_cast<unsigned>(inChannel)) % 256u) - 128;
    return static_cast<float>(inChannel == 0 ? step : -1 - step) / 128.0f;
}

std::filesystem::path TempPath(const std::string& inName)
{
    const char* home = std::getenv("VELMORA_HOME");
    // VELMORA_HOME, when set, wins over the system's temporary folder. The files stay there after
    // the test, and a later run writes over them.
    std::filesystem::path folder = home != nullptr ? home : std::filesystem::temp_directory_path();
    folder /= "interchange";
    std::filesystem::create_directories(folder);
    return folder / inName;
}

ByteVector ReadFile(const std::filesystem::path& inPath)
{
    // A path that can't be opened gives an empty vector and no failure of its own; the caller
    // notices it by the contents.
    std::ifstream in(inPath, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& inPath, const ByteVector& inBytes)
{
    // The stream closes when it goes out of scope, so the bytes are written out before the caller
    // opens the path with libsndfile.
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(inBytes.data()), static_cast<std::streamsize>(inBytes.size()));
}

bool HaveTool(const char* inTool)
{
    // The shell's lookup ends with status 0 when it finds the tool, and its output is dropped.
    return std::system((std::string("command -v ") + inTool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const std::filesystem::path& inPath)
{
    // Keeps spaces in the folder name from splitting the shell command; the path itself must hold
    // no single quote.
    return "'" + inPath.string() + "'";
}

// Writes the test signal with libsndfile: integer formats through
// sf_write_int (exact left-justified values), float through sf_write_float.
void WriteWithLibsndfile(const std::filesystem::path& inPath, int inFormat, int inChannels)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = inChannels;
    info.format = inFormat;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    // A failing ASSERT returns to the caller, which still goes on to read the path.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<int> ints;
    std::vector<float> floats;
    for (std::uint32_t frame = 0; frame < kFrames; ++frame)
        for (int channel = 0; channel < inChannels; ++channel) {
            floats.push_back(Expected(frame, channel));
            // Puts the step into the top eight bits: -128 becomes -2^31 and 127 becomes 127 *
            // 2^24, both within int. Narrower formats keep the high bits, so even an 8-bit file
            // loses nothing.
            ints.push_back(static_cast<int>(Expected(frame, channel) * 128.0f) * (1 << 24));
        }
    // The submask leaves the sample encoding without container and byte order. The writef calls
    // count frames, so a stereo file takes 600 values for a return of 300.
    if ((inFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT)
        EXPECT_EQ(sf_writef_float(file, floats.data(), kFrames), kFrames);
    else
        EXPECT_EQ(sf_writef_int(file, ints.data(), kFrames), kFrames);
    // Closing completes the header and the data; the callers read the path right afterwards.
    sf_close(file);
}

// Samples are planar: samples[channel][frame]. When status isn't 0, the other fields keep their
// defaults.
struct ReadResult {
    OSStatus status = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    std::uint8_t floats = 0;
    float rate = 0;
    std::vector<std::vector<float>> samples;
};

// Loads the header, then decodes the sound from the same bytes in memory. A function that returns
// a value can't use ASSERT macros, so a failed Load is passed back in status and ExpectSignal
// stops on it.
template <typename Header, typename Codec>
ReadResult ReadWithVelmora(const ByteVector& inFile)
{
    ReadResult result;
    MemoryStream stream(inFile);
    PrmsHolder prms(new CAudioFilePrms());
    Header header;
    header.SetDataStream(&stream);
    header.Initialize(prms.get(), nullptr);
    result.status = header.Load();
    if (result.status != 0)
        return result;
    result.channels = prms->GetNumOfChannels();
    result.bits = prms->GetBitPerSample();
    result.floats = prms->GetAre32BitsFloats();
    result.rate = prms->GetSamplingFreq();
    // The codec is set up from prms, so it has to come after Load has filled them in.
    Codec codec;
    EXPECT_EQ(codec.Initialize(prms.get()), 0);
    const std::uint32_t frames = prms->GetNumOfFrames();
    // Sized before the pointers are taken; resizing a channel later would leave its entry in
    // buffers dangling.
    result.samples.assign(result.channels, std::vector<float>(frames));
    std::vector<float*> buffers;
    for (auto& channel : result.samples)
        buffers.push_back(channel.data());
    unsigned long read = 0;
    // The source starts at the sound data, and its length runs to the end of the file, so it also
    // takes in any chunks behind the sound. The frame count is what limits the request to the
    // sound.
    codec.GetData(buffers.data(), result.channels, frames, 0,
                  reinterpret_cast<const char*>(inFile.data()) + header.GetSoundStartMarker(),
                  inFile.size() - header.GetSoundStartMarker(), 0, &read, 0);
    EXPECT_EQ(read, frames);
    return result;
}

ReadResult ReadAny(bool inWAVE, const ByteVector& inFile)
{
    return inWAVE ? ReadWithVelmora<CAudioFileWAVEHeader, CAudioFileWAVESampleData>(inFile)
                  : ReadWithVelmora<CAudioFileAIFFHeader, CAudioFileAIFFSampleData>(inFile);
}

// Status, channel count and plane length are ASSERTs because the loops index by them. Samples are
// compared without tolerance; bits and floats are left to the callers.
void ExpectSignal(const ReadResult& inResult, int inChannels)
{
    ASSERT_EQ(inResult.status, 0);
    ASSERT_EQ(inResult.channels, inChannels);
    EXPECT_EQ(inResult.rate, 44100.0f);
    for (int channel = 0; channel < inChannels; ++channel) {
        ASSERT_EQ(inResult.samples[channel].size(), kFrames);
        for (std::uint32_t frame = 0; frame < kFrames; ++frame)
            ASSERT_EQ(inResult.samples[channel][frame], Expected(frame, channel)) << channel << ":" << frame;
    }
}

// Writes the test signal with the program's header and codec.
template <typename Header, typename Codec>
ByteVector WriteWithVelmora(CAudioFilePrms* inPrms, CAppSpecificChunk* inRecord = nullptr)
{
    // The order builds the file: the first Save lays down the header, the encoded sound is written
    // behind it, and the record comes last. inPrms must announce kFrames frames, since exactly
    // that many are encoded.
    MemoryStream stream;
    Header header;
    header.SetDataStream(&stream);
    EXPECT_EQ(header.Initialize(inPrms, nullptr), 0);
    EXPECT_EQ(header.Save(), 0);
    Codec codec;
    EXPECT_EQ(codec.Initialize(inPrms), 0);
    const int channels = inPrms->GetNumOfChannels();
    std::vector<std::vector<float>> planes(channels, std::vector<float>(kFrames));
    std::vector<float*> buffers;
    for (int channel = 0; channel < channels; ++channel) {
        for (std::uint32_t frame = 0; frame < kFrames; ++frame)
            planes[channel][frame] = Expected(frame, channel);
        buffers.push_back(planes[channel].data());
    }
    // Packed and interleaved: 300 stereo frames of 24 bits take 300 * 2 * 3 = 1800 bytes.
    std::vector<char> bytes(static_cast<std::size_t>(kFrames) * channels * inPrms->GetNumOfBytesPerSample());
    codec.PutData(buffers.data(), channels, kFrames, 0, bytes.data(), 0, 0);
    stream.WriteBlock(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // The header is saved a second time once the record is in. FORM and RIFF files keep their
    // total size in the first bytes, and additional chunks change it.
    if (inRecord != nullptr) {
        EXPECT_EQ(header.SaveAppChunk(inRecord), 0);
        EXPECT_EQ(header.Save(), 0);
    }
    return stream.Bytes();
}

// Describes a format from both sides: sndfileFormat for libsndfile, the last three fields for
// MakePrms. Bits and floats are also what a read has to report.
struct Format {
    const char* name;
    bool wave;
    int sndfileFormat; // what libsndfile writes and reports
    std::uint16_t bits;
    std::uint8_t floats;
    std::int32_t byteOrder;
};

// WAVE keeps 8-bit samples unsigned and AIFF keeps them signed, hence U8 and S8. WAVE rows are
// little-endian throughout; AIFF rows are big-endian except sowt, which stores its 16-bit samples
// low byte first.
const Format kFormats[] = {
    {"aiff8", false, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 8, 0, kByteOrderBigEndian},
    {"aiff16", false, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 16, 0, kByteOrderBigEndian},
    {"aiff24", false, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 24, 0, kByteOrderBigEndian},
    {"aiff32", false, SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 32, 0, kByteOrderBigEndian},
    {"aifc-sowt", false, SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 16, 0, kByteOrderLittleEndian},
    {"aifc-fl32", false, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 32, 1, kByteOrderBigEndian},
    {"wave8", true, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8, 0, kByteOrderLittleEndian},
    {"wave16", true, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, 0, kByteOrderLittleEndian},
    {"wave24", true, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24, 0, kByteOrderLittleEndian},
    {"wave32", true, SF_FORMAT_WAV | SF_FORMAT_PCM_32, 32, 0, kByteOrderLittleEndian},
    {"wavefloat", true, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32, 1, kByteOrderLittleEndian},
};

} // namespace

TEST(AudioFileInterchangeTest, FilesOfLibsndfileReadToTheExpectedSamples)
{
    for (const Format& format : kFormats)
        for (const int channels : {1, 2}) {
            SCOPED_TRACE(std::string(format.name) + " x" + std::to_string(channels));
            // Format and channel count in the name keep the 22 files of this test apart.
            const auto path = TempPath(std::string("sf-") + format.name + std::to_string(channels));
            WriteWithLibsndfile(path, format.sndfileFormat, channels);
            const ReadResult result = ReadAny(format.wave, ReadFile(path));
            ExpectSignal(result, channels);
            EXPECT_EQ(result.bits, format.bits);
            EXPECT_EQ(result.floats, format.floats);
        }
}

TEST(AudioFileInterchangeTest, FilesOfSoxReadToTheExpectedSamples)
{
    if (!HaveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    struct Case {
        const char* name;
        const char* soxArguments; // output options
        // sox picks the output container from the file name's extension.
        const char* extension;
        bool wave;
        const char* patch; // compression type written over sox's, if any
        std::uint16_t bits;
    };
    const Case cases[] = {
        {"aifc-none16", "-e signed-integer -b 16", "aifc", false, nullptr, 16},
        {"aifc-none24", "-e signed-integer -b 24", "aifc", false, nullptr, 24},
        {"aifc-fl32", "-e floating-point -b 32", "aifc", false, nullptr, 32},
        {"aifc-FL32", "-e floating-point -b 32", "aifc", false, "FL32", 32},
        {"wave24-extensible", "-e signed-integer -b 24", "wav", true, nullptr, 24},
        {"wave32-float-extensible", "-e floating-point -b 32", "wav", true, nullptr, 32},
    };
    for (const Case& c : cases)
        for (const int channels : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(channels));
            const auto source = TempPath("sox-source" + std::to_string(channels) + ".wav");
            // 16 bits hold the multiples of 1/128 exactly, so widening them to 24 bits or to
            // floats brings no rounding.
            WriteWithLibsndfile(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels);
            const auto path = TempPath(std::string("sox-") + c.name + std::to_string(channels) + "." + c.extension);
            // -D turns dither off; its noise would break the exact comparison.
            const std::string command =
                "sox -D " + Quoted(source) + " " + c.soxArguments + " " + Quoted(path) + " 2>/dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            ByteVector file = ReadFile(path);
            if (c.patch != nullptr) {
                // Offset 50 is the FORM header's 12 bytes, the FVER chunk's 12, the COMM chunk's
                // header of 8 and 18 bytes of channels, frames, width and rate. If sox lays the
                // file out differently, the test stops here instead of overwriting other bytes.
                // The patch leaves the sound as it is, so the upper-case type must read to the
                // same samples.
                ASSERT_EQ(TextAt(file, 50, 4), "fl32");
                std::memcpy(file.data() + 50, c.patch, 4);
            }
            const ReadResult result = ReadAny(c.wave, file);
            // The table has no floats column, but floats taken for integers, or the reverse, would
            // fail on the samples here.
            ExpectSignal(result, channels);
            EXPECT_EQ(result.bits, c.bits);
        }
}

TEST(AudioFileInterchangeTest, FilesOfVelmoraReadInLibsndfileToTheSameSamples)
{
    // Without sndfile-info the comparison through the library still runs; only the printed report
    // goes unchecked.
    const bool haveInfo = HaveTool("sndfile-info");
    for (const Format& format : kFormats)
        for (const int channels : {1, 2}) {
            SCOPED_TRACE(std::string(format.name) + " x" + std::to_string(channels));
            PrmsHolder prms(MakePrms(static_cast<std::uint16_t>(channels), format.bits, kFrames, format.byteOrder,
                                     format.floats, 44100.0f));
            const ByteVector bytes = format.wave
                                         ? WriteWithVelmora<CAudioFileWAVEHeader, CAudioFileWAVESampleData>(prms.get())
                                         : WriteWithVelmora<CAudioFileAIFFHeader, CAudioFileAIFFSampleData>(prms.get());
            const auto path = TempPath(std::string("velmora-") + format.name + std::to_string(channels));
            WriteFile(path, bytes);

            // libsndfile wants the format field at 0 when it opens a file with a header for
            // reading, so info starts cleared.
            SF_INFO info{};
            SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
            ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
            EXPECT_EQ(info.samplerate, 44100);
            EXPECT_EQ(info.channels, channels);
            EXPECT_EQ(info.frames, kFrames);
            // Only the encoding is compared; the container and byte-order bits may differ from
            // those in kFormats.
            EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, format.sndfileFormat & SF_FORMAT_SUBMASK);
            std::vector<float> samples(static_cast<std::size_t>(kFrames) * channels);
            EXPECT_EQ(sf_readf_float(file, samples.data(), kFrames), kFrames);
            sf_close(file);
            // libsndfile interleaves: channel 1 of frame 3 in a stereo file is samples[7].
            for (std::uint32_t frame = 0; frame < kFrames; ++frame)
                for (int channel = 0; channel < channels; ++channel)
                    ASSERT_EQ(samples[frame * channels + channel], Expected(frame, channel)) << frame;

            if (!haveInfo)
                continue;
            std::string output;
            // If the pipe can't be opened, output stays empty and the searches below fail.
            if (FILE* pipe = popen(("sndfile-info " + Quoted(path)).c_str(), "r")) {
                char line[512];
                // A line longer than the buffer arrives in pieces, and appending them restores it.
                while (std::fgets(line, sizeof line, pipe) != nullptr)
                    output += line;
                pclose(pipe);
            }
            EXPECT_NE(output.find("Sample Rate : 44100"), std::string::npos) << output;
            EXPECT_NE(output.find("Channels    : " + std::to_string(channels)), std::string::npos) << output;
            char formatLine[64];
            // The report is held against the format the library returned, not against the table.
            // For a plain 16-bit WAVE file the value prints as 0x00010002.
            std::snprintf(formatLine, sizeof formatLine, "Format      : 0x%08X", info.format);
            EXPECT_NE(output.find(formatLine), std::string::npos) << output;
        }
}

namespace {

// The positions all lie within the 300 frames and differ from one another, so a mixed-up field
// shows when they are read back. ExpectRecord and the cue point test rely on the order of adding.
std::unique_ptr<CAppSpecificChunk> TwoMarkersAndARegion()
{
    auto record = std::make_unique<CAppSpecificChunk>(1);
    const LStr255 first("First");
    const LStr255 second("Second");
    const LStr255 chorus("Chorus");
    MarkerPositionParams marker;
    marker.position = 25;
    marker.name = first.GetStringPtr();
    record->AddMarkerData(marker);
    marker.position = 200;
    marker.name = second.GetStringPtr();
    record->AddMarkerData(marker);
    AudioRegionParams region;
    region.start = 50;
    region.end = 150;
    region.name = chorus.GetStringPtr();
    record->AddRegionData(region);
    return record;
}

void ExpectRecord(const CAppSpecificChunk& inRecord)
{
    // Items are numbered from 1. The counts are ASSERTs, so no item is asked for that isn't there.
    ASSERT_EQ(inRecord.GetMarkersCount(), 2u);
    MarkerPositionParams marker;
    inRecord.GetMarkerData(1, marker);
    EXPECT_EQ(marker.position, 25u);
    EXPECT_EQ(NameText(marker.name), "First");
    inRecord.GetMarkerData(2, marker);
    EXPECT_EQ(marker.position, 200u);
    EXPECT_EQ(NameText(marker.name), "Second");
    ASSERT_EQ(inRecord.GetRegionsCount(), 1u);
    AudioRegionParams region;
    inRecord.GetRegionData(1, region);
    EXPECT_EQ(region.start, 50u);
    EXPECT_EQ(region.end, 150u);
    EXPECT_EQ(NameText(region.name), "Chorus");
}

} // namespace

TEST(AudioFileInterchangeTest, WaveCuePointsAndLoopReachLibsndfile)
{
    PrmsHolder prms(MakePrms(2, 16, kFrames, kByteOrderLittleEndian));
    prms->SetAudioLoop(std::make_unique<CAudioLoop>(40, 260, kLoopForward).get());
    auto record = TwoMarkersAndARegion();
    const ByteVector bytes = WriteWithVelmora<CAudioFileWAVEHeader, CAudioFileWAVESampleData>(prms.get(), record.get());
    const auto path = TempPath("velmora-cues.wav");
    WriteFile(path, bytes);

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, kFrames);
    SF_CUES cues{};
    ASSERT_EQ(sf_command(file, SFC_GET_CUE, &cues, sizeof cues), SF_TRUE);
    // Two markers and the region's start make three cue points, numbered 1 to 3 with the region
    // last: 25, 200, 50. The region's end, 150, isn't among them; ExpectRecord checks it further
    // down.
    ASSERT_EQ(cues.cue_count, 3u);
    const std::uint32_t positions[] = {25, 200, 50};
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(cues.cue_points[index].indx, index + 1);
        EXPECT_EQ(cues.cue_points[index].sample_offset, positions[index]);
    }
    SF_INSTRUMENT instrument{};
    ASSERT_EQ(sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument), SF_TRUE);
    // 60 is middle C, the note at which the sample plays at its own pitch.
    EXPECT_EQ(instrument.basenote, 60);
    ASSERT_EQ(instrument.loop_count, 1);
    EXPECT_EQ(instrument.loops[0].mode, SF_LOOP_FORWARD);
    EXPECT_EQ(instrument.loops[0].start, 40u);
    // The 'smpl' end is the loop's last frame; libsndfile answers the frame
    // after it, as the program counts its loop end.
    EXPECT_EQ(instrument.loops[0].end, 260u);
    sf_close(file);

    // Reads the file back from disk, so the header loads the same bytes libsndfile has just
    // opened.
    const ByteVector onDisk = ReadFile(path);
    MemoryStream stream(onDisk);
    PrmsHolder read(new CAudioFilePrms());
    CAudioFileWAVEHeader header;
    header.SetDataStream(&stream);
    header.Initialize(read.get(), nullptr);
    ASSERT_EQ(header.Load(), 0);
    EXPECT_EQ(read->GetLoopStart(), 40u);
    EXPECT_EQ(read->GetLoopEnd(), 260u);
    // The loaded record belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CAppSpecificChunk> loaded(header.LoadAppChunk());
    ASSERT_NE(loaded, nullptr);
    ExpectRecord(*loaded);
}

TEST(AudioFileInterchangeTest, AiffKeepsMarkersLoopAndApplicationChunkAndStillOpensInLibsndfile)
{
    PrmsHolder prms(MakePrms(1, 24, kFrames, kByteOrderBigEndian));
    prms->SetAudioLoop(std::make_unique<CAudioLoop>(30, 270, kLoopForward).get());
    auto record = TwoMarkersAndARegion();
    const ByteVector bytes = WriteWithVelmora<CAudioFileAIFFHeader, CAudioFileAIFFSampleData>(prms.get(), record.get());
    const auto path = TempPath("velmora-markers.aif");
    WriteFile(path, bytes);

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, kFrames);
    std::vector<float> samples(kFrames);
    EXPECT_EQ(sf_readf_float(file, samples.data(), kFrames), kFrames);
    // Frame 299 is the last: 299 * 37 = 11063 leaves 55 after division by 256, so the step is -73
    // and the sample -0.5703125. A match shows that the added chunks neither shifted nor cut the
    // sound.
    EXPECT_EQ(samples[kFrames - 1], Expected(kFrames - 1, 0));
    SF_INSTRUMENT instrument{};
    ASSERT_EQ(sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument), SF_TRUE);
    // An AIFF instrument chunk has room for a sustain and a release loop, so more than one may be
    // reported; the first is the one set above.
    ASSERT_GE(instrument.loop_count, 1);
    EXPECT_EQ(instrument.loops[0].mode, SF_LOOP_FORWARD);
    EXPECT_EQ(instrument.loops[0].start, 30u);
    // AIFF loop bounds are markers, and a marker stands between two frames, so the end already
    // names the position after the last looped frame.
    EXPECT_EQ(instrument.loops[0].end, 270u);
    sf_close(file);

    MemoryStream stream(ReadFile(path));
    PrmsHolder read(new CAudioFilePrms());
    CAudioFileAIFFHeader header;
    header.SetDataStream(&stream);
    header.Initialize(read.get(), nullptr);
    ASSERT_EQ(header.Load(), 0);
    EXPECT_EQ(read->GetLoopType(), static_cast<std::uint16_t>(kLoopForward));
    EXPECT_EQ(read->GetLoopStart(), 30u);
    EXPECT_EQ(read->GetLoopEnd(), 270u);
    std::unique_ptr<CAppSpecificChunk> loaded(header.LoadAppChunk());
    ASSERT_NE(loaded, nullptr);
    // The loop's bounds are markers in the file as well, yet the record must still hold exactly
    // First and Second.
    ExpectRecord(*loaded);
}
