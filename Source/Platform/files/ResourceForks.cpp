/*
 * Keeps a table from reference number to a whole resource fork held in memory. Open reads the fork
 * once through AppleDouble; callers edit the vector that GetBytes hands out and report the edit
 * with MarkChanged, and Flush or Close then writes the complete vector back. The table has no
 * lock, so calls must stay on one thread.
 */
#include "ResourceForks.h"

#include <map>

#include "AppleDouble.h"
#include "FileForks.h"
#include "FileStatus.h"
#include "FileSystem.h"

namespace {

struct OpenResourceFork {
    std::string path;
    std::int16_t permission = 0;
    bool changed = false;
    std::vector<std::uint8_t> bytes;
};

// Numbers of their own range, so that they are never mistaken for data forks.
constexpr std::int16_t kFirstRefNum = 16384;

// A map keeps its nodes in place, so a pointer from GetBytes survives other forks being opened or
// closed and ends only with its own Close.
std::map<std::int16_t, OpenResourceFork> sForks;
std::int16_t sNextRefNum = kFirstRefNum;

} // namespace

OSStatus ResourceForks::Open(const std::string& inPath, std::int16_t inPermission, std::int16_t& outRefNum)
{
    outRefNum = -1;
    if (const OSStatus status = FileSystem::CheckExists(inPath); status != FileStatus::kNoErr)
        return status;
    OpenResourceFork fork;
    if (const OSStatus status = AppleDouble::ReadResourceFork(inPath, fork.bytes); status != FileStatus::kNoErr)
        return status;
    fork.path = inPath;
    fork.permission = inPermission;
    // Tries each number from 16384 to 32767 at most once, 16384 in all; after 32767 the next is
    // 16384 again.
    for (int tries = 0; tries <= 0x7FFF - kFirstRefNum; ++tries) {
        const std::int16_t candidate = sNextRefNum;
        sNextRefNum = sNextRefNum == 0x7FFF ? kFirstRefNum : static_cast<std::int16_t>(sNextRefNum + 1);
        if (sForks.find(candidate) == sForks.end()) {
            // The bytes are moved only once a free number is found, and the loop ends right there.
            sForks.emplace(candidate, std::move(fork));
            outRefNum = candidate;
            return FileStatus::kNoErr;
        }
    }
    return FileStatus::kTooManyFilesOpen;
}

OSStatus ResourceForks::Flush(std::int16_t inRefNum)
{
    const auto found = sForks.find(inRefNum);
    if (found == sForks.end())
        return FileStatus::kRefNumErr;
    OpenResourceFork& fork = found->second;
    if (!fork.changed || fork.permission == FileForks::kReadPermission)
        return FileStatus::kNoErr;
    const OSStatus status = AppleDouble::WriteResourceFork(fork.path, fork.bytes);
    // A failed write leaves the mark set, so a later Flush tries again.
    if (status == FileStatus::kNoErr)
        fork.changed = false;
    return status;
}

OSStatus ResourceForks::Close(std::int16_t inRefNum)
{
    if (sForks.find(inRefNum) == sForks.end())
        return FileStatus::kRefNumErr;
    // Flush looks the fork up by number, so it must run before the erase. The entry goes whatever
    // the status.
    const OSStatus status = Flush(inRefNum);
    sForks.erase(inRefNum);
    return status;
}

std::vector<std::uint8_t>* ResourceForks::GetBytes(std::int16_t inRefNum)
{
    const auto found = sForks.find(inRefNum);
    return found == sForks.end() ? nullptr : &found->second.bytes;
}

OSStatus ResourceForks::MarkChanged(std::int16_t inRefNum)
{
    const auto found = sForks.find(inRefNum);
    if (found == sForks.end())
        return FileStatus::kRefNumErr;
    if (found->second.permission == FileForks::kReadPermission)
        return FileStatus::kWritePermErr;
    found->second.changed = true;
    return FileStatus::kNoErr;
}

void ResourceForks::SetPath(std::int16_t inRefNum, const std::string& inPath)
{
    const auto found = sForks.find(inRefNum);
    if (found != sForks.end())
        found->second.path = inPath;
}
