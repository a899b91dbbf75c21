#include "CTempFileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

#include "FileSystem.h"
#include "SaveTemporary.h"
#include "UserFolders.h"

namespace {

constexpr const char* kCompanionPrefix = "._";

// This run's tag and the lock file that says it is alive.
struct RunState {
    std::mutex mutex;
    pid_t pid = 0;
    std::string tag;
    int lock = -1;
    bool ended = false; // the run has ended as it should: nothing to sweep
    std::atomic<std::uint64_t> counter{0};
};

RunState& State()
{
    static RunState state;
    return state;
}

std::string LockFolder()
{
    std::string temporary;
    if (UserFolders::FindFolder(UserFolders::kTemporaryFolderType, true, temporary) != 0)
        return {};
    const std::string folder = FileSystem::Join(FileSystem::GetParent(temporary), CTempFileNames::kLockFolderName);
    if (!FileSystem::IsFolder(folder) && FileSystem::CreateFolders(folder) != 0)
        return {};
    return folder;
}

std::string LockPath(const std::string& inFolder, const std::string& inTag)
{
    return FileSystem::Join(inFolder, inTag + CTempFileNames::kLockExtension);
}

std::string RandomTag()
{
    std::random_device device;
    const std::uint64_t value = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string tag(CTempFileNames::kTagLength, '0');
    for (std::size_t i = 0; i < tag.size(); ++i)
        tag[i] = kDigits[(value >> (4 * (tag.size() - 1 - i))) & 0xF];
    return tag;
}

// Makes this process's tag and takes its lock (once per process; a forked
// child starts its own). A lock that cannot be taken leaves the tag usable.
void EnsureRun(RunState& ioState)
{
    const pid_t pid = ::getpid();
    if (ioState.pid == pid && !ioState.tag.empty())
        return;
    if (ioState.lock >= 0)
        ::close(ioState.lock); // the parent's lock stays with the parent
    ioState.lock = -1;
    ioState.pid = pid;
    ioState.tag = RandomTag();
    ioState.ended = false;
    ioState.counter.store(0, std::memory_order_relaxed);
    // The record is kept only by a run that holds its lock: the sweep of
    // another start takes a record without a held lock for an ended run's.
    SaveTemporary::SetTargetRecord(std::string());
    const std::string folder = LockFolder();
    if (folder.empty())
        return;
    const int descriptor =
        ::open(LockPath(folder, ioState.tag).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return;
    }
    ioState.lock = descriptor;
    SaveTemporary::SetTargetRecord(FileSystem::Join(folder, ioState.tag + CTempFileNames::kSaveRecordExtension));
}

// Every name in the folder, AppleDouble companions included (a companion
// may outlive its file when a run is killed between the two).
bool ListEveryName(const std::string& inFolder, std::vector<std::string>& outNames)
{
    outNames.clear();
    DIR* folder = ::opendir(inFolder.c_str());
    if (folder == nullptr)
        return false;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            outNames.push_back(name);
    }
    ::closedir(folder);
    return true;
}

bool IsHex(const std::string& inText)
{
    return std::all_of(inText.begin(), inText.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsDecimal(const std::string& inText)
{
    return !inText.empty() && std::all_of(inText.begin(), inText.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The tag of a temporary file's or lock file's name; empty for other names.
std::string TagOfName(const std::string& inName)
{
    const std::size_t length = CTempFileNames::kTagLength;
    if (inName.size() <= length + 1)
        return {};
    const std::string tag = inName.substr(0, length);
    const std::string rest = inName.substr(length);
    if (!IsHex(tag))
        return {};
    if (rest == CTempFileNames::kLockExtension || (rest[0] == '-' && IsDecimal(rest.substr(1))))
        return tag;
    return {};
}

// The tag of a run's record of save targets; empty for other names.
std::string TagOfRecord(const std::string& inName)
{
    const std::string extension = CTempFileNames::kSaveRecordExtension;
    const std::size_t length = CTempFileNames::kTagLength;
    if (inName.size() != length + extension.size() || inName.compare(length, std::string::npos, extension) != 0)
        return {};
    const std::string tag = inName.substr(0, length);
    return IsHex(tag) ? tag : std::string();
}

// Whether any run other than this one holds its lock in the lock folder.
bool AnotherRunIsAlive(const std::string& inLockFolder, const std::string& inOwnTag)
{
    std::vector<std::string> names;
    if (!ListEveryName(inLockFolder, names))
        return true; // unknown: keep what might be another run's
    for (const std::string& name : names) {
        const std::string tag = TagOfName(name);
        if (!tag.empty() && tag != inOwnTag && name == tag + CTempFileNames::kLockExtension &&
            CTempFileNames::IsRunAlive(tag))
            return true;
    }
    return false;
}

} // namespace

std::string CTempFileNames::GetRunTag()
{
    RunState& state = State();
    std::lock_guard lock(state.mutex);
    EnsureRun(state);
    return state.tag;
}

std::string CTempFileNames::NewName()
{
    RunState& state = State();
    std::lock_guard lock(state.mutex);
    EnsureRun(state);
    const std::uint64_t number = state.counter.fetch_add(1, std::memory_order_relaxed) + 1;
    return state.tag + "-" + std::to_string(number);
}

bool CTempFileNames::IsRunAlive(const std::string& inTag)
{
    if (inTag == GetRunTag())
        return true;
    const std::string folder = LockFolder();
    if (folder.empty())
        return true; // unknown: keep its files
    const int descriptor = ::open(LockPath(folder, inTag).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0;
    ::close(descriptor);
    return held;
}

std::size_t CTempFileNames::RemoveLeftovers(const std::string& inFolder, bool inEarlierNames)
{
    // This run's lock and record of save targets exist before its first save.
    const std::string ownTag = GetRunTag();
    std::vector<std::string> names;
    if (inFolder.empty() || !ListEveryName(inFolder, names))
        return 0;
    const std::string lockFolder = LockFolder();
    const bool alone = inEarlierNames && !lockFolder.empty() && !AnotherRunIsAlive(lockFolder, ownTag);
    std::size_t removed = 0;
    // The lock files of ended runs go last, once their files are gone.
    std::vector<std::string> lockNames;
    if (!lockFolder.empty() && lockFolder != inFolder && ListEveryName(lockFolder, lockNames))
        for (const std::string& name : lockNames)
            names.push_back(name);
    const std::size_t ownNames = names.size() - lockNames.size();
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string& name = names[index];
        const std::string& folder = index < ownNames ? inFolder : lockFolder;
        const bool companion = name.rfind(kCompanionPrefix, 0) == 0;
        const std::string plain = companion ? name.substr(2) : name;
        const std::string tag = TagOfName(plain);
        if (index >= ownNames && tag.empty()) {
            // There only lock files and records are looked at.
            if (const std::string recorded = TagOfRecord(name);
                !recorded.empty() && recorded != ownTag && !IsRunAlive(recorded)) {
                SaveTemporary::RemoveRecorded(FileSystem::Join(folder, name));
                ++removed;
            }
            continue;
        }
        const bool leftover = !tag.empty() ? tag != ownTag && !IsRunAlive(tag) : alone && IsDecimal(plain);
        const std::string path = FileSystem::Join(folder, name);
        if (leftover && !FileSystem::IsFolder(path) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

void CTempFileNames::EndRun()
{
    RunState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.pid != ::getpid() || state.tag.empty() || state.ended)
        return;
    state.ended = true;
    SaveTemporary::SetTargetRecord(std::string());
    if (state.lock < 0)
        return;
    // The record first: a lock file without its record is swept as an
    // empty run's.
    if (const std::string folder = LockFolder(); !folder.empty()) {
        ::unlink(FileSystem::Join(folder, state.tag + kSaveRecordExtension).c_str());
        ::unlink(LockPath(folder, state.tag).c_str());
    }
    ::close(state.lock);
    state.lock = -1;
}

std::string CTempFileNames::GetLockFolder()
{
    return LockFolder();
}
