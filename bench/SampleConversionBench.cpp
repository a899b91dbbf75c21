// Stored samples to planar floats and back, for every width and byte order,
// beside memcpy of the same bytes and libsndfile's float reading and
// writing of the same raw data in memory. Items processed are samples (frames x channels).

#include "CXDataUtilities.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#ifdef VELMORA_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace {

// One pass handles 16384 * 2 = 32768 samples: 32768 bytes at the one-byte width, 98304 at three
// bytes and 131072 at four.
constexpr unsigned long kFrames = 16384;
constexpr unsigned long kChannels = 2;

// Makes the stored bytes that the benchmarks start from by encoding random stereo floats with
// PutData. The seed is fixed, so separate runs and the different benchmarks work on the same data
// for a given format and order.
std::vector<unsigned char> StoredStereo(long inFormat, long inEndian)
{
    std::vector<float> left(kFrames);
    std::vector<float> right(kFrames);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (unsigned long i = 0; i < kFrames; ++i) {
        left[i] = uniform(random);
        right[i] = uniform(random);
    }
    // The size follows the format's width; PutData writes into this buffer and needs the full room
    // for both channels.
    std::vector<unsigned char> bytes(kFrames * kChannels * CXDataUtilities::BytesPerSample(inFormat));
    const float* sources[2] = {left.data(), right.data()};
    CXDataUtilities::PutData(sources, kChannels, kFrames, 0, reinterpret_cast<char*>(bytes.data()), inFormat,
                             inEndian);
    return bytes;
}

// Times GetData alone: the stored bytes and the two destination buffers are made before the loop
// and reused in each pass.
void ReadToPlanar(benchmark::State& state)
{
    const long format = state.range(0);
    const long endian = state.range(1);
    const auto bytes = StoredStereo(format, endian);
    std::vector<float> left(kFrames);
    std::vector<float> right(kFrames);
    float* dest[2] = {left.data(), right.data()};
    for (auto _ : state) {
        CXDataUtilities::GetData(reinterpret_cast<const char*>(bytes.data()), kChannels, kFrames, dest, 0, format,
                                 endian, 0);
        // The decoded floats are never read here. These calls make the compiler treat both buffers
        // as used, and the clobber as possibly read from memory, so the conversion cannot be
        // dropped as dead work.
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    // Totals over all passes, from which the framework derives rates: 32768 samples are added per
    // pass.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames * kChannels));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void WriteFromPlanar(benchmark::State& state)
{
    const long format = state.range(0);
    const long endian = state.range(1);
    auto bytes = StoredStereo(format, endian);
    std::vector<float> left(kFrames);
    std::vector<float> right(kFrames);
    float* dest[2] = {left.data(), right.data()};
    // The planar input is decoded from stored bytes, so the floats written in the loop are values
    // that came from this same width, not fresh random ones.
    CXDataUtilities::GetData(reinterpret_cast<const char*>(bytes.data()), kChannels, kFrames, dest, 0, format,
                             endian, 0);
    const float* sources[2] = {left.data(), right.data()};
    for (auto _ : state) {
        // Overwrites the buffer the floats were decoded from; they live in left and right, so
        // nothing the loop reads is changed.
        CXDataUtilities::PutData(sources, kChannels, kFrames, 0, reinterpret_cast<char*>(bytes.data()), format,
                                 endian);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames * kChannels));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// One channel of twice the frames: the same samples and bytes as the stereo write.
void WriteFromPlanarMono(benchmark::State& state)
{
    const long format = state.range(0);
    const long endian = state.range(1);
    std::vector<float> samples(kFrames * kChannels);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (auto& v : samples)
        v = uniform(random);
    std::vector<unsigned char> bytes(samples.size() * CXDataUtilities::BytesPerSample(format));
    const float* sources[1] = {samples.data()};
    for (auto _ : state) {
        // With one channel the samples lie next to each other in the output, so no interleaving is
        // needed. Set against the stereo write, the difference shows what interleaving costs.
        CXDataUtilities::PutData(sources, 1, samples.size(), 0, reinterpret_cast<char*>(bytes.data()), format,
                                 endian);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The lower bound for the conversions: moving as many bytes with no change to them. Byte order
// does not alter the amount, so big-endian data serves for both and only the format argument is
// read.
void MemcpyOfTheSameBytes(benchmark::State& state)
{
    const long format = state.range(0);
    const auto bytes = StoredStereo(format, CXDataUtilities::kBigEndian);
    std::vector<unsigned char> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames * kChannels));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

#ifdef VELMORA_HAVE_SNDFILE
// The state behind libsndfile's virtual file callbacks. It points to the caller's vectors without
// owning them, so they must outlive the open handle. The position stays between 0 and the size:
// MemSeek clamps it, and reads and writes stop at the end.
struct MemoryFile {
    const std::vector<unsigned char>* bytes;
    sf_count_t position = 0;
    // Where writes go; none for a file only read.
    std::vector<unsigned char>* written = nullptr;
};

// The length is that of the vector and does not change with writing, as the buffer already has its
// full size when the file is opened.
sf_count_t MemLength(void* inUser)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(inUser)->bytes->size());
}
sf_count_t MemSeek(sf_count_t inOffset, int inWhence, void* inUser)
{
    auto* file = static_cast<MemoryFile*>(inUser);
    const auto size = static_cast<sf_count_t>(file->bytes->size());
    const sf_count_t base = inWhence == SEEK_SET ? 0 : inWhence == SEEK_CUR ? file->position : size;
    // A target outside the file is pulled to the nearest end instead of being refused: with 100
    // bytes and the position at 90, a step of 20 from there lands on 100.
    file->position = std::clamp<sf_count_t>(base + inOffset, 0, size);
    return file->position;
}
sf_count_t MemRead(void* outPtr, sf_count_t inCount, void* inUser)
{
    auto* file = static_cast<MemoryFile*>(inUser);
    // Near the end the count shrinks to what is left, and at the end it is 0, which libsndfile
    // takes as the end of the file. The clamped position keeps the difference from going negative.
    const sf_count_t count = std::min(inCount, static_cast<sf_count_t>(file->bytes->size()) - file->position);
    std::memcpy(outPtr, file->bytes->data() + file->position, static_cast<size_t>(count));
    file->position += count;
    return count;
}
sf_count_t MemWrite(const void* inPtr, sf_count_t inCount, void* inUser)
{
    auto* file = static_cast<MemoryFile*>(inUser);
    // A file opened only for reading has no target, and reports that no bytes were written.
    if (file->written == nullptr)
        return 0;
    // Writes never enlarge the vector; whatever exceeds its end is cut off and the shorter count
    // returned.
    const sf_count_t count = std::min(inCount, static_cast<sf_count_t>(file->written->size()) - file->position);
    std::memcpy(file->written->data() + file->position, inPtr, static_cast<size_t>(count));
    file->position += count;
    return count;
}
sf_count_t MemTell(void* inUser)
{
    return static_cast<MemoryFile*>(inUser)->position;
}

// At one byte the order argument selects the sign convention instead: little-endian means
// unsigned, big-endian signed. The wider formats ignore it here, and OpenInMemory adds their byte
// order. The remaining format in the tests, 5, falls to the default, float.
int SndfileSubtype(long inFormat, long inEndian)
{
    switch (inFormat) {
    case 1: return inEndian == CXDataUtilities::kLittleEndian ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
    case 2: return SF_FORMAT_PCM_16;
    case 3: return SF_FORMAT_PCM_24;
    case 4: return SF_FORMAT_PCM_32;
    default: return SF_FORMAT_FLOAT;
    }
}

// The stored stereo samples as a raw libsndfile file in memory.
SNDFILE* OpenInMemory(int inMode, long inFormat, long inEndian, MemoryFile* inFile)
{
    static SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    // Raw data has no header, so libsndfile must be told the rate, channels and sample type even
    // for reading. The rate has no effect on the conversion. The caller closes the returned handle
    // and keeps inFile alive until then; a failed open gives null.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = static_cast<int>(kChannels);
    info.format = SF_FORMAT_RAW | SndfileSubtype(inFormat, inEndian) |
                  (inEndian == CXDataUtilities::kLittleEndian ? SF_ENDIAN_LITTLE : SF_ENDIAN_BIG);
    return sf_open_virtual(&io, inMode, &info, inFile);
}

// libsndfile delivers interleaved floats. LibsndfileFloatRead leaves out the
// de-interleaving into the program's planar buffers, in libsndfile's favour;
// LibsndfileFloatReadPlanar adds it, so that it does the same job as
// ReadToPlanar.
void LibsndfileRead(benchmark::State& state, bool inPlanar)
{
    const long format = state.range(0);
    const long endian = state.range(1);
    const auto bytes = StoredStereo(format, endian);
    MemoryFile file{&bytes};
    SNDFILE* sf = OpenInMemory(SFM_READ, format, endian, &file);
    if (sf == nullptr) {
        // There is no handle to ask after a failed open; passing null fetches the error of that
        // open.
        state.SkipWithError(sf_strerror(nullptr));
        return;
    }
    std::vector<float> interleaved(kFrames * kChannels);
    std::vector<float> left(kFrames);
    std::vector<float> right(kFrames);
    for (auto _ : state) {
        // Each read leaves the file at its end. Without going back, the second pass would find no
        // frames left and time an empty read.
        sf_seek(sf, 0, SEEK_SET);
        benchmark::DoNotOptimize(sf_readf_float(sf, interleaved.data(), kFrames));
        // The split into two channels stays inside the timed loop, because GetData delivers planar
        // buffers in a single call.
        if (inPlanar) {
            for (unsigned long i = 0; i < kFrames; ++i) {
                left[i] = interleaved[2 * i];
                right[i] = interleaved[2 * i + 1];
            }
            benchmark::DoNotOptimize(left.data());
            benchmark::DoNotOptimize(right.data());
        }
        benchmark::ClobberMemory();
    }
    sf_close(sf);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames * kChannels));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// libsndfile's write of floats into memory. LibsndfileFloatWrite starts
// from interleaved floats, in libsndfile's favour; LibsndfileFloatWritePlanar
// interleaves the planar buffers first, the same job as WriteFromPlanar.
void LibsndfileWrite(benchmark::State& state, bool inPlanar)
{
    const long format = state.range(0);
    const long endian = state.range(1);
    auto bytes = StoredStereo(format, endian);
    // The same vector gives the length and receives the writes. It already has exactly the size of
    // kFrames stereo frames, so one full write fits.
    MemoryFile file{&bytes, 0, &bytes};
    SNDFILE* sf = OpenInMemory(SFM_WRITE, format, endian, &file);
    if (sf == nullptr) {
        state.SkipWithError(sf_strerror(nullptr));
        return;
    }
    std::vector<float> interleaved(kFrames * kChannels);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (auto& v : interleaved)
        v = uniform(random);
    // Takes the first 16384 floats as left and the rest as right. The values are random, so it
    // does not matter that they were drawn as one run; they are copied out before the loop
    // overwrites the interleaved buffer.
    std::vector<float> left(interleaved.begin(), interleaved.begin() + kFrames);
    std::vector<float> right(interleaved.begin() + kFrames, interleaved.end());
    for (auto _ : state) {
        if (inPlanar) {
            for (unsigned long i = 0; i < kFrames; ++i) {
                interleaved[2 * i] = left[i];
                interleaved[2 * i + 1] = right[i];
            }
        }
        // Back to the first frame, so that each pass rewrites the same bytes; otherwise the second
        // write would start at the end of the buffer, where MemWrite accepts nothing.
        sf_seek(sf, 0, SEEK_SET);
        benchmark::DoNotOptimize(sf_writef_float(sf, interleaved.data(), kFrames));
        benchmark::ClobberMemory();
    }
    // Closed while the file state and its vector are still in scope, as the handle's callbacks use
    // both.
    sf_close(sf);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames * kChannels));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// This and the three functions after it fix the planar flag, since BENCHMARK registers functions
// that take only the state.
void LibsndfileFloatWrite(benchmark::State& state)
{
    LibsndfileWrite(state, false);
}

void LibsndfileFloatWritePlanar(benchmark::State& state)
{
    LibsndfileWrite(state, true);
}

void LibsndfileFloatRead(benchmark::State& state)
{
    LibsndfileRead(state, false);
}

void LibsndfileFloatReadPlanar(benchmark::State& state)
{
    LibsndfileRead(state, true);
}
#endif

// Ten runs: formats 1 to 5, each in both byte orders. The position in Args decides the index, so
// format is range(0) and endian range(1) in the benchmarks.
void EveryWidthAndOrder(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"format", "endian"});
    for (long format = 1; format <= 5; ++format)
        for (long endian : {CXDataUtilities::kLittleEndian, CXDataUtilities::kBigEndian})
            b->Args({format, endian});
}

// Five runs with the format alone, for a benchmark that does not read range(1).
void EveryWidth(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"format"});
    for (long format = 1; format <= 5; ++format)
        b->Args({format});
}

} // namespace

BENCHMARK(ReadToPlanar)->Apply(EveryWidthAndOrder);
BENCHMARK(WriteFromPlanar)->Apply(EveryWidthAndOrder);
BENCHMARK(WriteFromPlanarMono)->Apply(EveryWidthAndOrder);
BENCHMARK(MemcpyOfTheSameBytes)->Apply(EveryWidth);
#ifdef VELMORA_HAVE_SNDFILE
// Registered with the same argument sets as our own conversions, so each libsndfile result has a
// counterpart with equal format and order.
BENCHMARK(LibsndfileFloatRead)->Apply(EveryWidthAndOrder);
BENCHMARK(LibsndfileFloatReadPlanar)->Apply(EveryWidthAndOrder);
BENCHMARK(LibsndfileFloatWrite)->Apply(EveryWidthAndOrder);
BENCHMARK(LibsndfileFloatWritePlanar)->Apply(EveryWidthAndOrder);
#endif
