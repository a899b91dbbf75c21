#pragma once
// CVSTPlugInDatabase: the rows of the plug-in database file and its layout:
// 'vsDB', the version 3.1 as a float, an unsigned 32-bit row count, then per
// row the plug-in's full UTF-8 path (a 32-bit length and the bytes) and its
// 900-byte description, all big-endian. A row whose described flag is 0 is
// pending: its plug-in failed or crashed while it was validated and is not
// loaded again while its file's dates stay the same.

#include <cstdint>
#include <string>
#include <vector>

#include "VSTPlugInDescription.h"

class CXStream;

class CVSTPlugInDatabase {
public:
    static constexpr OSType kMagic = TypeCode("vsDB");
    static constexpr float kVersion = 3.1f;
    static constexpr std::uint32_t kMaxPathLength = 4096;

    struct Row {
        std::string path;
        VSTPlugInDescription description;
        std::uint32_t found = 1;
    };

    // Reads the file: a wrong magic or version is 'asrt' with no rows; rows
    // whose plug-in no longer exists are dropped; a truncated file keeps the
    // rows before the cut and answers the end-of-file status.
    OSStatus Load(CXStream* inStream);
    // Which rows Save writes: those whose plug-in file still exists, or all
    // of them without looking (the scan's saves while it describes plug-ins
    // just walked: a row of a file that is gone is dropped by the next Load
    // and by the save that ends the scan).
    enum class Rows { kOfExistingFiles, kAll };
    // Writes the rows, from the stream's start, in one write; when the
    // stream holds those very bytes already (a start that found the same
    // plug-ins) nothing is written, and *outWritten (when given) says so.
    OSStatus Save(CXStream* inStream, Rows inRows = Rows::kOfExistingFiles, bool* outWritten = nullptr) const;
    // An empty database: magic, version and a count of 0.
    static OSStatus Clear(CXStream* inStream);

    // The 1-based position of the first row of that path and those dates, or 0.
    std::size_t Search(const std::string& inPath, const UTCDateTime& inCreateDate, const UTCDateTime& inModDate) const;
    // The pending row of a plug-in about to be validated; rows of the same
    // path with other dates are dropped.
    void AddPending(const std::string& inPath, const UTCDateTime& inCreateDate, const UTCDateTime& inModDate);
    // Replaces the row at a 1-based position.
    void Replace(std::size_t inPosition, const VSTPlugInDescription& inDescription);

    // Drops the rows whose found flag is 0.
    void RemoveNotFound();
    void SetRows(std::vector<Row> inRows) { mRows = std::move(inRows); }
    const std::vector<Row>& GetRows() const { return mRows; }

private:
    std::vector<Row> mRows;
};
