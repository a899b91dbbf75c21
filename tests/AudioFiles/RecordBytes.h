#pragma once
// Helpers of the stored-layout tests of the audio file records: a memory
// stream over given bytes and the bytes a record writes.

#include <cstdint>
#include <vector>

#include "../Foundation/MemoryStream.h"

using Bytes = std::vector<unsigned char>;

// The bytes a record writes to a fresh stream, with the length it reports.
template <typename Record>
Bytes WrittenBytes(Record& inRecord, std::uint32_t* outLength = nullptr)
{
    MemoryStream stream;
    inRecord.WriteToStream(&stream, outLength);
    return stream.Bytes();
}

// Reads a record from the bytes; answers the record's status.
template <typename Record>
OSStatus ReadFromBytes(Record& ioRecord, const Bytes& inBytes, std::uint32_t* outLength = nullptr)
{
    MemoryStream stream(inBytes);
    return ioRecord.ReadFromStream(&stream, outLength);
}
