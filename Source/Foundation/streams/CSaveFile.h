#pragma once
// CSaveFile: the file a save writes into (usually the temporary beside the
// target). It remembers the first write that failed or fell short, since
// the chunk writers do not report short writes, and a file that was not
// written whole must not replace the old one.

#include "CFile.h"

class CSaveFile : public CFile {
public:
    explicit CSaveFile(const FSRef& inFileRef) : CFile(inFileRef) {}

    OSStatus PutBytes(const void* inBuffer, std::int64_t& ioCount) override;
    OSStatus GetWriteFailure() const { return mWriteFailure; }

private:
    OSStatus mWriteFailure = 0;
};
