#pragma once
// SaveTemporary: the temporary file a save writes beside its target before
// renaming or exchanging it over the target. Its name,
// ".velmora-save-<key>-<random>", carries a key made from the target's name,
// so the temporaries of one file can be found again; while the object holds
// it, an exclusive lock (flock) on the temporary tells every process that a
// save is still writing it. A temporary of the file that no one holds is the
// leftover of a save that was killed: RemoveStale deletes those (with their
// companions) and never one that is held. Saves and opens of the file call it.
//
// A Finder info given at creation is the new file's type and creator: it goes
// into a companion when the file's own bytes cannot tell the type (AIFF,
// AIFC and WAVE announce theirs in their header), so a Sound Designer II or
// raw file is known for what it is while it is written and after its rename.
//
// A save killed under a name that never came to exist (Save As) leaves a
// temporary that no later open or save of the name finds: each target is
// therefore noted in the running program's record of targets, and the next
// start of the program sweeps the targets of the runs that ended
// (RemoveRecorded): their stale temporaries go, and the journal a quick save
// killed part-way left beside one is rolled back. The same record notes the
// files a run makes before anything of the user's is in them (an empty
// recording): the sweep deletes such a file only while it is still exactly
// the file as made (same inode, length and modification time); one written
// to, replaced or renamed since stays.
//
// Used by AtomicReplace and by the full-rewrite save of audio files; the
// record also by FileJournal and the recorder. Main thread.

#include <string>

#include "FSRef.h"
#include "MacTypes.h"

class SaveTemporary {
public:
    SaveTemporary() = default;
    SaveTemporary(const SaveTemporary&) = delete;
    SaveTemporary& operator=(const SaveTemporary&) = delete;
    // Deletes a temporary still held.
    ~SaveTemporary();

    // Removes the target's stale temporaries, then makes a new empty one in
    // the target's folder (which must exist: -120) and locks it. It takes the
    // target's mode when the target exists. Answers 0 or the file layer's
    // status.
    OSStatus Create(const std::string& inTargetPath, const FileInfo* inInfo);
    // The temporary's path; empty when none is held.
    const std::string& GetPath() const { return mPath; }
    // Lets the temporary go without deleting it (its name was renamed away).
    void Release();
    // Deletes the temporary and its companion and lets it go.
    void Delete();

    // Deletes the temporaries of the file at inTargetPath that no save holds.
    static void RemoveStale(const std::string& inTargetPath);
    // The name prefix of the file's temporaries (for tests and sweeps).
    static std::string NamePrefix(const std::string& inTargetPath);
    // Sixteen hex digits made from the file's name, for the names of the
    // files a save keeps beside it (temporaries, journal).
    static std::string NameKey(const std::string& inTargetPath);

    // The file that notes the target of every temporary this process makes
    // from now on (each path once, ended by a zero byte); empty: none.
    static void SetTargetRecord(const std::string& inRecordPath);
    // Notes in the record a file that this process changes in place under a
    // journal, so the journal of a change cut short is rolled back.
    static void NoteTarget(const std::string& inTargetPath);
    // Notes in the record the file this process has just made at inPath
    // (a whole path) and still holds nothing of the user's.
    static void NoteMadeFile(const std::string& inPath);
    // For every target a record notes, removes its stale temporaries and
    // rolls back its journal left behind; deletes the made files it notes
    // that are unchanged since made; then removes the record itself.
    static void RemoveRecorded(const std::string& inRecordPath);

private:
    std::string mPath;
    int mLock = -1;
};
