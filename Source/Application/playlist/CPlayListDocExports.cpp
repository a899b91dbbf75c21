// The PlayList document's exports: the CD image as AIFF, the track listing
// and the DDP image.

#include "CPlayListDoc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AtomicReplace.h"
#include "CAppError.h"
#include "CFile.h"
#include "CPlayList.h"
#include "CXAlert.h"
#include "FileForks.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr const char* kTable = "PlayList";
constexpr const char* kExportError = "Sorry, it was not possible to export the PlayList.";

// A CFile that remembers the first write that failed.
class CExportFile : public CFile {
public:
    explicit CExportFile(const FSRef& inFileRef) : CFile(inFileRef) {}
    OSStatus PutBytes(const void* inBuffer, std::int64_t& ioCount) override
    {
        const std::int64_t wanted = ioCount;
        OSStatus status = CFile::PutBytes(inBuffer, ioCount);
        if (status == kStatusNoErr && ioCount < wanted)
            status = kStatusDiskFull;
        if (status != kStatusNoErr && mFailure == kStatusNoErr)
            mFailure = status;
        return status;
    }
    OSStatus GetFailure() const { return mFailure; }

private:
    OSStatus mFailure = kStatusNoErr;
};

// Writes the file through a temporary beside it: inWrite fills the open
// temporary. The target is replaced only when everything was written.
template <class Writer>
OSStatus WriteBeside(const std::string& inPath, bool inReplacing, OSType inType, Writer inWrite)
{
    if (FileSystem::Exists(inPath) && !inReplacing)
        return kStatusDuplicateFile;
    AtomicReplace save(inPath);
    FileInfo info{};
    info.fileType = inType;
    info.fileCreator = TypeCode("QrM+");
    if (const OSStatus status = save.Begin(&info); status != kStatusNoErr)
        return status;
    auto* file = new CExportFile(FSRef{save.GetTempPath()});
    OSStatus status = file->OpenDataFork(FileForks::kReadWritePermission);
    if (status == kStatusNoErr) {
        try {
            status = inWrite(*file);
        } catch (const LException& e) {
            status = e.GetErrorCode();
        }
        if (status == kStatusNoErr)
            status = file->GetFailure();
        const OSStatus closed = file->CloseDataFork();
        if (status == kStatusNoErr)
            status = closed;
    }
    file->Release(nullptr);
    return status == kStatusNoErr ? save.Commit() : status;
}

// The 80-bit extended float of an AIFF sample rate.
void WriteExtended(CXStream& ioStream, double inValue)
{
    int exponent = 0;
    const double mantissa = std::frexp(inValue, &exponent);
    const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 64));
    ioStream << static_cast<unsigned short>(16382 + exponent) << static_cast<unsigned long long>(bits);
}

OSStatus ShowExportFailure(OSStatus inStatus)
{
    if (inStatus != kStatusNoErr && inStatus != kStatusUserCanceled)
        DoErrorByID(kTable, kExportError, inStatus);
    return inStatus;
}

} // namespace

OSStatus CPlayListDoc::DoExportPlayListAsAIFFAudioCDImage(const std::string& inURL, bool inReplacing)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // The image goes into a temporary first (little-endian samples), then
    // into the AIFF file as big-endian ones.
    const std::string raw = inURL + ".image";
    OSStatus status = FileSystem::CreateFile(raw, nullptr, false);
    std::uint64_t frames = 0;
    CFile* image = nullptr;
    if (status == kStatusNoErr) {
        image = new CExportFile(FSRef{raw});
        status = image->OpenDataFork(FileForks::kReadWritePermission);
        if (status == kStatusNoErr) {
            const std::uint64_t leadFrames = mPlayList->ToCDImageFrames(mPlayList->GetFirstCDTrackPause());
            status = mPlayList->RenderCDImage(image, static_cast<std::uint32_t>(leadFrames), &frames);
            if (status == kStatusNoErr)
                status = static_cast<CExportFile*>(image)->GetFailure();
        }
    }
    if (status == kStatusNoErr && frames * 4 + 46 > UINT32_MAX)
        status = kStatusUnsupported; // beyond what an AIFF file holds
    if (status == kStatusNoErr) {
        status = WriteBeside(inURL, inReplacing, TypeCode("AIFF"), [&](CXStream& ioFile) -> OSStatus {
            const auto bytes = static_cast<std::uint32_t>(frames * 4);
            ioFile.WriteBlock("FORM", 4);
            ioFile << static_cast<unsigned int>(4 + 26 + 16 + bytes);
            ioFile.WriteBlock("AIFFCOMM", 8);
            ioFile << 18u << static_cast<unsigned short>(2) << static_cast<unsigned int>(frames)
                   << static_cast<unsigned short>(16);
            WriteExtended(ioFile, 44100.0);
            ioFile.WriteBlock("SSND", 4);
            ioFile << static_cast<unsigned int>(bytes + 8) << 0u << 0u;
            LException::ThrowIfError(image->SetMarker(0, CXStream::kFromStart));
            std::vector<char> block(65536);
            for (std::uint64_t left = bytes; left > 0;) {
                const auto count = static_cast<std::int64_t>(std::min<std::uint64_t>(block.size(), left));
                image->ReadBlock(block.data(), count);
                for (std::int64_t i = 0; i + 1 < count; i += 2)
                    std::swap(block[static_cast<std::size_t>(i)], block[static_cast<std::size_t>(i + 1)]);
                ioFile.WriteBlock(block.data(), count);
                left -= static_cast<std::uint64_t>(count);
            }
            return kStatusNoErr;
        });
    }
    if (image != nullptr) {
        image->CloseDataFork();
        image->Release(nullptr);
    }
    FileSystem::Delete(raw);
    return ShowExportFailure(status);
}

OSStatus CPlayListDoc::DoExportTracksAsTextFile(const std::string& inURL, bool inReplacing)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    const OSStatus status = WriteBeside(inURL, inReplacing, TypeCode("TEXT"), [&](CXStream& ioFile) {
        return mPlayList->PrintOnTextFile(&ioFile, CXString(FileSystem::GetName(inURL)));
    });
    return ShowExportFailure(status);
}

OSStatus CPlayListDoc::DoExportPlayListAsDDP(const std::string& inFolderURL)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    std::vector<std::string> warnings;
    return ShowExportFailure(mPlayList->DoExportAsDDP(inFolderURL, &warnings));
}
