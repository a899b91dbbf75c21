// The PlayList document's exports: the CD image as AIFF, the track listing
// and the DDP image.

#include "CPlayListDoc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CSaveFile.h"
#include "WriteFileBeside.h"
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
        image = new CSaveFile(FSRef{raw});
        status = image->OpenDataFork(FileForks::kReadWritePermission);
        if (status == kStatusNoErr) {
            const std::uint64_t leadFrames = mPlayList->ToCDImageFrames(mPlayList->GetFirstCDTrackPause());
            status = mPlayList->RenderCDImage(image, static_cast<std::uint32_t>(leadFrames), &frames);
            if (status == kStatusNoErr)
                status = static_cast<CSaveFile*>(image)->GetWriteFailure();
        }
    }
    if (status == kStatusNoErr && frames * 4 + 46 > UINT32_MAX)
        status = kStatusUnsupported; // beyond what an AIFF file holds
    if (status == kStatusNoErr) {
        status = WriteFileBeside(inURL, inReplacing, TypeCode("AIFF"), [&](CXStream& ioFile) -> OSStatus {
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
    const OSStatus status = WriteFileBeside(inURL, inReplacing, TypeCode("TEXT"), [&](CXStream& ioFile) {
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
