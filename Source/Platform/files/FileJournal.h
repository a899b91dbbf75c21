#pragma once
// FileJournal: a rollback journal that makes changes written in place into a
// file all-or-nothing, at a cost that depends only on the bytes changed (not
// on the file's length). Before any byte of the file is overwritten or cut
// away, the bytes as they were go into the journal ".velmora-journal-<key>"
// beside the file, which is flushed to the disk first; the journal starts
// with the file's old length. A change that fails is rolled back from the
// journal; a successful one flushes the file and removes the journal. A
// journal found beside a file when it is opened belongs to a change that was
// cut short (the process died, the machine stopped): Recover puts the old
// bytes back and the old length, so the file reads as it was before the
// change. A journal whose writer is alive (it holds a lock on it) is left
// alone.
//
// Records are checked by a checksum; a record cut short by a crash was never
// followed by its write (each record is on the disk before the file is
// touched) and is ignored. Rolling back twice is harmless.
//
// FileForks journals the writes and cuts of a fork between BeginJournal and
// CommitJournal or RollBackJournal (the quick save of audio files).

#include <cstdint>
#include <string>

#include "MacTypes.h"

class FileJournal {
public:
    FileJournal() = default;
    FileJournal(const FileJournal&) = delete;
    FileJournal& operator=(const FileJournal&) = delete;
    // Rolls back a change neither committed nor rolled back.
    ~FileJournal();

    // The journal's path for the file at inPath.
    static std::string JournalPath(const std::string& inPath);

    // Starts a change of the file open on inDescriptor (which the journal
    // neither owns nor closes): the journal is made, holding the file's
    // length, and flushed with its folder. A journal already beside the file
    // is rolled back first. Answers 0 or the file layer's status (a full
    // disk here leaves the file untouched).
    OSStatus Begin(const std::string& inPath, int inDescriptor);
    bool IsActive() const { return mJournal >= 0; }
    // Saves the file's bytes in [inPosition, inPosition + inCount) that lie
    // within its old length, before they are overwritten.
    OSStatus SaveRange(std::int64_t inPosition, std::int64_t inCount);
    // Saves the bytes behind inLength, before the file is cut there.
    OSStatus SaveCut(std::int64_t inLength);
    // Flushes the file and removes the journal.
    OSStatus Commit();
    // Puts the saved bytes and the old length back, flushes the file and
    // removes the journal.
    OSStatus RollBack();

    // Rolls back the journal left beside the file at inPath, if there is
    // one and no live change holds it. Answers 0 when the file may be read.
    static OSStatus Recover(const std::string& inPath);

private:
    void Finish();

    std::string mPath;
    std::string mJournalPath;
    int mFile = -1;
    int mJournal = -1;
    std::int64_t mOldLength = 0;
    std::int64_t mJournalEnd = 0;
};
