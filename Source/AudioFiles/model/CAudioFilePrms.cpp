/*
 * Copies, converts and streams the parameters of an audio file. The loop and MIDI parts are held
 * by value and cross the interface as whole copies, so callers never get a pointer into the
 * record. ReadFromStream and WriteToStream go through the fields in the same order, and a change
 * to one needs the same change in the other.
 */
#include "CAudioFilePrms.h"

#include "CNumericalUtilities.h"
#include "CXStream.h"
#include "StatusCodes.h"

// The bases are default-constructed rather than copied, so the new object does not inherit the
// source's reference count.
CAudioFilePrms::CAudioFilePrms(const CAudioFilePrms& inOther)
    : CStreamUser(),
      CReferenceable(),
      mChannels(inOther.mChannels),
      mFrames(inOther.mFrames),
      mSampleOffset(inOther.mSampleOffset),
      mBitsPerSample(inOther.mBitsPerSample),
      mSamplingFreq(inOther.mSamplingFreq),
      mSecondFloat(inOther.mSecondFloat),
      mFineTune(inOther.mFineTune),
      mTempo(inOther.mTempo),
      mLoop(inOther.mLoop),
      mMidi(inOther.mMidi),
      mFileType(inOther.mFileType),
      mByteOrder(inOther.mByteOrder),
      mFloats(inOther.mFloats)
{
}

CAudioFilePrms& CAudioFilePrms::operator=(const CAudioFilePrms& inOther)
{
    // Only the parameters are assigned; the base classes are left alone, so references held on
    // this object still count.
    mChannels = inOther.mChannels;
    mFrames = inOther.mFrames;
    mSampleOffset = inOther.mSampleOffset;
    mBitsPerSample = inOther.mBitsPerSample;
    mSamplingFreq = inOther.mSamplingFreq;
    mSecondFloat = inOther.mSecondFloat;
    mFineTune = inOther.mFineTune;
    mLoop = inOther.mLoop;
    mMidi = inOther.mMidi;
    mFileType = inOther.mFileType;
    mByteOrder = inOther.mByteOrder;
    mFloats = inOther.mFloats;
    return *this;
}

void CAudioFilePrms::SetAudioLoop(const CAudioLoop* inLoop)
{
    if (inLoop != nullptr)
        mLoop = *inLoop;
}

void CAudioFilePrms::GetAudioLoop(CAudioLoop* outLoop) const
{
    if (outLoop != nullptr)
        *outLoop = mLoop;
}

void CAudioFilePrms::SetAudioMidiPrms(const CAudioMidiPrms* inMidi)
{
    if (inMidi != nullptr)
        mMidi = *inMidi;
}

void CAudioFilePrms::GetAudioMidiPrms(CAudioMidiPrms* outMidi) const
{
    if (outMidi != nullptr)
        *outMidi = mMidi;
}

void CAudioFilePrms::SetNumOfSamples(std::uint32_t inSamples)
{
    // Channels must be set first. With 2 channels, 1001 samples give 500 frames, and
    // GetNumOfSamples then returns 1000. With 0 channels the old frame count stays, which avoids a
    // division by zero.
    if (mChannels != 0)
        mFrames = inSamples / mChannels;
}

std::uint16_t CAudioFilePrms::GetNumOfBytesPerSample() const
{
    return static_cast<std::uint16_t>(CNumericalUtilities::Bits2Bytes(mBitsPerSample));
}

OSStatus CAudioFilePrms::ReadFromStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    // The marker is noted before the first field so that the length covers the nested loop and
    // MIDI data too.
    const std::int64_t before = inStream->GetMarker();
    *inStream >> mChannels >> mFrames >> mBitsPerSample >> mSamplingFreq >> mSecondFloat >> mFineTune >> mFileType >>
        mByteOrder >> mFloats;
    // The loop and MIDI records sit between the float flag and the sample offset, so a change in
    // their stored size moves the offset and alters the 53-byte total.
    mLoop.ReadFromStream(inStream);
    mMidi.ReadFromStream(inStream);
    *inStream >> mSampleOffset;
    // The length is optional; a caller that passes null still gets the record read.
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}

OSStatus CAudioFilePrms::WriteToStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    // The length is the distance the marker moves from here, not a value taken from kStoredSize.
    const std::int64_t before = inStream->GetMarker();
    *inStream << mChannels << mFrames << mBitsPerSample << mSamplingFreq << mSecondFloat << mFineTune << mFileType
              << mByteOrder << mFloats;
    mLoop.WriteToStream(inStream);
    mMidi.WriteToStream(inStream);
    *inStream << mSampleOffset;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}
