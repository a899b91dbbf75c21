#pragma once
// The data forks of open files: the File Manager's fork calls on POSIX
// descriptors. An open fork has a signed 16-bit reference number, the
// permission it was opened with and a mark (the position of the next
// transfer); transfers use pread/pwrite, so a fork may be read from the I/O
// thread while the main thread keeps its own mark. Used by CFile and by the
// audio file access layer.

#include <cstdint>
#include <string>

#include "MacTypes.h"

class FileForks {
public:
    // Permissions (as the File Manager numbers them).
    static constexpr std::int16_t kReadPermission = 1;
    static constexpr std::int16_t kWritePermission = 2;
    static constexpr std::int16_t kReadWritePermission = 3;

    // Positioning modes: 0 at the mark, 1 from the start, 2 from the end
    // (offset added to the length: negative moves back), 3 from the mark.
    // The cache hints (bits 4 and 5, e.g. 17) are accepted and ignored.
    static constexpr std::uint16_t kAtMark = 0;
    static constexpr std::uint16_t kFromStart = 1;
    static constexpr std::uint16_t kFromLEOF = 2;
    static constexpr std::uint16_t kFromMark = 3;

    // Opens the file's data fork. Anything but a regular file (a folder, a
    // named pipe, a device) answers -1302 at once, a missing file -43. A
    // journal left beside the file by a change cut short is rolled back
    // first (see FileJournal).
    static OSStatus Open(const std::string& inPath, std::int16_t inPermission, std::int16_t& outRefNum);
    // Closes the fork (without flushing to the disk; see Flush). Unknown: -51.
    static OSStatus Close(std::int16_t inRefNum);

    // Reads inCount bytes at the position; outActual receives the count read
    // and the mark moves after them. Fewer bytes than asked answers -39.
    static OSStatus Read(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset, void* outBuffer,
                         std::int64_t inCount, std::int64_t* outActual);
    // Writes inCount bytes at the position (extending the file as needed);
    // outActual receives the count written and the mark moves after them. A
    // fork opened for reading only answers -61.
    static OSStatus Write(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset, const void* inBuffer,
                          std::int64_t inCount, std::int64_t* outActual);
    // Read and Write at a position from the start that leave the mark where
    // it is: for transfers that carry their own position (the parameter
    // blocks the I/O thread runs, a stream's read at a position) while
    // another thread positions the mark for its own stream transfer (a
    // header written at the mark must not land where a read just ended).
    static OSStatus ReadAt(std::int16_t inRefNum, std::int64_t inPosition, void* outBuffer, std::int64_t inCount,
                           std::int64_t* outActual);
    static OSStatus WriteAt(std::int16_t inRefNum, std::int64_t inPosition, const void* inBuffer, std::int64_t inCount,
                            std::int64_t* outActual);

    static OSStatus GetPosition(std::int16_t inRefNum, std::int64_t& outPosition);
    // A position before the start answers -40 and leaves the mark; one beyond
    // the end puts the mark at the end and answers -39.
    static OSStatus SetPosition(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset);
    static OSStatus GetSize(std::int16_t inRefNum, std::int64_t& outSize);
    // Sets the fork's length (mode as for SetPosition); the mark moves to the
    // new end when it lay beyond it.
    static OSStatus SetSize(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset);
    // Writes the fork's data to the disk (fsync).
    static OSStatus Flush(std::int16_t inRefNum);
    // Whether another program has changed the file since it was opened or
    // since this program last changed it through any of its forks on it (its
    // length or its modification time differ). Nothing stops another
    // program from writing a file this one holds open; this tells it
    // afterwards. The program's own state of the file is taken where its
    // changes end (a journal ended, a flush, a new length); writes since
    // then count as the program's own. False for an unknown fork.
    static bool ChangedElsewhere(std::int16_t inRefNum);
    // Whether the fork's name now holds a file other than the one opened
    // (another program wrote a new file and renamed it over this one; the
    // fork still reads the old one). False when the name holds the opened
    // file or nothing, and for an unknown fork.
    static bool NameHoldsAnotherFile(std::int16_t inRefNum);

    // A change made in place that must be all or nothing (see FileJournal):
    // from BeginJournal on, each write and cut of the fork first saves the
    // bytes it replaces in a journal beside the file. EndJournal with commit
    // flushes the fork and removes the journal; without, it puts the old
    // bytes and length back. A fork for reading only answers -61, a second
    // BeginJournal -47, an EndJournal without a journal -38.
    static OSStatus BeginJournal(std::int16_t inRefNum);
    static OSStatus EndJournal(std::int16_t inRefNum, bool inCommit);

    // The open fork's descriptor, path and permission (-1, empty, 0 when unknown).
    static int GetDescriptor(std::int16_t inRefNum);
    static std::string GetPath(std::int16_t inRefNum);
    static std::int16_t GetPermission(std::int16_t inRefNum);
    // Follows a rename of the open file, so later questions give the new path.
    static void SetPath(std::int16_t inRefNum, const std::string& inPath);
};
