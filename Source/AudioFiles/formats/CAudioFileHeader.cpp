/*
 * Supplies what the audio file headers share: a counted hold on the parameter record, neutral
 * answers for operations a format may not override, and conversion of CD track descriptions to and
 * from a fixed-size block. Initialize must run first, since it stores the record and the physical
 * file before calling the format's own InitializeAudioFilePrms. Track texts pass through SetCDText
 * into a CDText block, which streams itself out and in; CDTextToCAudioCDTrackInfo turns such a
 * block back into a track object. Exceptions of type LException are caught here and come back as
 * status codes or null.
 */
#include "CAudioFileHeader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CAppError.h"
#include "CAudioCDTrackInfo.h"
#include "CAudioFilePrms.h"
#include "CXStream.h"
#include "CXString.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// The text into a 256-byte field: a Mac Roman length-byte string, the rest zero.
void StoreText(const CXString& inText, Str255& outField)
{
    // WriteToStream writes each field at full size, so bytes left from a longer earlier text would
    // reach the file if this clearing were dropped.
    std::fill(std::begin(outField), std::end(outField), std::uint8_t{0});
    inText.GetPString(outField);
}

CXString TextOf(const Str255& inField)
{
    return CXString(static_cast<ConstStringPtr>(inField));
}

} // namespace

// ---- CDText ------------------------------------------------------------------

OSStatus CAudioFileHeader::CDText::WriteToStream(CXStream& inStream) const
{
    // The order of fields here is the stored layout: texts first, then the four trailing values.
    // ReadFromStream must mirror it exactly, so change both together.
    try {
        for (const Str255& text : texts)
            inStream.WriteBlock(text, kTextFieldSize);
        inStream << preEmphasis << copyPermitted << genreCode << reserved;
    } catch (const LException& inException) {
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CAudioFileHeader::CDText::ReadFromStream(CXStream& inStream)
{
    // A failure partway leaves the fields read so far overwritten and the rest as they were, so
    // use the block only when the status is kStatusNoErr.
    try {
        for (Str255& text : texts)
            inStream.ReadBlock(text, kTextFieldSize);
        inStream >> preEmphasis >> copyPermitted >> genreCode >> reserved;
    } catch (const LException& inException) {
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

// ---- CAudioFileHeader --------------------------------------------------------------

CAudioFileHeader::~CAudioFileHeader()
{
    // Passing null gives back the reference held under this object; the physical file is only
    // forgotten, not deleted.
    SetAudioFilePrms(nullptr);
    mPhysicalFile = nullptr;
}

OSStatus CAudioFileHeader::Initialize(CAudioFilePrms* inPrms, CPhysicalFile* inPhysicalFile)
{
    try {
        LException::ThrowIfNil(inPrms);
        SetAudioFilePrms(inPrms);
        mPhysicalFile = inPhysicalFile;
        // Null is enough here because the record is already held; AdoptAudioFilePrms likewise
        // takes null to mean keeping the current one.
        return InitializeAudioFilePrms(nullptr);
    } catch (const LException& inException) {
        DoErrorDebug("ERROR: [CAudioFileHeader::Initialize()] FAILED.", inException.GetErrorCode());
        return ToShortStatus(inException.GetErrorCode());
    }
}

// Lets a caller pass an optional record: null or the record already held changes nothing, another
// one replaces it. The result is null if none was ever set.
CAudioFilePrms* CAudioFileHeader::AdoptAudioFilePrms(CAudioFilePrms* inPrms)
{
    if (inPrms != nullptr && inPrms != mAudioFilePrms)
        SetAudioFilePrms(inPrms);
    return mAudioFilePrms;
}

OSStatus CAudioFileHeader::SetAudioFilePrms(CAudioFilePrms* inPrms)
{
    // Without this check, setting the same record again would add and release a reference under
    // the same owner for nothing.
    if (inPrms == mAudioFilePrms)
        return kStatusNoErr;
    // The new record is referenced before the old one is released, so it can't vanish if the old
    // one was what kept it alive.
    if (inPrms != nullptr)
        inPrms->AddRef(this);
    if (mAudioFilePrms != nullptr)
        mAudioFilePrms->Release(this);
    mAudioFilePrms = inPrms;
    return kStatusNoErr;
}

// Pulls a loop back inside the sound. With 1000 frames, a loop of 200 to 1500 becomes 200 to 1000,
// 1200 to 1500 becomes 0 to 1000, and 500 to 300 becomes 0 to 300.
void CAudioFileHeader::FitLoopToFrames(CAudioFilePrms& ioPrms)
{
    const std::uint32_t frames = ioPrms.GetNumOfFrames();
    const std::uint32_t loopEnd = ioPrms.GetLoopEnd();
    if (loopEnd < ioPrms.GetLoopStart() || frames < ioPrms.GetLoopStart())
        ioPrms.SetLoopStart(0);
    if (frames < loopEnd)
        ioPrms.SetLoopEnd(frames);
}

OSStatus CAudioFileHeader::SaveAppChunk(CAppSpecificChunk*)
{
    return kStatusUnsupported;
}

// Unlike SaveAppChunk, the default reports success although it writes nothing, so callers can't
// take the status as proof of an update.
OSStatus CAudioFileHeader::SaveSoundLength(std::uint32_t)
{
    return kStatusNoErr;
}

CAppSpecificChunk* CAudioFileHeader::LoadAppChunk()
{
    return nullptr;
}

OSStatus CAudioFileHeader::CopyForeignChunksTo(CAudioFileHeader&, bool& outCopied)
{
    // The flag, not the status, tells the caller that nothing was copied.
    outCopied = false;
    return kStatusNoErr;
}

std::uint32_t CAudioFileHeader::GetSoundStartMarker() const
{
    return mSoundStartMarker;
}

std::uint32_t CAudioFileHeader::GetMyAudioFileHeaderDefLength()
{
    return 0;
}

bool CAudioFileHeader::IsOrgAudioFileHeaderCompatible()
{
    return false;
}

bool CAudioFileHeader::IsOrgAppSpecificChunkCompatible()
{
    return false;
}

bool CAudioFileHeader::IsSaveSupported()
{
    return true;
}

// ---- CD track descriptions ------------------------------------------------------

CAudioCDTrackInfo* CAudioFileHeader::CDTextToCAudioCDTrackInfo(const CDText* inBlock)
{
    try {
        if (inBlock == nullptr)
            LException::Throw(kStatusBadArgument);
        CAudioCDTrackInfo* track = LException::ThrowIfNil(new (std::nothrow) CAudioCDTrackInfo());
        const CXString title = TextOf(inBlock->texts[0]);
        const CXString performer = TextOf(inBlock->texts[1]);
        const CXString songwriter = TextOf(inBlock->texts[2]);
        const CXString composer = TextOf(inBlock->texts[3]);
        const CXString arranger = TextOf(inBlock->texts[4]);
        const CXString message = TextOf(inBlock->texts[5]);
        const OSStatus status =
            track->Init(nullptr, 0, 0, 0, inBlock->texts[CDText::kISRCIndex], inBlock->preEmphasis,
                        inBlock->copyPermitted, &title, &performer, &songwriter, &composer, &arranger, &message,
                        inBlock->genreCode);
        // Releasing drops the half-built track before the throw, which the catch below turns into
        // a log entry and a null result.
        if (status != kStatusNoErr) {
            track->Release(nullptr);
            LException::Throw(status);
        }
        // The caller receives the new track and must release it.
        return track;
    } catch (const LException& inException) {
        DoErrorDebug("ERROR: [CAudioFileHeader::CDTextToCAudioCDTrackInfo()] FAILED.", inException.GetErrorCode());
    }
    return nullptr;
}

OSStatus CAudioFileHeader::CAudioCDTrackInfoToCDText(const CAudioCDTrackInfo* inTrack, CDText* outBlock)
{
    if (inTrack == nullptr || outBlock == nullptr) {
        DoErrorDebug("ERROR: [CAudioFileHeader::CDTextRecordToCDText()] FAILED.", kStatusBadArgument);
        return kStatusBadArgument;
    }
    return SetCDText(&inTrack->GetISRC(), inTrack->GetPreEmphasis(), inTrack->GetCopyPermitted(),
                     inTrack->GetCDTextRecord(), outBlock);
}

OSStatus CAudioFileHeader::SetCDText(const CXString* inISRC, std::uint8_t inPreEmphasis,
                                     std::uint8_t inCopyPermitted, const CDTextRecord* inRecord, CDText* outBlock)
{
    if (outBlock == nullptr) {
        DoErrorDebug("ERROR: [CAudioFileHeader::CDTextRecordToCDText()] FAILED.", kStatusBadArgument);
        return kStatusBadArgument;
    }
    // Stands in for absent texts, so each field is still overwritten and a reused block keeps
    // nothing of its previous track.
    const CXString empty;
    if (inRecord != nullptr) {
        const CXString* texts[] = {&inRecord->title,    &inRecord->performer, &inRecord->songwriter,
                                   &inRecord->composer, &inRecord->arranger,  &inRecord->message};
        for (std::size_t index = 0; index < std::size(texts); ++index)
            StoreText(*texts[index], outBlock->texts[index]);
        // The block has one byte for the genre, so only the low eight bits survive: 0x0123 is
        // stored as 0x23.
        outBlock->genreCode = static_cast<std::uint8_t>(inRecord->genreCode & 0xFF);
    } else {
        for (std::size_t index = 0; index < CDText::kISRCIndex; ++index)
            StoreText(empty, outBlock->texts[index]);
        outBlock->genreCode = static_cast<std::uint8_t>(CAudioCDTrackInfo::kDefaultGenreCode);
    }
    // The ISRC is independent of the text record: it is stored even when inRecord is null, and
    // left blank when inISRC is null.
    StoreText(inISRC != nullptr ? *inISRC : empty, outBlock->texts[CDText::kISRCIndex]);
    outBlock->copyPermitted = inCopyPermitted;
    outBlock->preEmphasis = inPreEmphasis;
    outBlock->reserved = 0;
    return kStatusNoErr;
}
