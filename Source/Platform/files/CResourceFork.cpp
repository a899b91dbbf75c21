/*
 * Turns the bytes of a classic Mac resource fork into a list of resources and builds such bytes
 * from the list. Read hands the image to ParseImage and keeps the result only when the whole image
 * parsed; Write builds the data, type, reference and name areas separately and joins them once
 * their sizes are known. ReadFromOpenFork and WriteToOpenFork do the same with the bytes of an
 * open fork. Add, SetData and Remove change only the list in memory, so a change reaches the fork
 * with the next write.
 */
#include "CResourceFork.h"

#include <algorithm>
#include <optional>

#include "AppleDouble.h"
#include "BigEndian.h"
#include "FileStatus.h"
#include "ResourceForks.h"

namespace {

// A name's length is stored in a single byte.
constexpr std::size_t kMaxNameLength = 255;

// Big-endian reads inside one block; every read is checked by the caller
// with Fits before it is made.
class BlockReader {
public:
    BlockReader(const std::uint8_t* inBytes, std::uint64_t inSize) : mBytes(inBytes), mSize(inSize) {}
    bool Fits(std::uint64_t inOffset, std::uint64_t inCount) const
    {
        // The subtraction cannot wrap after the first test, whereas inOffset + inCount could. In a
        // block of 100 bytes, offset 96 with count 4 fits, but offset 97 does not, as only 3 bytes
        // remain.
        return inOffset <= mSize && inCount <= mSize - inOffset;
    }
    std::uint32_t BE32(std::uint64_t inOffset) const { return BigEndian::Get32(mBytes + inOffset); }
    std::uint32_t BE24(std::uint64_t inOffset) const
    {
        return static_cast<std::uint32_t>(BigEndian::Get(mBytes + inOffset, 3));
    }
    std::uint16_t BE16(std::uint64_t inOffset) const { return BigEndian::Get16(mBytes + inOffset); }
    std::uint8_t U8(std::uint64_t inOffset) const { return mBytes[inOffset]; }
    const std::uint8_t* At(std::uint64_t inOffset) const { return mBytes + inOffset; }

private:
    const std::uint8_t* mBytes;
    std::uint64_t mSize;
};

using BigEndian::Append16;
using BigEndian::Append32;

void Put32(std::uint8_t* outBytes, std::uint32_t inValue) { BigEndian::Put(outBytes, inValue, 4); }

// Parses the whole image, or answers nothing for a damaged one.
std::optional<std::vector<CResourceFork::Resource>> ParseImage(const std::uint8_t* inBytes, std::uint64_t inSize)
{
    using RF = CResourceFork;
    const BlockReader fork(inBytes, inSize);
    if (!fork.Fits(0, RF::kHeaderSize))
        return std::nullopt;
    // The fields are widened to 64 bits so that the sums made from them below cannot overflow.
    const std::uint64_t dataOffset = fork.BE32(0);
    const std::uint64_t mapOffset = fork.BE32(4);
    const std::uint64_t dataLength = fork.BE32(8);
    const std::uint64_t mapLength = fork.BE32(12);
    // The map must hold at least its fixed header and the 2-byte type count, which also covers the
    // reads at 24 and 26 below.
    if (!fork.Fits(dataOffset, dataLength) || !fork.Fits(mapOffset, mapLength) ||
        mapLength < RF::kMapHeaderSize + 2)
        return std::nullopt;

    // Each area gets its own reader, so offsets inside it count from its start and are checked
    // against its length, not the fork's.
    const BlockReader data(fork.At(dataOffset), dataLength);
    const BlockReader map(fork.At(mapOffset), mapLength);
    const std::uint64_t typeList = map.BE16(24);
    const std::uint64_t nameList = map.BE16(26);
    if (!map.Fits(typeList, 2))
        return std::nullopt;
    // The count is stored less one, and 0xFFFF stands for no types: 0xFFFF + 1 masked to 16 bits
    // is 0, while a stored 2 gives 3.
    const std::uint64_t typeCount = (map.BE16(typeList) + 1u) & 0xFFFFu;
    if (!map.Fits(typeList + 2, typeCount * RF::kTypeEntrySize))
        return std::nullopt;

    std::vector<RF::Resource> resources;
    // A sound fork gives each resource its own bytes: more resource bytes
    // than the data area holds, or more references than the map can hold,
    // mean overlapping lists.
    std::uint64_t dataBytesTaken = 0;
    // A map of 1200 bytes, for example, can hold no more than 100 references of 12 bytes.
    const std::uint64_t maxReferences = mapLength / RF::kReferenceSize;
    for (std::uint64_t typeIndex = 0; typeIndex < typeCount; ++typeIndex) {
        const std::uint64_t entry = typeList + 2 + typeIndex * RF::kTypeEntrySize;
        const OSType type = map.BE32(entry);
        // This count is stored less one too but is not masked, since a listed type has at least
        // one resource: 0xFFFF means 65536.
        const std::uint64_t referenceCount = map.BE16(entry + 4) + 1u;
        // Reference lists are located from the start of the type list, not from the start of the
        // map.
        const std::uint64_t referenceList = typeList + map.BE16(entry + 6);
        if (!map.Fits(referenceList, referenceCount * RF::kReferenceSize) ||
            resources.size() + referenceCount > maxReferences)
            return std::nullopt;
        for (std::uint64_t index = 0; index < referenceCount; ++index) {
            const std::uint64_t reference = referenceList + index * RF::kReferenceSize;
            RF::Resource resource;
            resource.type = type;
            resource.id = static_cast<std::int16_t>(map.BE16(reference));
            const std::uint16_t nameOffset = map.BE16(reference + 2);
            resource.attributes = map.U8(reference + 4);
            // The attribute byte at 4 and this 24-bit offset together fill one 32-bit field, hence
            // the start at 5.
            const std::uint64_t dataAt = map.BE24(reference + 5);

            // Some writers leave names that run past the map's end: a name
            // is cut to the bytes the map holds, one outside it is dropped.
            if (const std::uint64_t nameAt = nameList + nameOffset; nameOffset != RF::kNoName && map.Fits(nameAt, 1)) {
                // nameAt lies inside the map, so the subtraction cannot wrap. A length byte of 10
                // with 3 bytes left after it gives a 3-byte name.
                const std::uint64_t length = std::min<std::uint64_t>(map.U8(nameAt), mapLength - nameAt - 1);
                resource.hasName = true;
                resource.name.assign(reinterpret_cast<const char*>(map.At(nameAt + 1)), length);
            }

            if (!data.Fits(dataAt, 4))
                return std::nullopt;
            const std::uint64_t length = data.BE32(dataAt);
            // The 4 length bytes use up room in the data area as well. The total is tested before
            // the copy, so the bytes copied from one image never exceed dataLength.
            dataBytesTaken += 4 + length;
            if (!data.Fits(dataAt + 4, length) || dataBytesTaken > dataLength)
                return std::nullopt;
            resource.data.assign(data.At(dataAt + 4), data.At(dataAt + 4) + length);
            resources.push_back(std::move(resource));
        }
    }
    return resources;
}

} // namespace

OSStatus CResourceFork::Read(const std::uint8_t* inBytes, std::size_t inSize)
{
    // Cleared first, so that every failure below leaves an empty fork.
    mResources.clear();
    // Tested before the pointer, because an empty vector may pass null here and still counts as an
    // empty fork.
    if (inSize == 0)
        return FileStatus::kNoErr;
    if (inBytes == nullptr)
        return kMapReadErr;
    auto parsed = ParseImage(inBytes, inSize);
    if (!parsed)
        return kMapReadErr;
    mResources = std::move(*parsed);
    return FileStatus::kNoErr;
}

OSStatus CResourceFork::Write(std::vector<std::uint8_t>& outBytes) const
{
    // Types in the order of their first resource.
    std::vector<OSType> types;
    for (const Resource& resource : mResources)
        if (std::find(types.begin(), types.end(), resource.type) == types.end())
            types.push_back(resource.type);
    if (types.size() > 0x10000)
        return kAddResFailed;

    std::vector<std::uint8_t> dataArea;
    std::vector<std::uint8_t> typeArea;
    std::vector<std::uint8_t> referenceArea;
    std::vector<std::uint8_t> nameArea;
    Append16(typeArea, static_cast<std::uint16_t>(types.size() - 1)); // 0xFFFF for none
    // The first reference list follows the type entries. With 2 types it starts at 2 + 2 * 8 = 18,
    // counted from the start of the type list.
    const std::uint64_t referencesStart = 2 + types.size() * kTypeEntrySize;
    // Resources are written grouped by type and keep their order within it: a list of A1, B1, A2
    // goes out as A1, A2, B1.
    for (const OSType type : types) {
        std::uint64_t count = 0;
        const std::uint64_t listOffset = referencesStart + referenceArea.size();
        for (const Resource& resource : mResources) {
            if (resource.type != type)
                continue;
            ++count;
            const std::uint64_t dataAt = dataArea.size();
            // Only the start of a resource has to fit the 24-bit offset, so the last one may
            // extend beyond that range.
            if (dataAt > kMaxDataSize || resource.data.size() > 0xFFFFFFFFu)
                return kAddResFailed;
            Append32(dataArea, static_cast<std::uint32_t>(resource.data.size()));
            dataArea.insert(dataArea.end(), resource.data.begin(), resource.data.end());

            std::uint16_t nameOffset = kNoName;
            if (resource.hasName) {
                // The offset 0xFFFF is taken as the mark for no name, so a name can start at
                // 0xFFFE at the latest.
                if (nameArea.size() >= kNoName)
                    return kAddResFailed;
                nameOffset = static_cast<std::uint16_t>(nameArea.size());
                const std::size_t length = std::min(resource.name.size(), kMaxNameLength);
                nameArea.push_back(static_cast<std::uint8_t>(length));
                nameArea.insert(nameArea.end(), resource.name.begin(),
                                resource.name.begin() + static_cast<std::ptrdiff_t>(length));
            }
            Append16(referenceArea, static_cast<std::uint16_t>(resource.id));
            Append16(referenceArea, nameOffset);
            referenceArea.push_back(resource.attributes);
            BigEndian::Append(referenceArea, dataAt, 3);
            Append32(referenceArea, 0); // handle, in memory only
        }
        if (listOffset > kMaxListOffset || count > 0x10000)
            return kAddResFailed;
        Append32(typeArea, type);
        Append16(typeArea, static_cast<std::uint16_t>(count - 1));
        Append16(typeArea, static_cast<std::uint16_t>(listOffset));
    }

    // The name list is located from the start of the map, unlike the reference lists. One type
    // with one resource gives 28 + 10 + 12 = 50.
    const std::uint64_t nameListOffset = kMapHeaderSize + typeArea.size() + referenceArea.size();
    if (nameListOffset > kMaxListOffset)
        return kAddResFailed;
    const std::uint64_t mapLength = nameListOffset + nameArea.size();
    const std::uint64_t mapOffset = kDataStart + dataArea.size();
    if (mapOffset + mapLength > 0xFFFFFFFFu)
        return kAddResFailed;

    std::vector<std::uint8_t> bytes(kDataStart, 0);
    Put32(bytes.data(), static_cast<std::uint32_t>(kDataStart));
    Put32(bytes.data() + 4, static_cast<std::uint32_t>(mapOffset));
    Put32(bytes.data() + 8, static_cast<std::uint32_t>(dataArea.size()));
    Put32(bytes.data() + 12, static_cast<std::uint32_t>(mapLength));
    bytes.insert(bytes.end(), dataArea.begin(), dataArea.end());
    // The map starts with a copy of the header, then the in-memory fields.
    bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + kHeaderSize);
    bytes.resize(bytes.size() + 8, 0); // next map handle, file reference, attributes
    // These two land at bytes 24 and 26 of the map, where ParseImage looks for them: 16 bytes of
    // header copy and 8 bytes of fields come before.
    Append16(bytes, static_cast<std::uint16_t>(kMapHeaderSize));
    Append16(bytes, static_cast<std::uint16_t>(nameListOffset));
    bytes.insert(bytes.end(), typeArea.begin(), typeArea.end());
    bytes.insert(bytes.end(), referenceArea.begin(), referenceArea.end());
    bytes.insert(bytes.end(), nameArea.begin(), nameArea.end());
    // The result is handed over only here, so a failed write leaves the caller's bytes as they
    // were.
    outBytes = std::move(bytes);
    return FileStatus::kNoErr;
}

OSStatus CResourceFork::ReadFromOpenFork(std::int16_t inRefNum)
{
    const std::vector<std::uint8_t>* bytes = ResourceForks::GetBytes(inRefNum);
    if (bytes == nullptr) {
        mResources.clear();
        return FileStatus::kRefNumErr;
    }
    return Read(*bytes);
}

OSStatus CResourceFork::WriteToOpenFork(std::int16_t inRefNum) const
{
    std::vector<std::uint8_t>* bytes = ResourceForks::GetBytes(inRefNum);
    if (bytes == nullptr)
        return FileStatus::kRefNumErr;
    // The image is built and the fork marked before its bytes are replaced, so an error in either
    // step leaves the open fork's bytes unchanged.
    std::vector<std::uint8_t> image;
    if (const OSStatus status = Write(image); status != FileStatus::kNoErr)
        return status;
    if (const OSStatus status = ResourceForks::MarkChanged(inRefNum); status != FileStatus::kNoErr)
        return status;
    *bytes = std::move(image);
    return FileStatus::kNoErr;
}

OSStatus CResourceFork::ReadBareCompanion(const std::string& inPath, std::vector<std::uint8_t>& outBytes)
{
    outBytes.clear();
    const std::string companion = AppleDouble::CompanionPath(inPath);
    std::vector<std::uint8_t> bytes;
    if (const OSStatus status = AppleDouble::ReadWholeFile(companion, bytes); status != FileStatus::kNoErr)
        return status;
    const BlockReader reader(bytes.data(), bytes.size());
    // The first four bytes tell an AppleDouble file from a bare fork, and the rest must then parse
    // as a resource image. The parsed list is dropped, as the caller gets the raw bytes.
    if (!reader.Fits(0, 4) || reader.BE32(0) == AppleDouble::kMagic || !ParseImage(bytes.data(), bytes.size()))
        return FileStatus::kEndOfFile;
    outBytes = std::move(bytes);
    return FileStatus::kNoErr;
}

const CResourceFork::Resource* CResourceFork::Find(OSType inType, std::int16_t inID) const
{
    for (const Resource& resource : mResources)
        if (resource.type == inType && resource.id == inID)
            return &resource;
    return nullptr;
}

CResourceFork::Resource* CResourceFork::Find(OSType inType, std::int16_t inID)
{
    return const_cast<Resource*>(static_cast<const CResourceFork*>(this)->Find(inType, inID));
}

std::size_t CResourceFork::CountResources(OSType inType) const
{
    return static_cast<std::size_t>(
        std::count_if(mResources.begin(), mResources.end(), [inType](const Resource& r) { return r.type == inType; }));
}

OSStatus CResourceFork::Add(OSType inType, std::int16_t inID, const std::string* inName,
                            std::vector<std::uint8_t> inData)
{
    // Find answers the first match, so a second resource with the same type and ID would be out of
    // its reach. An image that already holds duplicates is still read as it is.
    if (Find(inType, inID) != nullptr)
        return kAddResFailed;
    Resource resource;
    resource.type = inType;
    resource.id = inID;
    if (inName != nullptr) {
        resource.hasName = true;
        resource.name = inName->substr(0, kMaxNameLength);
    }
    resource.data = std::move(inData);
    // Growing the vector may move its elements, so pointers obtained from Find or GetResources
    // must not be kept across an Add.
    mResources.push_back(std::move(resource));
    return FileStatus::kNoErr;
}

OSStatus CResourceFork::SetData(OSType inType, std::int16_t inID, std::vector<std::uint8_t> inData)
{
    Resource* resource = Find(inType, inID);
    if (resource == nullptr)
        return kResNotFound;
    // The name, attributes and place in the list stay as they are.
    resource->data = std::move(inData);
    return FileStatus::kNoErr;
}

OSStatus CResourceFork::Remove(OSType inType, std::int16_t inID)
{
    const auto found = std::find_if(mResources.begin(), mResources.end(), [&](const Resource& r) {
        return r.type == inType && r.id == inID;
    });
    if (found == mResources.end())
        return kResNotFound;
    // Later resources move down one place, so pointers to them from an earlier Find no longer
    // point at the same resource.
    mResources.erase(found);
    return FileStatus::kNoErr;
}
