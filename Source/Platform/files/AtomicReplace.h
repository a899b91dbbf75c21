#pragma once
// AtomicReplace: replaces a whole file so that a crash at any moment leaves
// either the old file or the new one on disk, complete. The new contents are
// written into a temporary file in the target's own folder (so the rename
// cannot cross file systems), flushed to the disk with fsync, then renamed
// over the target; the folder is flushed last so that the rename itself is
// durable. An AppleDouble companion goes with the data: the temporary's
// companion, if it has one, replaces the target's; otherwise the target's
// companion, which described the old content, is removed. Used by the
// preferences file, the project manager, the physical file's save-as and the
// import and export of foreign formats, whose files are rewritten as a whole.
//
// Use: Begin, write the temporary through GetTempPath, Commit. An object that
// is destroyed without a successful Commit deletes its temporary. The
// temporary is a SaveTemporary: locked while in use, and the leftovers of
// killed saves of the same target are removed when the next one begins.
// A target that is a symbolic link to a regular file is written through:
// the link stays and the file it names is replaced (in that file's folder).

#include <string>

#include "MacTypes.h"
#include "SaveTemporary.h"

class AtomicReplace {
public:
    explicit AtomicReplace(std::string inTargetPath);
    AtomicReplace(const AtomicReplace&) = delete;
    AtomicReplace& operator=(const AtomicReplace&) = delete;
    ~AtomicReplace();

    // Creates the empty temporary beside the target. When the target exists
    // the temporary takes its mode; otherwise the target's folder must exist
    // (-120). A Finder info gives the new file its type and creator from the
    // start (see SaveTemporary). Answers 0 or the file layer's status.
    OSStatus Begin(const FileInfo* inInfo = nullptr);

    // Flushes the temporary, renames it over the target (a new target is
    // simply created), lets the companion follow and flushes the folder. On failure the target is left as
    // it was and the temporary is deleted. Answers 0 or the status.
    OSStatus Commit();

    // Deletes the temporary and its companion; the target is left as it was.
    void Abandon();

    const std::string& GetTargetPath() const { return mTargetPath; }
    // The temporary to write; empty before Begin and after Commit or Abandon.
    const std::string& GetTempPath() const { return mTemp.GetPath(); }

    // Writes a file's data to the disk (fsync); answers 0 or the status.
    static OSStatus SyncFile(const std::string& inPath);

private:
    std::string mTargetPath;
    // The file Commit renames over: the target, or the regular file a link
    // named as the target leads to.
    std::string mWrittenPath;
    SaveTemporary mTemp;
};
