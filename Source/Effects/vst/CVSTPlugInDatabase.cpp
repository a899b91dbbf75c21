/*
 * Keeps the rows of the plug-in database in memory and converts them to and from a stream. Load
 * fills the rows that Search, AddPending, Replace and RemoveNotFound then work on, and Save writes
 * them back in the same layout. Positions handed out by Search are 1-based and hold only until
 * rows are added or dropped. Stream errors arrive as LException and leave Load, Save and Clear as
 * status codes.
 */
#include "CVSTPlugInDatabase.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "CMemoryStream.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

bool Exists(const std::string& inPath)
{
    // With an error_code, a path that cannot be examined counts as missing. The throwing overload
    // would raise a filesystem_error, which the LException handlers in Load and Save do not catch.
    std::error_code error;
    return !inPath.empty() && std::filesystem::exists(inPath, error);
}

} // namespace

OSStatus CVSTPlugInDatabase::Load(CXStream* inStream)
{
    // Cleared before any check, so every failure before the first row leaves an empty database and
    // not the old rows.
    mRows.clear();
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        inStream->SetMarker(0, CXStream::kFromStart);
        unsigned int magic = 0;
        float version = 0.0f;
        unsigned int count = 0;
        *inStream >> magic >> version >> count;
        if (magic != kMagic || version != kVersion)
            return kStatusAssertion;
        for (unsigned int i = 0; i < count; ++i) {
            Row row;
            row.path = inStream->ReadLongCString(kMaxPathLength);
            std::uint8_t bytes[VSTPlugInDescription::kSize];
            // The description is read even for a row about to be dropped, because the next path
            // starts right after these bytes.
            inStream->ReadBlock(bytes, sizeof bytes);
            if (!Exists(row.path))
                continue;
            row.description = VSTPlugInDescription::FromBytes(bytes);
            mRows.push_back(std::move(row));
        }
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    return 0;
}

namespace {

// True when the stream holds exactly inBytes (a stream that cannot be read
// does not).
bool Holds(CXStream& inStream, const std::vector<unsigned char>& inBytes)
{
    const auto size = static_cast<std::int64_t>(inBytes.size());
    if (inStream.GetLength() != size)
        return false;
    std::vector<unsigned char> held(inBytes.size());
    std::int64_t count = size;
    return inStream.SetMarker(0, CXStream::kFromStart) == 0 && inStream.GetBytes(held.data(), count) == 0 &&
           count == size && held == inBytes;
}

} // namespace

OSStatus CVSTPlugInDatabase::Save(CXStream* inStream, Rows inRows, bool* outWritten) const
{
    if (outWritten != nullptr)
        *outWritten = false;
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        // Points into mRows, which stays unchanged during this const call. The kept rows are
        // gathered first because their count goes into the header before them.
        std::vector<const Row*> kept;
        for (const Row& row : mRows)
            if (row.path.size() <= kMaxPathLength && (inRows == Rows::kAll || Exists(row.path)))
                kept.push_back(&row);
        // Laid out in memory first, so that the file is written in one piece:
        // the scan saves the database before each plug-in it loads.
        CMemoryStream image;
        image << static_cast<unsigned int>(kMagic) << kVersion << static_cast<unsigned int>(kept.size());
        for (const Row* row : kept) {
            image.WriteLongCString(row->path);
            const auto bytes = row->description.ToBytes();
            image.WriteBlock(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        }
        if (Holds(*inStream, image.Bytes()))
            return 0;
        inStream->SetMarker(0, CXStream::kFromStart);
        // Set before the write, so a write that throws halfway still reports that the stream was
        // touched.
        if (outWritten != nullptr)
            *outWritten = true;
        inStream->WriteBlock(image.Bytes().data(), static_cast<std::int64_t>(image.Bytes().size()));
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    return 0;
}

OSStatus CVSTPlugInDatabase::Clear(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        // A count of 0 is enough to empty the database, since Load reads no further than the rows
        // counted.
        inStream->SetMarker(0, CXStream::kFromStart);
        *inStream << static_cast<unsigned int>(kMagic) << kVersion << 0u;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    return 0;
}

std::size_t CVSTPlugInDatabase::Search(const std::string& inPath, const UTCDateTime& inCreateDate,
                                       const UTCDateTime& inModDate) const
{
    for (std::size_t i = 0; i < mRows.size(); ++i) {
        const Row& row = mRows[i];
        // Both dates must match as well as the path, so a plug-in file that was replaced or
        // updated is treated as unknown.
        if (row.path == inPath && row.description.createDate == inCreateDate && row.description.modDate == inModDate)
            return i + 1;
    }
    return 0;
}

void CVSTPlugInDatabase::AddPending(const std::string& inPath, const UTCDateTime& inCreateDate,
                                   const UTCDateTime& inModDate)
{
    // Erasing first keeps one row per path. The new row goes to the end and later rows move up, so
    // positions found earlier no longer hold.
    std::erase_if(mRows, [&](const Row& inRow) { return inRow.path == inPath; });
    Row row;
    row.path = inPath;
    row.description.createDate = inCreateDate;
    row.description.modDate = inModDate;
    mRows.push_back(std::move(row));
}

void CVSTPlugInDatabase::Replace(std::size_t inPosition, const VSTPlugInDescription& inDescription)
{
    // Position 0, the "not found" answer of Search, is ignored here like one past the end.
    if (inPosition >= 1 && inPosition <= mRows.size())
        mRows[inPosition - 1].description = inDescription;
}

void CVSTPlugInDatabase::RemoveNotFound()
{
    std::erase_if(mRows, [](const Row& inRow) { return inRow.found == 0; });
}
