/*
 * Keeps up to kLimit recent paths for each of three kinds of document, stores them in one file and
 * lists them in menus. Init empties the lists, sets the file path and loads; Insert and UpdateMenu
 * then change the lists in memory only, until Save writes them. Kinds and positions count from 1
 * for callers, while the vectors inside count from 0. mOnDisk holds the bytes last known to be in
 * the file, which lets Save skip a write that would change nothing. Parse and Serialize share one
 * file format and must change together.
 */
#include "CRecentDocList.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QAction>
#include <QMenu>

#include "AtomicReplace.h"
#include "CAppError.h"
#include "CResourceUtilities.h"
#include "FileSystem.h"
#include "StatusCodes.h"

namespace {

// Reads big-endian values from bytes it does not own. mPos never passes mSize, which keeps the
// subtraction in Remaining from wrapping, and a read that does not fit returns false without
// moving.
class Reader {
public:
    Reader(const std::uint8_t* inBytes, std::size_t inSize) : mBytes(inBytes), mSize(inSize) {}
    std::size_t Remaining() const { return mSize - mPos; }
    bool Read32(std::uint32_t& outValue)
    {
        if (Remaining() < 4)
            return false;
        outValue = (std::uint32_t{mBytes[mPos]} << 24) | (std::uint32_t{mBytes[mPos + 1]} << 16) |
                   (std::uint32_t{mBytes[mPos + 2]} << 8) | mBytes[mPos + 3];
        mPos += 4;
        return true;
    }
    bool ReadText(std::size_t inLength, std::string& outText)
    {
        if (Remaining() < inLength)
            return false;
        outText.assign(reinterpret_cast<const char*>(mBytes + mPos), inLength);
        mPos += inLength;
        return true;
    }

private:
    const std::uint8_t* mBytes;
    std::size_t mSize;
    std::size_t mPos = 0;
};

// Counterpart of Read32, highest byte first: 258 goes out as 0, 0, 1, 2.
void Put32(std::vector<std::uint8_t>& ioBytes, std::uint32_t inValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        ioBytes.push_back(static_cast<std::uint8_t>(inValue >> shift));
}

bool Exists(const std::string& inPath)
{
    std::error_code ignored;
    return !inPath.empty() && std::filesystem::exists(inPath, ignored);
}

// The texts of a list's menu items: the file's name, followed by its folder
// where another entry of the list bears the same name, so that two files
// of one name from different folders can be told apart. An "&" is shown as
// itself, not as the mark of a mnemonic.
std::vector<QString> ItemTexts(const std::vector<std::string>& inPaths)
{
    // The names are collected first because each is counted against the whole list: /a/x.wav
    // beside /b/x.wav gets its folder added, a single y.wav stays bare.
    std::vector<std::string> names;
    for (const std::string& path : inPaths)
        names.push_back(std::filesystem::path(path).filename().string());
    std::vector<QString> texts;
    for (std::size_t i = 0; i < inPaths.size(); ++i) {
        std::string text = names[i];
        if (std::count(names.begin(), names.end(), names[i]) > 1)
            text += " \u2014 " + std::filesystem::path(inPaths[i]).parent_path().string();
        texts.push_back(QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    return texts;
}

} // namespace

// inKind must be 1 to 3. The parents do not rise with the kind: 2 gives 12602 and 3 gives 12601.
std::int32_t CRecentDocList::ParentCommand(Kind inKind)
{
    static constexpr std::int32_t kParents[] = {12600, 12602, 12601};
    return kParents[inKind - 1];
}

std::int32_t CRecentDocList::FirstItemCommand(Kind inKind)
{
    // The starts lie 30 apart and UpdateMenu counts upward from them, so a list longer than 30
    // would run into the next kind's commands.
    static constexpr std::int32_t kFirst[] = {12610, 12640, 12670};
    return kFirst[inKind - 1];
}

// The layout is magic, version, then for each kind a count and that many paths, each a length
// followed by its bytes. Paths read before a failure stay in outLists, and Load uses them.
OSStatus CRecentDocList::Parse(const std::uint8_t* inBytes, std::size_t inSize, Lists& outLists)
{
    for (auto& list : outLists)
        list.clear();
    Reader reader(inBytes, inBytes == nullptr ? 0 : inSize);
    std::uint32_t magic = 0, versionBits = 0;
    if (!reader.Read32(magic) || !reader.Read32(versionBits))
        return kStatusEndOfFile;
    if (magic != kMagic)
        return kStatusAssertion;
    const float version = std::bit_cast<float>(versionBits);
    // Files up to version 2.0 hold two lists; the third then stays empty.
    const int kinds = version > 2.0f ? 3 : 2;
    for (int kind = 0; kind < kinds; ++kind) {
        std::uint32_t count = 0;
        if (!reader.Read32(count))
            return kStatusEndOfFile;
        // Counts and lengths are checked before use, so a damaged file cannot push a list or a
        // text past its limit.
        if (count > kLimit)
            return kStatusAssertion;
        for (std::uint32_t entry = 0; entry < count; ++entry) {
            std::uint32_t length = 0;
            std::string path;
            if (!reader.Read32(length))
                return kStatusEndOfFile;
            if (length > kMaxPathLength)
                return kStatusAssertion;
            if (!reader.ReadText(length, path))
                return kStatusEndOfFile;
            outLists[kind].push_back(std::move(path));
        }
    }
    return kStatusNoErr;
}

std::vector<std::uint8_t> CRecentDocList::Serialize(const Lists& inLists)
{
    std::vector<std::uint8_t> bytes;
    Put32(bytes, kMagic);
    Put32(bytes, std::bit_cast<std::uint32_t>(kFileVersion));
    for (const auto& list : inLists) {
        const std::size_t count = std::min(list.size(), kLimit);
        Put32(bytes, static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& path = list[i];
            // A path too long for Parse is written with length 0, which keeps the count right;
            // Load drops the empty path because Exists refuses it.
            const bool fits = path.size() <= kMaxPathLength;
            Put32(bytes, fits ? static_cast<std::uint32_t>(path.size()) : 0);
            if (fits)
                bytes.insert(bytes.end(), path.begin(), path.end());
        }
    }
    return bytes;
}

OSStatus CRecentDocList::Init(const std::string& inFolder)
{
    for (auto& list : mLists)
        list.clear();
    mFilePath.clear();
    mOnDisk.clear();
    std::error_code ignored;
    // Without a usable folder mFilePath stays empty: the lists still work in memory, while Load
    // and Save return kStatusNilPointer.
    if (inFolder.empty() || !std::filesystem::is_directory(inFolder, ignored))
        return kStatusNoErr;
    mFilePath = (std::filesystem::path(inFolder) / kFileName).string();
    if (Exists(mFilePath))
        Load();
    return kStatusNoErr;
}

OSStatus CRecentDocList::Load()
{
    if (mFilePath.empty())
        return kStatusNilPointer;
    // Only a regular file is read: a named pipe or a device in its place
    // would block the start or never end.
    int descriptor = -1;
    if (const OSStatus opened = FileSystem::OpenRegularFile(mFilePath, O_RDONLY, descriptor); opened != kStatusNoErr)
        return opened;
    // The file is small; anything past the largest valid file is not read.
    constexpr std::size_t kLargest = 8 + 3 * (4 + kLimit * (4 + kMaxPathLength));
    // The extra byte tells a file of exactly the largest size from a longer one, as only the
    // latter fills it.
    std::vector<std::uint8_t> bytes(kLargest + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    const bool whole = filled <= kLargest;
    bytes.resize(std::min(filled, kLargest));
    // A file longer than any valid one is rewritten by the next save.
    mOnDisk = whole ? bytes : std::vector<std::uint8_t>();
    Lists read;
    const OSStatus status = Parse(bytes.data(), bytes.size(), read);
    // Paths go behind those already listed, leaving out duplicates, missing files and anything
    // beyond kLimit. This runs after a failed Parse too, so the entries ahead of the damage are
    // kept.
    for (std::size_t kind = 0; kind < read.size(); ++kind)
        for (const std::string& path : read[kind])
            if (mLists[kind].size() < kLimit && Exists(path) &&
                std::find(mLists[kind].begin(), mLists[kind].end(), path) == mLists[kind].end())
                mLists[kind].push_back(path);
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioGeneratorManager::LoadRecentDocList FAILED.", status);
    return status;
}

OSStatus CRecentDocList::Save() const
{
    if (mFilePath.empty())
        return kStatusNilPointer;
    const std::vector<std::uint8_t> bytes = Serialize(mLists);
    // A write is skipped only when the content is known and equal and the file is still there; a
    // file deleted since is written again.
    if (!mOnDisk.empty() && bytes == mOnDisk && Exists(mFilePath))
        return kStatusNoErr;
    AtomicReplace replace(mFilePath);
    FileInfo info;
    info.fileType = TypeCode("QrM+");
    info.fileCreator = TypeCode("BINA");
    OSStatus status = replace.Begin(&info);
    if (status == kStatusNoErr) {
        std::ofstream out(replace.GetTempPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing comes before the test of the stream, since buffered bytes may fail to reach the
        // disk only then; Commit must not follow a failed write.
        out.close();
        status = out ? replace.Commit() : kStatusIOErr;
    }
    // Emptied after a failure, so that the next Save does not skip the write.
    mOnDisk = status == kStatusNoErr ? bytes : std::vector<std::uint8_t>();
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioGeneratorManager::SaveRecentDocList FAILED.", status);
    return status;
}

OSStatus CRecentDocList::Insert(const std::string& inPath, int inKind)
{
    if (inPath.empty())
        return kStatusNilPointer;
    if (!ValidKind(inKind) || !Exists(inPath))
        return kStatusBadArgument;
    auto& list = mLists[inKind - 1];
    // A known path moves to the front, so inserting C into A, B, C gives C, A, B. For a new path,
    // a full list first gives up its last entry.
    const auto found = std::find(list.begin(), list.end(), inPath);
    if (found != list.end())
        list.erase(found);
    else if (list.size() >= kLimit)
        list.resize(kLimit - 1);
    list.insert(list.begin(), inPath);
    return kStatusNoErr;
}

// Positions start at 1, as Get takes them, which leaves 0 for a path not found or a bad kind.
std::size_t CRecentDocList::Find(const std::string& inPath, int inKind) const
{
    if (!ValidKind(inKind))
        return 0;
    const auto& list = mLists[inKind - 1];
    const auto found = std::find(list.begin(), list.end(), inPath);
    return found == list.end() ? 0 : static_cast<std::size_t>(found - list.begin()) + 1;
}

std::string CRecentDocList::Get(int inKind, std::size_t inPosition) const
{
    if (!ValidKind(inKind) || inPosition == 0 || inPosition > mLists[inKind - 1].size())
        return {};
    return mLists[inKind - 1][inPosition - 1];
}

const std::vector<std::string>& CRecentDocList::GetList(int inKind) const
{
    static const std::vector<std::string> kEmpty;
    return ValidKind(inKind) ? mLists[inKind - 1] : kEmpty;
}

void CRecentDocList::UpdateMenu(int inKind, QMenu* ioMenu)
{
    if (!ValidKind(inKind))
        return;
    auto& list = mLists[inKind - 1];
    // Entries whose file is gone leave the list itself, even without a menu, so later positions
    // can shift.
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::string& p) { return !Exists(p); }), list.end());
    if (ioMenu == nullptr)
        return;
    ioMenu->clear();
    // The whole path of every entry is its tool tip.
    ioMenu->setToolTipsVisible(true);
    std::int32_t command = FirstItemCommand(static_cast<Kind>(inKind));
    const std::vector<QString> texts = ItemTexts(list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        QAction* item = ioMenu->addAction(texts[i]);
        item->setToolTip(QString::fromStdString(list[i]));
        // Commands follow the list order: 12642 is the third project, position 3 for Get, as long
        // as the list has not changed since the menu was built.
        item->setProperty("command", command++);
    }
    if (list.empty()) {
        QAction* none =
            ioMenu->addAction(QString::fromStdString(CResourceUtilities::GetStringByID("Localizable", "None").GetUTF8()));
        // Command 0 lies outside the item ranges, and the disabled entry cannot be chosen.
        none->setProperty("command", 0);
        none->setEnabled(false);
    }
}
