#pragma once
// CMemoryStream: a CXStream over a byte vector in memory, for layouts that
// are assembled before they go anywhere (a file written in one piece) and
// for reading stored bytes already in memory.

#include <vector>

#include "CXStream.h"

class CMemoryStream : public CXStream {
public:
    CMemoryStream() = default;
    explicit CMemoryStream(std::vector<unsigned char> inBytes);

    OSStatus PutBytes(const void* inBuffer, std::int64_t& ioCount) override;
    // Short at the end: the count read and -39.
    OSStatus GetBytes(void* outBuffer, std::int64_t& ioCount) override;

    const std::vector<unsigned char>& Bytes() const { return mBytes; }
    std::vector<unsigned char>& Bytes() { return mBytes; }
    void Rewind() { SetMarker(0, kFromStart); }

private:
    std::vector<unsigned char> mBytes;
};
