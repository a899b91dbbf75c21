// Cut, paste and undo of an editable file: they change only the edit list,
// the undo blocks and the groups of the overview around the edit, so their
// time must not grow with the length of the file. WAVE files of one minute
// and one hour of 16-bit stereo at 44.1 kHz (sparse on disk), opened as the
// editor opens them: with their overview. The cases without the overview
// stand beside them as the floor of the edit list alone. Neither may the
// quick save of markers grow with the length: it writes only the header and
// the program's chunk (under its journal, flushed to the disk).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchFolder.h"
#include "CAppSpecificChunk.h"
#include "CAudioFileFactory.h"
#include "CAudioFileHeader.h"
#include "CAudioFilePrms.h"
#include "CAudioSelection.h"
#include "CFile.h"
#include "CPhEditableFile.h"
#include "CPhysicalFileSaver.h"
#include "CUndoRedoAction.h"

namespace {

constexpr std::uint32_t kRate = 44100;

std::string BenchFolder()
{
    static const std::string folder = [] {
        const std::string made = MakeBenchFolder("edit-bench");
        CAudioFileFactory::InitializeTempFolderFSSpec(nullptr);
        return made;
    }();
    return folder;
}

// A WAVE file of the length whose sample data is a hole.
std::string MakeSparseFile(std::uint32_t inMinutes)
{
    const std::string path = BenchFolder() + "/" + std::to_string(inMinutes) + "min.wav";
    if (std::filesystem::exists(path))
        return path;
    CAudioFilePrms prms;
    prms.SetFileType(kAudioFileTypeWAVE);
    prms.SetNumOfFrames(inMinutes * 60 * kRate);
    FSRef ref;
    CFile::CreateFileUsingCFURL(&ref, path, kAudioFileTypeWAVE, kAudioFileCreator, false);
    CAudioFileHeader* header = CPhysicalFile::NewAudioFileHeader(kAudioFileTypeWAVE);
    header->Initialize(&prms, nullptr);
    CFile* file = new CFile(ref);
    file->OpenDataFork(3);
    header->SaveTo(file);
    file->SetLength(file->GetLength() + static_cast<std::int64_t>(prms.GetNumOfFrames()) * 4);
    file->CloseDataFork();
    file->Release(nullptr);
    delete header;
    return path;
}

// The file as the editor opens it: with its overview, unless inBare.
CPhEditableFile* Open(std::uint32_t inMinutes, bool inBare = false, std::int16_t inPermission = 1)
{
    auto* file = new CPhEditableFile();
    const FSRef ref{MakeSparseFile(inMinutes)};
    std::int16_t permission = inPermission;
    if (file->Prepare(&ref, false, &permission, false, nullptr) != 0 ||
        file->Initialize(false, false, nullptr, false) != 0 ||
        (!inBare && file->InitializeGraphicOverview(nullptr, false) != 0)) {
        file->Release(nullptr);
        return nullptr;
    }
    return file;
}

// One cut of a second in the middle with its undo block, then the undo;
// the second argument 0 opens the file without its overview.
void BM_EditableFile_CutAndUndo(benchmark::State& state)
{
    const auto minutes = static_cast<std::uint32_t>(state.range(0));
    CPhEditableFile* file = Open(minutes, state.range(1) == 0);
    if (file == nullptr) {
        state.SkipWithError("cannot open");
        return;
    }
    const std::uint32_t middle = minutes * 30 * kRate;
    const CAudioSelection second(kChannelBoth, middle, middle + kRate);
    for (auto _ : state) {
        CUndoRedoAction action;
        action.Initialize();
        file->PrepareUndo(&action);
        benchmark::DoNotOptimize(file->DoCut(&second));
        benchmark::DoNotOptimize(file->DoUndo(&action));
        file->DisposeUndoRedoAction(&action);
    }
    file->Release(nullptr);
}
BENCHMARK(BM_EditableFile_CutAndUndo)
    ->ArgNames({"minutes", "overview"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Unit(benchmark::kMicrosecond);

// One paste of a one-minute file at the middle with its undo block, then the undo.
void BM_EditableFile_PasteAndUndo(benchmark::State& state)
{
    const auto minutes = static_cast<std::uint32_t>(state.range(0));
    CPhEditableFile* file = Open(minutes);
    CPhEditableFile* clip = Open(1, true);
    if (file == nullptr || clip == nullptr) {
        state.SkipWithError("cannot open");
        return;
    }
    const std::uint32_t middle = minutes * 30 * kRate;
    for (auto _ : state) {
        CUndoRedoAction action;
        action.Initialize();
        file->PrepareUndo(&action);
        benchmark::DoNotOptimize(file->DoPaste(middle, clip, 0));
        benchmark::DoNotOptimize(file->DoUndo(&action));
        file->DisposeUndoRedoAction(&action);
    }
    clip->Release(nullptr);
    file->Release(nullptr);
}
BENCHMARK(BM_EditableFile_PasteAndUndo)->Arg(1)->Arg(60)->Unit(benchmark::kMicrosecond);

// The edit list operations alone, on a list of about a hundred sections.
void BM_EditableFile_CutOnly(benchmark::State& state)
{
    const auto minutes = static_cast<std::uint32_t>(state.range(0));
    CPhEditableFile* file = Open(minutes, true);
    if (file == nullptr) {
        state.SkipWithError("cannot open");
        return;
    }
    std::uint32_t position = 1000;
    for (auto _ : state) {
        const CAudioSelection frames(kChannelBoth, position, position + 10);
        benchmark::DoNotOptimize(file->DoCut(&frames));
        position = (position + 7919) % (file->GetNumOfFrames() - 20);
    }
    file->Release(nullptr);
}
BENCHMARK(BM_EditableFile_CutOnly)->Arg(1)->Arg(60)->Iterations(100)->Unit(benchmark::kMicrosecond);

// A quick save of 100 markers, then of 101 (each save changes the file).
void BM_EditableFile_QuickSaveOfMarkers(benchmark::State& state)
{
    const auto minutes = static_cast<std::uint32_t>(state.range(0));
    CPhEditableFile* file = Open(minutes, true, 3);
    if (file == nullptr) {
        state.SkipWithError("cannot open");
        return;
    }
    CAppSpecificChunk records[] = {CAppSpecificChunk(1), CAppSpecificChunk(1)};
    for (std::uint32_t index = 0; index < 201; ++index) {
        MarkerPositionParams marker;
        marker.position = index * kRate;
        records[index % 2].AddMarkerData(marker);
    }
    std::size_t save = 0;
    for (auto _ : state) {
        if (CPhysicalFileSaver::DoSave(*file, &records[save++ % 2]) != 0) {
            state.SkipWithError("save failed");
            break;
        }
    }
    file->Release(nullptr);
}
BENCHMARK(BM_EditableFile_QuickSaveOfMarkers)->Arg(1)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace
