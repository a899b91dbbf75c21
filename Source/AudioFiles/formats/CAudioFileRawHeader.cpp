/*
 * Describes headerless sample files purely from the caller's parameters. Load divides the data
 * fork behind the sample offset into whole frames, and the sound start follows the offset both
 * there and in InitializeAudioFilePrms. The save methods succeed without writing, so callers have
 * to ask IsSaveSupported first.
 */
#include "CAudioFileRawHeader.h"

#include <algorithm>
#include <limits>

#include "CAppError.h"
#include "CAudioFilePrms.h"
#include "CFile.h"
#include "CPhysicalFile.h"
#include "LException.h"
#include "StatusCodes.h"

OSStatus CAudioFileRawHeader::InitializeAudioFilePrms(CAudioFilePrms* inPrms)
{
    if (const CAudioFilePrms* prms = AdoptAudioFilePrms(inPrms); prms != nullptr)
        mSoundStartMarker = prms->GetSampleOffset();
    return kStatusNoErr;
}

OSStatus CAudioFileRawHeader::Load()
{
    try {
        CAudioFilePrms* prms = LException::ThrowIfNil(GetAudioFilePrms());
        CPhysicalFile* physicalFile = LException::ThrowIfNil(GetPhysicalFile());
        const std::uint64_t frameSize =
            static_cast<std::uint64_t>(prms->GetNumOfBytesPerSample()) * prms->GetNumOfChannels();
        // Without a frame size the division below would be by zero.
        if (frameSize == 0)
            return kStatusNoErr;
        const CFile* diskFile = LException::ThrowIfNil(physicalFile->GetOrgFile());
        const std::uint64_t length = static_cast<std::uint64_t>(std::max<std::int64_t>(diskFile->GetLength(), 0));
        const std::uint64_t offset = prms->GetSampleOffset();
        // The comparison comes first because the unsigned subtraction would wrap for an offset
        // past the end. With 1003 bytes, offset 100 and 4-byte frames, 903 / 4 gives 225 frames
        // and the last 3 bytes are ignored.
        const std::uint64_t frames = length > offset ? (length - offset) / frameSize : 0;
        // A file of more frames than the 32-bit count holds plays its first 2^32 - 1.
        prms->SetNumOfFrames(static_cast<std::uint32_t>(
            std::min<std::uint64_t>(frames, std::numeric_limits<std::uint32_t>::max())));
        mSoundStartMarker = prms->GetSampleOffset();
        return kStatusNoErr;
    } catch (const LException& inException) {
        DoErrorDebug("CAudioFileRawHeader::Load() failed", inException.GetErrorCode());
        return ToShortStatus(inException.GetErrorCode());
    }
}

OSStatus CAudioFileRawHeader::Save()
{
    return kStatusNoErr;
}

OSStatus CAudioFileRawHeader::SaveTo(CFile*)
{
    return kStatusNoErr;
}

bool CAudioFileRawHeader::IsSaveSupported()
{
    return false;
}

OSType CAudioFileRawHeader::GetAudioFileHeaderType()
{
    return kAudioFileHeaderTypeRaw;
}
