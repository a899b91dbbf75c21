#pragma once
// Fault injection for the file layer, used by tests: the next open, read or
// write of a fork fails with a chosen errno, or the next write stops after a
// number of bytes (the rest failing as a full disk would). Each armed fault
// fires once. In a normal run nothing is armed and the checks cost one
// relaxed atomic load.

#include <cstddef>
#include <cstdint>

class FileFaults {
public:
    // The next FileForks::Open fails with this errno.
    static void FailNextOpen(int inErrno);
    // The next FileForks::Open that asks for writing fails with this errno,
    // as on a read-only file or disk; opens for reading go through.
    static void FailNextOpenForWriting(int inErrno);
    // The next FileForks::Read fails with this errno before reading anything.
    static void FailNextRead(int inErrno);
    // The next FileForks::Write fails with this errno before writing anything.
    static void FailNextWrite(int inErrno);
    // The next FileForks::Write writes at most inBytes, then fails with inErrno.
    static void ShortNextWrite(std::size_t inBytes, int inErrno);
    // Disarms everything.
    static void Reset();

    // For the file layer: the errno of an armed fault (consuming it), else 0.
    static int TakeOpenFault();
    static int TakeOpenForWritingFault();
    static int TakeReadFault();
    // For the file layer: an armed write fault; outLimit receives the bytes that
    // may still be written before it fires (0 when the write fails at once).
    static int TakeWriteFault(std::size_t& outLimit);
};
