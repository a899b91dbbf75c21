#pragma once
// CRecentDocList: the three lists of recently used files (audio files,
// projects, PlayLists; newest first, ten each), their submenus and the file
// "Velmora RecentFiles" in the program's support folder that keeps them from
// one run to the next:
//   'RfID', float version (3.0 written), then per list a 32-bit count and
//   that many path records (32-bit length 0..255, the UTF-8 path); the
//   PlayList list only when the version is above 2.0. Big-endian.
// Reading checks every count and length against the bytes that remain; a
// damaged file keeps what was read before the damage. Saving replaces the
// whole file atomically.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "MacTypes.h"

class QMenu;

class CRecentDocList {
public:
    enum Kind : int { kAudioFiles = 1, kProjects = 2, kPlayLists = 3 };
    static constexpr std::size_t kLimit = 10;
    // The item commands each kind reserves (from FirstItemCommand).
    static constexpr std::int32_t kMenuCommands = 30;
    static constexpr const char* kFileName = "Velmora RecentFiles";
    static constexpr OSType kMagic = TypeCode("RfID");
    static constexpr float kFileVersion = 3.0f;
    static constexpr std::uint32_t kMaxPathLength = 255;

    using Lists = std::array<std::vector<std::string>, 3>;

    // The parent item's command and the first item command of a kind.
    static std::int32_t ParentCommand(Kind inKind);
    static std::int32_t FirstItemCommand(Kind inKind);

    // Parses a file's bytes into the lists (every record kept, existing or
    // not). Answers 0, or 'asrt' for a wrong magic or a count above 10, or
    // the end-of-file status when a count or record runs past the end;
    // outLists then holds what was read before.
    static OSStatus Parse(const std::uint8_t* inBytes, std::size_t inSize, Lists& outLists);
    // The bytes of a file holding the lists (paths longer than 255 bytes are
    // written with length 0).
    static std::vector<std::uint8_t> Serialize(const Lists& inLists);

    // Empties the lists and reads the file from the support folder (or the
    // folder given); a missing file is created when saved.
    OSStatus Init(const std::string& inFolder);
    OSStatus Load();
    // Writes the file unless it holds these lists byte for byte already.
    OSStatus Save() const;

    // Moves the file to the front of its list (dropping the oldest when
    // full); 'nilP' for an empty path, 2397 for a file not on disk or a
    // kind out of range.
    OSStatus Insert(const std::string& inPath, int inKind);
    // 1-based position of the file in its list, 0 when absent.
    std::size_t Find(const std::string& inPath, int inKind) const;
    // The entry at a 1-based position, empty when there is none.
    std::string Get(int inKind, std::size_t inPosition) const;
    const std::vector<std::string>& GetList(int inKind) const;

    // Refills a submenu from its list: files that no longer exist leave the
    // list; an empty list shows one disabled "None" item.
    void UpdateMenu(int inKind, QMenu* ioMenu);

    const std::string& GetFilePath() const { return mFilePath; }

private:
    static bool ValidKind(int inKind) { return inKind >= kAudioFiles && inKind <= kPlayLists; }

    Lists mLists;
    std::string mFilePath; // empty: nothing is kept between runs
    // The file's bytes as last read or written; empty when unknown.
    mutable std::vector<std::uint8_t> mOnDisk;
};
