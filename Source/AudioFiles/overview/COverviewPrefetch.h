#pragma once
// COverviewPrefetch: the overviews of the files named at start, read while
// the program starts. The program starts its windows on one core; a file
// named at start is meanwhile read and reduced here, on other cores, so
// that the editor's overview is ready when the editor opens it: the whole
// file's rebuild takes the scan instead of reading the samples. Until an
// open waits for a scan, one reader helps this thread, and one more for
// each core the start-up gives back (CoreFreed), leaving the other cores to
// the start-up; then the reading takes one a core.
//
// A scan is taken only for the file as it was read: the same file (device
// and inode), size and modification time when it is taken as when the
// reading began and ended. A scan still being made when it is asked for is
// waited for a moment (a warm file's is nearly done by then), then stopped,
// and the rebuild reads the file itself with its progress: a cold disk never
// keeps the program waiting here without it. Nothing is written anywhere:
// the files are opened for reading only.

#include <string>
#include <vector>

#include "CAudioFileOverviewHD.h"

class COverviewPrefetch
{
public:
    // Starts reading the files, one after the other, on a thread of its
    // own; the scans made before are dropped.
    static void Start(std::vector<std::string> inPaths);
    // The scan of the file at inPath, once; null when none was finished for
    // the file as it is now (one still being made after a short wait is
    // stopped first).
    static CAudioFileOverviewHD::ScanPtr Take(const std::string& inPath);
    // Stops the reading and drops the scans not taken.
    static void Stop();
    // Another core is free of the start-up's work: one more reader helps.
    static void CoreFreed();
    // Waits until every file has been read (tests).
    static void Wait();
};
