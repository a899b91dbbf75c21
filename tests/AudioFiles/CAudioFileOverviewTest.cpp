// The waveform overview and its cache file: the stored layout and its
// 128-frame minima and maxima against an independent reduction of the
// samples, the memory level, the three sources of GetOverviews, the patches
// after cuts and replacements against a full rebuild, saving the working
// copy, undo, and the base's choice between patching and rebuilding.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "CAudioFileFactory.h"
#include "CAudioFileOverview.h"
#include "CAudioFileOverviewHD.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CFile.h"
#include "COverviewBuffer.h"
#include "CUndoRedoAction.h"
#include "StatusCodes.h"
#include "StreamTestFiles.h"

using namespace streamtest;

namespace {

constexpr std::uint32_t kGroup = 128;
constexpr std::uint32_t kBlock = 16384;

// The groups an overview cache must hold: per group of 128 frames, the
// minimum then the maximum of each channel.
std::vector<std::int16_t> ReduceGroups(const Samples& inSamples, std::uint32_t inChannels)
{
    const std::uint64_t frames = inSamples.size() / inChannels;
    std::vector<std::int16_t> groups;
    for (std::uint64_t first = 0; first < frames; first += kGroup) {
        const std::uint64_t last = std::min<std::uint64_t>(first + kGroup, frames);
        for (std::uint32_t c = 0; c < inChannels; ++c) {
            std::int16_t minimum = 32767;
            std::int16_t maximum = -32768;
            for (std::uint64_t f = first; f < last; ++f) {
                minimum = std::min(minimum, inSamples[f * inChannels + c]);
                maximum = std::max(maximum, inSamples[f * inChannels + c]);
            }
            groups.push_back(minimum);
            groups.push_back(maximum);
        }
    }
    return groups;
}

std::vector<unsigned char> FileBytes(CFile* inFile)
{
    FSRef ref;
    inFile->GetSpecifier(&ref);
    std::ifstream in(ref.path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t BigEndian32(const std::vector<unsigned char>& inBytes, std::size_t inAt)
{
    return (std::uint32_t{inBytes[inAt]} << 24) | (std::uint32_t{inBytes[inAt + 1]} << 16) |
           (std::uint32_t{inBytes[inAt + 2]} << 8) | inBytes[inAt + 3];
}

// The valid groups of the current cache file, decoded.
std::vector<std::int16_t> StoredGroups(CAudioFileOverviewHD& inOverview)
{
    const std::vector<unsigned char> bytes = FileBytes(inOverview.GetOverviewFile());
    const std::uint32_t length = BigEndian32(bytes, 32);
    std::vector<std::int16_t> groups;
    for (std::size_t at = 36; at + 1 < 36 + std::size_t{length} && at + 1 < bytes.size(); at += 2)
        groups.push_back(static_cast<std::int16_t>((bytes[at] << 8) | bytes[at + 1]));
    return groups;
}

// An overview on a raw file of the samples.
struct OverviewOnFile {
    OverviewOnFile(const std::string& inName, const Samples& inSamples, std::uint16_t inChannels)
        : path(WriteRaw(inName, inSamples)), raw(path, inChannels, CAudioFile::kPropSyncRead)
    {
        if (raw.status == 0)
            status = overview->Initialize(raw.file, nullptr, 0);
    }
    ~OverviewOnFile() { overview->Release(nullptr); }
    OverviewOnFile(const OverviewOnFile&) = delete;
    OverviewOnFile& operator=(const OverviewOnFile&) = delete;

    // Replaces the file's samples in place, as an edit would have changed them.
    void Rewrite(const Samples& inSamples)
    {
        WriteRaw(path.filename().string(), inSamples);
        raw.physical->LoadAudioFileHeader();
        raw.file->ResetSyncAudioBuffers(0);
    }

    fs::path path;
    RawAudioFile raw;
    CAudioFileOverviewHD* overview = new CAudioFileOverviewHD();
    OSStatus status = -1;
};

Samples Cut(const Samples& inSamples, std::uint32_t inChannels, std::uint64_t inFrom, std::uint64_t inTo)
{
    Samples result(inSamples.begin(), inSamples.begin() + inFrom * inChannels);
    result.insert(result.end(), inSamples.begin() + inTo * inChannels, inSamples.end());
    return result;
}

Samples Replace(const Samples& inSamples, std::uint32_t inChannels, std::uint64_t inFrom, std::uint64_t inTo,
                const Samples& inNew)
{
    Samples result(inSamples.begin(), inSamples.begin() + inFrom * inChannels);
    result.insert(result.end(), inNew.begin(), inNew.end());
    result.insert(result.end(), inSamples.begin() + inTo * inChannels, inSamples.end());
    return result;
}

} // namespace

TEST(OverviewCacheFile, LayoutHoldsTheGroupsOfAnIndependentReduction)
{
    struct Case {
        std::uint16_t channels;
        std::uint64_t frames;
    };
    // The last cases span more of the chunks the rebuild reads at a time
    // than it holds at once.
    for (const Case c : {Case{2, kBlock * 3 + 100}, Case{1, 5000}, Case{2, 0}, Case{1, kBlock * 70 + 55},
                         Case{2, kBlock * 130 + 7}}) {
        const Samples samples = MakeSamples(c.frames, c.channels);
        OverviewOnFile fixture("layout.raw", samples, c.channels);
        ASSERT_EQ(fixture.status, 0) << c.frames;
        CAudioFileOverviewHD& overview = *fixture.overview;

        const std::vector<unsigned char> bytes = FileBytes(overview.GetOverviewFile());
        ASSERT_GE(bytes.size(), 36u);
        EXPECT_EQ(BigEndian32(bytes, 0), TypeCode("afOh"));
        EXPECT_EQ(BigEndian32(bytes, 4), 20u);
        EXPECT_EQ(BigEndian32(bytes, 8), 256u);
        EXPECT_EQ(BigEndian32(bytes, 28), TypeCode("afOd"));
        const std::uint64_t groups = (c.frames + kGroup - 1) / kGroup;
        EXPECT_EQ(BigEndian32(bytes, 32), groups * c.channels * 4) << c.frames;
        EXPECT_EQ(StoredGroups(overview), ReduceGroups(samples, c.channels)) << c.frames;
        EXPECT_EQ(overview.GetVersion(), 256u);
        EXPECT_EQ(overview.GetRAMOverview()->GetBufferLength(), c.frames / kBlock + 1);
    }
}

TEST(OverviewCacheFile, RebuildOfARangeAfterAnInPlaceChange)
{
    const Samples original = MakeSamples(kBlock * 40 + 300, 1);
    OverviewOnFile fixture("range.raw", original, 1);
    ASSERT_EQ(fixture.status, 0);
    Samples changed = original;
    const std::uint32_t from = kBlock * 3 + 1000;
    const std::uint32_t to = kBlock * 37 + 77;
    for (std::uint32_t f = from; f < to; ++f)
        changed[f] = static_cast<std::int16_t>(changed[f] / 3);
    fixture.Rewrite(changed);
    ASSERT_EQ(fixture.overview->RebuildGraphicOverview(from, to), 0);
    EXPECT_EQ(StoredGroups(*fixture.overview), ReduceGroups(changed, 1));
    OverviewOnFile rebuilt("range-rebuilt.raw", changed, 1);
    ASSERT_EQ(rebuilt.status, 0);
    for (std::uint32_t a = 0; a < 2; ++a)
        EXPECT_TRUE(std::equal(fixture.overview->GetRAMOverview()->GetBufferArray()[a],
                               fixture.overview->GetRAMOverview()->GetBufferArray()[a] + 41,
                               rebuilt.overview->GetRAMOverview()->GetBufferArray()[a]));
    // A rebuild that starts beyond the memory level.
    EXPECT_EQ(fixture.overview->RebuildGraphicOverview(kBlock * 45, kBlock * 46), kStatusOverviewOutOfBounds);
    EXPECT_EQ(StoredGroups(*fixture.overview), ReduceGroups(changed, 1));
}

TEST(OverviewCacheFile, StereoFileOfThreeBlocksAndAHundredFrames)
{
    const Samples samples = MakeSamples(kBlock * 3 + 100, 2);
    OverviewOnFile fixture("edge.raw", samples, 2);
    ASSERT_EQ(fixture.status, 0);
    EXPECT_EQ(fixture.overview->GetRAMOverview()->GetBufferLength(), 4u);
    EXPECT_EQ(fixture.overview->GetOverviewFileLength(), 385u * 8);
}

TEST(OverviewCacheFile, GetOverviewsFromEachLevelMatchesTheSamples)
{
    const std::uint64_t frames = kBlock * 5 + 777;
    Samples samples = MakeSamples(frames, 2);
    // Each block at its own level, so that a block left out shows.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(samples[i] * static_cast<int>(1 + i / 2 / kBlock) / 6);
    OverviewOnFile fixture("levels.raw", samples, 2);
    ASSERT_EQ(fixture.status, 0);
    struct Case {
        std::int32_t framesPerPixel;
        std::uint32_t from;
        std::uint32_t pixels;
    };
    // Memory level (also with pixels that are no whole number of blocks, and
    // a last pixel that holds less than a block), cache file level, samples.
    for (const Case c : {Case{kBlock, 0, 6}, Case{kBlock * 2, kBlock, 2}, Case{kBlock + kBlock / 4, 0, 5},
                         Case{kBlock * 5 / 2 + kGroup, 2 * kGroup, 3}, Case{256, 1024, 40}, Case{128, 0, 100},
                         Case{64, 333, 50}, Case{1, 5, 10}}) {
        COverviewBuffer buffer;
        ASSERT_EQ(buffer.Initialize(2, c.pixels, c.from, c.framesPerPixel), 0);
        ASSERT_EQ(fixture.overview->GetOverviews(&buffer, c.pixels), 0) << c.framesPerPixel;
        std::int16_t** arrays = buffer.GetBufferArray();
        for (std::uint32_t i = 0; i < c.pixels; ++i) {
            std::uint64_t first = c.from + std::uint64_t{i} * c.framesPerPixel;
            std::uint64_t last = std::min<std::uint64_t>(first + c.framesPerPixel, frames);
            if (c.framesPerPixel >= static_cast<std::int32_t>(kBlock)) {
                // The memory level knows whole blocks: a pixel shows those
                // whose middle frame it holds, each block in one pixel; the
                // pixel of the file's last frame shows the rest of the file.
                const std::uint64_t end = first + c.framesPerPixel;
                first = (first + kBlock / 2 - 1) / kBlock * kBlock;
                last = end >= frames ? frames : std::min<std::uint64_t>((end + kBlock / 2 - 1) / kBlock * kBlock, frames);
            }
            for (std::uint32_t ch = 0; ch < 2; ++ch) {
                std::int16_t minimum = 32767;
                std::int16_t maximum = -32768;
                for (std::uint64_t f = first; f < last; ++f) {
                    minimum = std::min(minimum, samples[f * 2 + ch]);
                    maximum = std::max(maximum, samples[f * 2 + ch]);
                }
                // From samples: float × 32767 cut to an integer.
                const bool fromSamples = c.framesPerPixel < 128;
                const auto scale = [&](std::int16_t inValue) {
                    return fromSamples ? static_cast<std::int16_t>(inValue / 32768.0f * 32767.0f) : inValue;
                };
                ASSERT_EQ(arrays[2 * ch][i], scale(maximum)) << c.framesPerPixel << " pixel " << i;
                ASSERT_EQ(arrays[2 * ch + 1][i], scale(minimum)) << c.framesPerPixel << " pixel " << i;
            }
        }
    }

    COverviewBuffer mono;
    ASSERT_EQ(mono.Initialize(1, 10, 0, 256), 0);
    EXPECT_EQ(fixture.overview->GetOverviews(&mono, 10), kStatusOverviewChannelMismatch);
    COverviewBuffer shortBuffer;
    ASSERT_EQ(shortBuffer.Initialize(2, 10, 0, 256), 0);
    EXPECT_EQ(fixture.overview->GetOverviews(&shortBuffer, 11), kStatusOverviewDestinationTooShort);
    shortBuffer.SetFramesPerPixel(0);
    EXPECT_EQ(fixture.overview->GetOverviews(&shortBuffer, 10), kStatusOverviewZeroFramesPerPixel);
}

TEST(OverviewCacheFile, PatchesEqualARebuild)
{
    const std::uint64_t frames = kBlock * 4 + 3000;
    const Samples original = MakeSamples(frames, 2);
    const Samples inserted = MakeSamples(128 * 37, 2, 9);
    struct Case {
        const char* name;
        std::uint32_t start;
        std::uint32_t end;
        std::uint32_t newLength; // frames put in place of [start, end)
    };
    // Every length change a whole number of groups (or nothing after the
    // edit): the patch is exact.
    const Case cases[] = {
        {"cut inside groups", 1000, 1000 + 128 * 20, 0},
        {"cut on group boundaries", 1280, 1280 + 128 * 60, 0},
        {"cut 30 frames into a group", 128 * 5 + 30, 128 * 9 + 30, 0},
        {"cut in the first group", 10, 10 + 128 * 3, 0},
        {"cut to the end", 40000, static_cast<std::uint32_t>(frames), 0},
        {"cut of everything", 0, static_cast<std::uint32_t>(frames), 0},
        {"insertion", 5000, 5000, 128 * 37},
        {"insertion at a group start", 128 * 100, 128 * 100, 128 * 37},
        {"replacement", 7000, 7000 + 128 * 80, 128 * 37},
        {"replacement at the end", 60000, static_cast<std::uint32_t>(frames), static_cast<std::uint32_t>(frames) - 60000 - 128 * 40},
    };
    for (const Case& c : cases) {
        const std::uint64_t count = std::min<std::uint64_t>(c.newLength, inserted.size() / 2);
        const Samples edited = c.newLength == 0
                                   ? Cut(original, 2, c.start, c.end)
                                   : Replace(original, 2, c.start, c.end,
                                             Samples(inserted.begin(), inserted.begin() + count * 2));
        OverviewOnFile fixture("patch.raw", original, 2);
        ASSERT_EQ(fixture.status, 0) << c.name;
        fixture.Rewrite(edited);
        const OSStatus status = c.newLength == 0
                                    ? fixture.overview->CutGraphicOverview(c.start, c.end)
                                    : fixture.overview->ReplaceGraphicOverview(c.start, c.end,
                                                                               static_cast<std::uint32_t>(count));
        ASSERT_EQ(status, 0) << c.name;
        EXPECT_EQ(StoredGroups(*fixture.overview), ReduceGroups(edited, 2)) << c.name;

        // The memory level follows the patched file level.
        OverviewOnFile rebuilt("rebuilt.raw", edited, 2);
        ASSERT_EQ(rebuilt.status, 0);
        COverviewBuffer* patchedRAM = fixture.overview->GetRAMOverview();
        COverviewBuffer* rebuiltRAM = rebuilt.overview->GetRAMOverview();
        ASSERT_EQ(patchedRAM->GetBufferLength(), rebuiltRAM->GetBufferLength()) << c.name;
        for (std::uint32_t a = 0; a < 4; ++a)
            EXPECT_TRUE(std::equal(patchedRAM->GetBufferArray()[a],
                                   patchedRAM->GetBufferArray()[a] + patchedRAM->GetBufferLength(),
                                   rebuiltRAM->GetBufferArray()[a]))
                << c.name << " array " << a;
    }
}

// Patches on patches that no file was asked for in between, each undone
// and redone: the data and the memory level equal a rebuild's at each step.
TEST(OverviewCacheFile, StackedPatchesUndoneAndRedoneEqualARebuild)
{
    const std::uint64_t frames = kBlock * 4 + 3000;
    const Samples original = MakeSamples(frames, 2);
    const Samples inserted = MakeSamples(128 * 37, 2, 9);
    const Samples first = Cut(original, 2, 1000, 1000 + 128 * 20);
    const Samples second = Cut(first, 2, 128 * 5 + 30, 128 * 9 + 30);
    const Samples third = Replace(second, 2, 40000, 40000 + 128 * 3, inserted);
    OverviewOnFile fixture("stacked.raw", original, 2);
    ASSERT_EQ(fixture.status, 0);
    CAudioFileOverviewHD& overview = *fixture.overview;

    // Each step: the samples after it, the patch, and the action that undoes it.
    struct Step {
        const Samples* after;
        std::function<OSStatus()> patch;
        CUndoRedoAction undo;
        CUndoRedoAction redo;
    };
    Step steps[] = {
        {&first, [&] { return overview.CutGraphicOverview(1000, 1000 + 128 * 20); }, {}, {}},
        {&second, [&] { return overview.CutGraphicOverview(128 * 5 + 30, 128 * 9 + 30); }, {}, {}},
        {&third, [&] { return overview.ReplaceGraphicOverview(40000, 40000 + 128 * 3, 128 * 37); }, {}, {}},
    };
    const auto expectRebuilt = [&](const Samples& inSamples, const char* inWhen) {
        OverviewOnFile rebuilt("stacked-rebuilt.raw", inSamples, 2);
        ASSERT_EQ(rebuilt.status, 0);
        COverviewBuffer* ram = overview.GetRAMOverview();
        COverviewBuffer* rebuiltRAM = rebuilt.overview->GetRAMOverview();
        ASSERT_EQ(ram->GetBufferLength(), rebuiltRAM->GetBufferLength()) << inWhen;
        for (std::uint32_t a = 0; a < 4; ++a)
            EXPECT_TRUE(std::equal(ram->GetBufferArray()[a], ram->GetBufferArray()[a] + ram->GetBufferLength(),
                                   rebuiltRAM->GetBufferArray()[a]))
                << inWhen << " array " << a;
        // Asking for the file writes the pieces out.
        EXPECT_EQ(StoredGroups(overview), ReduceGroups(inSamples, 2)) << inWhen;
    };

    for (Step& step : steps) {
        ASSERT_EQ(step.undo.Initialize(), 0);
        ASSERT_EQ(overview.PrepareUndo(&step.undo), 0);
        fixture.Rewrite(*step.after);
        ASSERT_EQ(step.patch(), 0);
        EXPECT_TRUE(overview.HasPatchedData());
    }
    expectRebuilt(third, "after the three patches");

    const Samples* before[] = {&original, &first, &second};
    for (int s = 2; s >= 0; --s) {
        ASSERT_EQ(steps[s].redo.Initialize(), 0);
        ASSERT_EQ(overview.PrepareUndo(&steps[s].redo), 0);
        fixture.Rewrite(*before[s]);
        ASSERT_EQ(overview.DoUndo(&steps[s].undo), 0);
        expectRebuilt(*before[s], "undone");
    }
    for (Step& step : steps) {
        fixture.Rewrite(*step.after);
        ASSERT_EQ(overview.DoUndo(&step.redo), 0);
    }
    expectRebuilt(third, "redone");
    for (Step& step : steps) {
        EXPECT_EQ(overview.DisposeUndoRedoAction(&step.undo), 0);
        EXPECT_EQ(overview.DisposeUndoRedoAction(&step.redo), 0);
    }
}

TEST(OverviewCacheFile, CutOfOtherThanWholeGroupsKeepsTheRestAndDriftsLessThanAGroup)
{
    const std::uint64_t frames = kBlock * 2;
    const Samples original = MakeSamples(frames, 1);
    // A cut of 1000 frames (7 groups and 104 frames) from inside group 10.
    const std::uint32_t start = 128 * 10 + 50;
    const std::uint32_t end = start + 1000;
    const Samples edited = Cut(original, 1, start, end);
    OverviewOnFile fixture("drift.raw", original, 1);
    ASSERT_EQ(fixture.status, 0);
    const std::vector<std::int16_t> before = StoredGroups(*fixture.overview);
    fixture.Rewrite(edited);
    ASSERT_EQ(fixture.overview->CutGraphicOverview(start, end), 0);
    const std::vector<std::int16_t> patched = StoredGroups(*fixture.overview);
    const std::vector<std::int16_t> rebuilt = ReduceGroups(edited, 1);

    // The groups before the cut are exact; the old groups from the first
    // boundary after the cut follow unchanged; the count is a rebuild's
    // within one group.
    EXPECT_TRUE(std::equal(rebuilt.begin(), rebuilt.begin() + 2 * (start / 128), patched.begin()));
    const std::size_t oldResume = 2 * ((end + 127) / 128);
    const std::size_t copied = before.size() - oldResume;
    EXPECT_TRUE(std::equal(before.begin() + static_cast<long>(oldResume), before.end(),
                           patched.end() - static_cast<long>(copied)));
    EXPECT_LE(std::max(patched.size(), rebuilt.size()) - std::min(patched.size(), rebuilt.size()), 2u);
}

TEST(OverviewCacheFile, SaveSwapsTheWorkingCopyIntoTheCacheFile)
{
    const Samples samples = MakeSamples(9000, 2);
    OverviewOnFile fixture("save.raw", samples, 2);
    ASSERT_EQ(fixture.status, 0);
    CAudioFileOverviewHD& overview = *fixture.overview;
    ASSERT_TRUE(overview.IsUsingWorkingCopy());
    const std::vector<unsigned char> current = FileBytes(overview.GetOverviewFile());
    ASSERT_EQ(overview.DoSave(), 0);
    EXPECT_FALSE(overview.IsUsingWorkingCopy());
    EXPECT_EQ(FileBytes(overview.GetOverviewFile()), current);
    EXPECT_EQ(StoredGroups(overview), ReduceGroups(samples, 2));
    // Nothing edited since: the cache file is left alone.
    ASSERT_EQ(overview.DoSave(), 0);
    EXPECT_EQ(FileBytes(overview.GetOverviewFile()), current);
}

TEST(OverviewCacheFile, UndoRestoresTheEarlierWorkingCopy)
{
    const Samples original = MakeSamples(12000, 2);
    const Samples edited = Cut(original, 2, 1000, 1000 + 128 * 8);
    OverviewOnFile fixture("undo.raw", original, 2);
    ASSERT_EQ(fixture.status, 0);
    CAudioFileOverviewHD& overview = *fixture.overview;

    CUndoRedoAction action;
    ASSERT_EQ(action.Initialize(), 0);
    CFile* before = overview.GetOverviewFile();
    const std::int32_t referencesBefore = before->GetNumOfReferences();
    ASSERT_EQ(overview.PrepareUndo(&action), 0);
    EXPECT_EQ(before->GetNumOfReferences(), referencesBefore + 1);

    fixture.Rewrite(edited);
    ASSERT_EQ(overview.CutGraphicOverview(1000, 1000 + 128 * 8), 0);
    EXPECT_NE(overview.GetOverviewFile(), before);
    EXPECT_EQ(StoredGroups(overview), ReduceGroups(edited, 2));

    fixture.Rewrite(original);
    ASSERT_EQ(overview.DoUndo(&action), 0);
    EXPECT_EQ(overview.GetOverviewFile(), before);
    EXPECT_EQ(StoredGroups(overview), ReduceGroups(original, 2));
    EXPECT_EQ(overview.GetRAMOverview()->GetBufferLength(), 1u);

    ASSERT_EQ(overview.DisposeUndoRedoAction(&action), 0);
    EXPECT_EQ(before->GetNumOfReferences(), referencesBefore);
}

TEST(OverviewCacheFile, CacheFileWithoutHeader)
{
    OverviewOnFile fixture("header.raw", MakeSamples(500, 1), 1);
    ASSERT_EQ(fixture.status, 0);
    CFile* bare = nullptr;
    ASSERT_EQ(CAudioFileFactory::MakeTempFile(&bare, 0, TypeCode("VMov"), kAudioFileCreator), 0);
    bare->WriteBlock("xxxxxxxxyyyyyyyy", 16);
    CAudioFileOverviewHD* overview = new CAudioFileOverviewHD();
    EXPECT_NE(overview->Initialize(fixture.raw.file, bare, 1), 0);
    std::uint64_t created = 0;
    std::uint64_t size = 0;
    EXPECT_EQ(overview->GetVersion(), 0u);
    overview->Release(nullptr);
    bare->Release(nullptr);

    // A cache file taken over whose header is not there.
    CFile* empty = nullptr;
    ASSERT_EQ(CAudioFileFactory::MakeTempFile(&empty, 0, TypeCode("VMov"), kAudioFileCreator), 0);
    empty->WriteBlock("afOd\0\0\0\0", 8);
    CAudioFileOverviewHD* taken = new CAudioFileOverviewHD();
    EXPECT_EQ(taken->Initialize(fixture.raw.file, empty, 1), 0);
    EXPECT_EQ(taken->GetAudioInfo(&created, &size), kStatusOverviewNoHeader);
    EXPECT_EQ(taken->GetVersion(), 0u);
    taken->Release(nullptr);
    empty->Release(nullptr);
}

namespace {

// Records which operation the base chose.
class RecordingOverview : public CAudioFileOverview {
public:
    OSStatus GetOverviews(COverviewBuffer*, std::uint32_t) override { return 0; }
    OSStatus RebuildGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo) override
    {
        calls.push_back("rebuild " + std::to_string(inFrom) + " " + std::to_string(inTo));
        return 0;
    }
    OSStatus CutGraphicOverviewFast(std::uint32_t inStart, std::uint32_t inEnd) override
    {
        calls.push_back("cut " + std::to_string(inStart) + " " + std::to_string(inEnd));
        return 0;
    }
    std::vector<std::string> calls;
};

} // namespace

TEST(OverviewBase, FastSettingChoosesBetweenPatchAndRebuild)
{
    RawAudioFile first(WriteRaw("base.raw", MakeSamples(50000, 1)), 1, CAudioFile::kPropSyncRead);
    RawAudioFile second(WriteRaw("base2.raw", MakeSamples(10, 1)), 1, CAudioFile::kPropSyncRead);
    ASSERT_EQ(first.status, 0);
    auto* overview = new RecordingOverview();
    EXPECT_EQ(overview->CutGraphicOverview(1000, 2000), kStatusMissingObject);
    EXPECT_EQ(overview->ReplaceGraphicOverview(1000, 2000, 5), kStatusMissingObject);
    EXPECT_TRUE(overview->calls.empty());

    const std::int32_t firstReferences = first.file->GetNumOfReferences();
    ASSERT_EQ(overview->Initialize(first.file), 0);
    EXPECT_EQ(first.file->GetNumOfReferences(), firstReferences + 1);
    ASSERT_EQ(overview->Initialize(first.file), 0);
    EXPECT_EQ(first.file->GetNumOfReferences(), firstReferences + 1);

    EXPECT_EQ(overview->CutGraphicOverview(1000, 2000), 0);
    CAudioFileOverview::SetUseFastRebuildForGraphicOvrw(0);
    EXPECT_EQ(overview->CutGraphicOverview(1000, 2000), 0);
    EXPECT_EQ(overview->ReplaceGraphicOverview(3000, 4000, 10), 0);
    CAudioFileOverview::SetUseFastRebuildForGraphicOvrw(1);
    EXPECT_EQ(overview->ReplaceGraphicOverview(3000, 4000, 10), 0);
    EXPECT_EQ(overview->calls, (std::vector<std::string>{"cut 1000 2000", "rebuild 1000 50000", "rebuild 3000 50000",
                                                         "rebuild 3000 50000"}));

    ASSERT_EQ(overview->Initialize(second.file), 0);
    EXPECT_EQ(first.file->GetNumOfReferences(), firstReferences);
    EXPECT_EQ(overview->Initialize(nullptr), ToShortStatus(kErrNilPointer));
    overview->Release(nullptr);
}

TEST(OverviewCacheFile, CutThroughTheEditableFilePatchesItsOverview)
{
    ASSERT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
    const Samples original = MakeSamples(kBlock * 3 + 500, 2);
    const fs::path path = WriteRaw("edited-overview.raw", original);
    FSRef ref;
    ref.path = path.string();
    const CAudioFilePrms prms = RawPrms(2);
    CAudioFile* file = nullptr;
    ASSERT_EQ(CAudioFileFactory::GetAudioFileFactory()->GetAudioFileFromFile(&file, &ref, 1, 3, 1, 1, 1, &prms), 0);
    CAudioFileOverviewHD* overview = file->GetPhysicalFile()->GetOverview();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(StoredGroups(*overview), ReduceGroups(original, 2));

    CAudioSelection selection(2, 3000, 3000 + 128 * 50);
    CEditParameters edit;
    edit.mSelection = &selection;
    ASSERT_EQ(file->DoEdit(kOpCodeClear, &edit), 0);
    const Samples edited = Cut(original, 2, 3000, 3000 + 128 * 50);
    EXPECT_EQ(StoredGroups(*overview), ReduceGroups(edited, 2));
    EXPECT_EQ(overview->GetRAMOverview()->GetBufferLength(), edited.size() / 2 / kBlock + 1);
    file->Release(nullptr);
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
}
