#pragma once
// CTempFileNames: the names of the program's temporary files (edit files,
// undo data, files being written). Each run of the program draws a random
// tag and holds a lock file named after it ("<tag>.lock", in the folder
// "Running Programs" beside the temporary folder) for as long as it runs; its temporary files are named
// "<tag>-<number>", so a name never repeats, neither within a run nor
// between runs, and none has to be searched for. At start-up the program
// removes the temporary files whose run no longer holds its lock (a run
// that was killed leaves them behind), and what such a run noted in its
// record ("<tag>.saves" beside its lock): the save temporaries beside the
// user's files, the quick saves it left half done (rolled back from their
// journals), and the empty files it made that are still as it made them.
// Used by CXFileUtilities and the application's start-up.

#include <cstddef>
#include <string>

class CTempFileNames {
public:
    CTempFileNames() = delete;

    static constexpr std::size_t kTagLength = 16; // hexadecimal digits
    static constexpr const char* kLockExtension = ".lock";
    static constexpr const char* kLockFolderName = "Running Programs";
    static constexpr const char* kSaveRecordExtension = ".saves";

    // A new name (without folder) for a temporary file of this run.
    static std::string NewName();
    // This run's tag; a process made by fork gets a tag of its own.
    static std::string GetRunTag();
    // Removes from the folder the temporary files (with their AppleDouble
    // companions) of runs that ended, what their records note (see above),
    // and those runs' lock files and records. With inEarlierNames,
    // files named as earlier versions named their temporary files (decimal
    // digits only) go too when no other run is alive: only for the
    // program's own temporary folder. Every other file stays. The count of
    // files removed.
    static std::size_t RemoveLeftovers(const std::string& inFolder, bool inEarlierNames);
    // The run ends as it should (its files removed, its saves done): its
    // record and lock file go, so the next start has nothing of it to sweep.
    // Names drawn after it are still this run's, without a lock.
    static void EndRun();
    // True while the run of this tag holds its lock (this run included).
    static bool IsRunAlive(const std::string& inTag);
    // The folder of the runs' lock files; empty when it cannot be made.
    static std::string GetLockFolder();
};
