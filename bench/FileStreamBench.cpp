// Typed writes and chunk searches through CFile: every operator<< is one
// positioned write on the descriptor, so callers that store many values
// (overview caches) should gather them into one WriteBlock.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CFile.h"
#include "FileSystem.h"

namespace {

// Compares storing 16-bit values one at a time with storing the same number of bytes in one block,
// and times a search for the last chunk of a file. Each benchmark takes its own scratch file,
// opens it, runs, closes it and then deletes it. The file lives in a bench folder under
// VELMORA_HOME, or under /tmp when that is unset. Any leftover of the same name is deleted before
// creation, so chunks from an interrupted run can't add to the new ones.
FSRef ScratchFile(const char* inName)
{
    const char* home = std::getenv("VELMORA_HOME");
    const std::string folder = std::string(home != nullptr ? home : "/tmp") + "/bench";
    FileSystem::CreateFolders(folder);
    const std::string path = folder + "/" + inName;
    FileSystem::Delete(path);
    FileSystem::CreateFile(path, nullptr, false);
    return FSRef{path};
}

void BM_CFileTypedShortWrites(benchmark::State& ioState)
{
    CFile file(ScratchFile("typed"));
    file.OpenDataFork(3);
    const auto count = static_cast<int>(ioState.range(0));
    for (auto _ : ioState) {
        // Rewinding makes each iteration overwrite the same bytes; without it the file would grow
        // with the iteration count.
        file.SetMarker(0, CXStream::kFromStart);
        for (int index = 0; index < count; ++index)
            file << static_cast<short>(index);
    }
    ioState.SetItemsProcessed(ioState.iterations() * count);
    file.CloseDataFork();
    FileSystem::Delete(file.GetFileRef().path);
}
BENCHMARK(BM_CFileTypedShortWrites)->Arg(4096);

void BM_CFileBlockWrite(benchmark::State& ioState)
{
    CFile file(ScratchFile("block"));
    file.OpenDataFork(3);
    const auto count = static_cast<std::size_t>(ioState.range(0));
    // Two bytes per value, so an argument of 4096 writes 8192 bytes, matching 4096 shorts in the
    // typed benchmark. Items are counted in values in both, which makes their rates comparable.
    std::vector<unsigned char> bytes(count * 2, 0x5A);
    for (auto _ : ioState) {
        file.SetMarker(0, CXStream::kFromStart);
        file.WriteBlock(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
    ioState.SetItemsProcessed(ioState.iterations() * static_cast<std::int64_t>(count));
    file.CloseDataFork();
    FileSystem::Delete(file.GetFileRef().path);
}
BENCHMARK(BM_CFileBlockWrite)->Arg(4096);

void BM_CFileFindLastChunk(benchmark::State& ioState)
{
    CFile file(ScratchFile("chunks"));
    file.OpenDataFork(3);
    const auto chunks = static_cast<int>(ioState.range(0));
    for (int index = 0; index < chunks; ++index)
        file.SaveChunk(TypeCode("grp "), "0123456789abcdef", 16, -1);
    // The target is saved after all the others and has an empty body, so with an argument of 256
    // there are 256 chunks of 16 bytes in front of it.
    file.SaveChunk(TypeCode("last"), nullptr, 0, -1);
    std::int64_t position = 0;
    for (auto _ : ioState)
        benchmark::DoNotOptimize(file.FindChunk(TypeCode("last"), 0, &position));
    // Counts the chunks ahead of the target, so the rate reads as chunks passed per second.
    ioState.SetItemsProcessed(ioState.iterations() * chunks);
    file.CloseDataFork();
    FileSystem::Delete(file.GetFileRef().path);
}
BENCHMARK(BM_CFileFindLastChunk)->Arg(256);

} // namespace
