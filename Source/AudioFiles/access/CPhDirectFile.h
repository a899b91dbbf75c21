#pragma once
// CPhDirectFile: the physical file that reads and writes its disk file in
// place, without an edit list: the physical file of every edit file, of
// temporary files and of files opened only to be read or written straight
// through. File buffers are transferred at their position plus the header's
// sound start; memory blocks at the disk file's marker.

#include "CPhysicalFile.h"

class CPhDirectFile : public CPhysicalFile {
public:
    CPhDirectFile() = default;

protected:
    // Before Prepare (no disk file): -2892. Operation codes other than 0 to
    // 3 do nothing and answer 0. A synchronous transfer leaves its count and
    // result in the buffer; an asynchronous one reports them through the
    // completion routine.
    OSStatus IOFunc(CFileBuffer* ioBuffer, std::int16_t inOperation) override;
    // Operation 1 or 3 only (else -2890); a null count: 'nilP' (16-bit).
    OSStatus IOSyncFunc(void* ioData, unsigned long inCount, unsigned long* outCount,
                        std::int16_t inOperation) override;
};
