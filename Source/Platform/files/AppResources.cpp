/*
 * Finds the program's resource folder and serves texts from two kinds of file in it, each read at
 * its first request and then answered from memory. A lookup locks the one shared cache, searches
 * its map, and on a miss resolves the folder, reads the file and parses it before storing the
 * result. The folder comes from the override, then the environment, then a search on disk. An
 * unreadable file gives an empty table or list, so callers see a missing text rather than an
 * error.
 */
#include "AppResources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The mutex guards every other field. Tables are keyed by table name and then by string key, lists
// by their ID.
struct ResourceCache {
    std::mutex mutex;
    std::string overrideFolder;
    // The folder found beside the program or where it is installed: the
    // program does not move while it runs, and every picture, window and
    // string asks for the folder (each search reads links and looks at
    // several folders).
    std::string foundFolder;
    std::map<std::string, std::map<std::string, std::string>> tables;
    std::map<std::int16_t, std::vector<std::string>> lists;
};

ResourceCache& Cache()
{
    static ResourceCache cache;
    return cache;
}

bool IsFolder(const fs::path& inPath)
{
    std::error_code error;
    // The error_code overload makes a missing or unreadable path answer false instead of throwing.
    return fs::is_directory(inPath, error);
}

// The folder beside the program (run from its build) or where it is
// installed; empty when there is none.
std::string SearchBesideProgram()
{
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path folder = executable.parent_path();
        // For /opt/v/bin/app this tries /opt/v/bin/../Resources first, which is returned as
        // /opt/v/Resources, and then /opt/v/bin/Resources.
        for (const fs::path& candidate : {folder / ".." / "Resources", folder / "Resources"}) {
            if (IsFolder(candidate))
                return fs::weakly_canonical(candidate, error).string();
        }
    }
    for (const char* installed : {"/usr/local/share/velmora/Resources", "/usr/share/velmora/Resources"}) {
        if (IsFolder(installed))
            return installed;
    }
    return {};
}

std::string SearchResourcesFolder(ResourceCache& ioCache)
{
    // The environment is read at each call and wins over a folder already found. Its value is
    // returned without checking that the folder exists.
    if (const char* fromEnvironment = std::getenv("VELMORA_RESOURCES"); fromEnvironment != nullptr && *fromEnvironment)
        return fromEnvironment;
    // Only a successful search is remembered; while nothing is found the field stays empty and the
    // next call searches again.
    if (ioCache.foundFolder.empty())
        ioCache.foundFolder = SearchBesideProgram();
    return ioCache.foundFolder;
}

// The caller must hold the cache mutex, because the search may write foundFolder. Code already
// under the lock calls this and not GetResourcesFolder, which would lock the same non-recursive
// mutex again.
std::string ResourcesFolderLocked(ResourceCache& ioCache)
{
    return ioCache.overrideFolder.empty() ? SearchResourcesFolder(ioCache) : ioCache.overrideFolder;
}

std::string ReadFile(const fs::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    if (!file)
        return {};
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Reader of the strings-table format. A malformed entry ends the reading; the
// entries before it stay.
class StringsParser {
public:
    // Only a reference to the text is kept, so the text must outlive the parser. A temporary is
    // fine when Parse is called in the same full expression.
    explicit StringsParser(const std::string& inText) : mText(inText) {}

    std::map<std::string, std::string> Parse()
    {
        std::map<std::string, std::string> entries;
        std::string key;
        std::string value;
        // The chain stops at its first failing step, so an entry is stored only once its semicolon
        // is read: "A" = "1"; "B" = "2" without a final semicolon yields just A. A repeated key
        // keeps its last value.
        while (SkipBlanksAndComments() && ReadQuoted(key) && Expect('=') && ReadQuoted(value) && Expect(';'))
            entries[key] = value;
        return entries;
    }

private:
    // False at the end of the text.
    bool SkipBlanksAndComments()
    {
        while (mPos < mText.size()) {
            const char c = mText[mPos];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++mPos;
            } else if (mText.compare(mPos, 2, "//") == 0) {
                const std::size_t end = mText.find('\n', mPos);
                // An unclosed comment moves the position to the end of the text, which ends the
                // parse normally.
                mPos = end == std::string::npos ? mText.size() : end + 1;
            } else if (mText.compare(mPos, 2, "/*") == 0) {
                const std::size_t end = mText.find("*/", mPos + 2);
                mPos = end == std::string::npos ? mText.size() : end + 2;
            } else {
                return true;
            }
        }
        return false;
    }

    bool Expect(char inChar)
    {
        // The skip must run first: when it answers true, mPos is inside the text and can be
        // indexed.
        if (!SkipBlanksAndComments() || mText[mPos] != inChar)
            return false;
        ++mPos;
        return true;
    }

    bool ReadQuoted(std::string& outText)
    {
        if (!SkipBlanksAndComments() || mText[mPos] != '"')
            return false;
        outText.clear();
        for (++mPos; mPos < mText.size(); ++mPos) {
            char c = mText[mPos];
            if (c == '"') {
                ++mPos;
                return true;
            }
            // The character after a backslash is taken here, before the quote test can see it, so
            // \" does not end the text. Characters other than n and t stand for themselves: \q
            // gives q.
            if (c == '\\' && mPos + 1 < mText.size()) {
                c = mText[++mPos];
                if (c == 'n')
                    c = '\n';
                else if (c == 't')
                    c = '\t';
            }
            outText += c;
        }
        return false;
    }

    const std::string& mText;
    std::size_t mPos = 0;
};

std::vector<std::string> ParseStringList(const std::string& inText)
{
    std::vector<std::string> entries;
    std::istringstream lines(inText);
    std::string line;
    // Blank lines still become entries, which keeps the numbering of later lines. A newline at the
    // end of the file adds no entry.
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string entry;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // A pair is consumed together, so \\n gives a backslash and the letter n, not a line
            // break. Any other backslash stays as written.
            if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == '\\')) {
                entry += line[i + 1] == 'n' ? '\n' : '\\';
                ++i;
            } else {
                entry += line[i];
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A table name names a file in the Strings folder and nothing else.
bool IsSafeTableName(const std::string& inName)
{
    // A slash would lead out of the Strings folder, and a leading one would replace the whole path
    // when the parts are joined.
    return !inName.empty() && inName != "." && inName != ".." && inName.find('/') == std::string::npos &&
           inName.find('\0') == std::string::npos;
}

} // namespace

std::string AppResources::GetResourcesFolder()
{
    ResourceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    return ResourcesFolderLocked(cache);
}

void AppResources::SetResourcesFolder(const std::string& inFolder)
{
    ResourceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.overrideFolder = inFolder;
    // Tables and lists came from the previous folder; dropping them makes the next lookup read
    // from the new one.
    cache.tables.clear();
    cache.lists.clear();
}

std::optional<std::string> AppResources::FindLocalizedString(const std::string& inTable, const std::string& inKey)
{
    if (!IsSafeTableName(inTable))
        return std::nullopt;
    ResourceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    auto table = cache.tables.find(inTable);
    if (table == cache.tables.end()) {
        const std::string folder = ResourcesFolderLocked(cache);
        std::map<std::string, std::string> entries;
        if (!folder.empty())
            entries = StringsParser(ReadFile(fs::path(folder) / "Strings" / (inTable + ".strings"))).Parse();
        // An empty result is stored too, so a missing file is not read again until
        // SetResourcesFolder clears the cache.
        table = cache.tables.emplace(inTable, std::move(entries)).first;
    }
    const auto entry = table->second.find(inKey);
    if (entry == table->second.end())
        return std::nullopt;
    return entry->second;
}

std::string AppResources::CopyLocalizedString(const std::string& inTable, const std::string& inKey)
{
    // An entry whose value is empty counts as found and gives an empty text, not the key.
    return FindLocalizedString(inTable, inKey).value_or(inKey);
}

std::string AppResources::GetIndString(std::int16_t inListID, std::int16_t inIndex)
{
    // Refusing zero and negatives here keeps the cast and the index - 1 below from wrapping to a
    // huge position.
    if (inIndex < 1)
        return {};
    ResourceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    auto list = cache.lists.find(inListID);
    if (list == cache.lists.end()) {
        const std::string folder = ResourcesFolderLocked(cache);
        std::vector<std::string> entries;
        if (!folder.empty())
            entries = ParseStringList(ReadFile(fs::path(folder) / "StringLists" / (std::to_string(inListID) + ".txt")));
        list = cache.lists.emplace(inListID, std::move(entries)).first;
    }
    const auto index = static_cast<std::size_t>(inIndex);
    // With three entries, index 3 returns element 2 and index 4 returns an empty text.
    return index <= list->second.size() ? list->second[index - 1] : std::string();
}
