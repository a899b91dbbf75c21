/*
 * Stores and replaces the description of a CD track and manages the single counted reference it
 * may hold on an opened audio file. Both constructors and the assignment go through Init and so
 * share its rules for null arguments, while SetCDTextRecord replaces the text part alone.
 * SetAudioFile takes the reference and ReleaseAudioFile gives it up, each passing this object as
 * the holder. Because Init drops that reference, an audio file has to be set after Init, not
 * before it.
 */
#include "CAudioCDTrackInfo.h"

#include <new>

#include "CAppError.h"
#include "CPlayListDefaults.h"
#include "StatusCodes.h"

namespace {

// Null means "keep the current text"; a text that is given but empty still overwrites the old one.
void AssignIfGiven(CXString& ioText, const CXString* inText)
{
    if (inText != nullptr)
        ioText.Assign(*inText);
}

} // namespace

CAudioCDTrackInfo::CAudioCDTrackInfo()
{
    // A virtual call made in a constructor stops at this class, so an Init override in a derived
    // class does not run here.
    Init(nullptr, 0, 0, 0, nullptr, CPlayListDefaults::GetPLCDTrackPEDefaultValue(),
         CPlayListDefaults::GetPLCDTrackCPDefaultValue(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         kDefaultGenreCode);
}

CAudioCDTrackInfo::CAudioCDTrackInfo(const FSRef* inFile, std::uint64_t inPause, std::uint64_t inStart,
                                     std::uint64_t inEnd, ConstStringPtr inISRC, std::uint8_t inPreEmphasis,
                                     std::uint8_t inCopyPermitted, const CXString* inTitle,
                                     const CXString* inPerformer, const CXString* inSongwriter,
                                     const CXString* inComposer, const CXString* inArranger,
                                     const CXString* inMessage, std::int32_t inGenreCode)
{
    Init(inFile, inPause, inStart, inEnd, inISRC, inPreEmphasis, inCopyPermitted, inTitle, inPerformer, inSongwriter,
         inComposer, inArranger, inMessage, inGenreCode);
}

CAudioCDTrackInfo& CAudioCDTrackInfo::operator=(const CAudioCDTrackInfo& inOther)
{
    // Self-assignment has to stop here, because Init would release the audio file this object
    // holds.
    if (this == &inOther)
        return *this;
    // The named local keeps the characters behind GetStringPtr alive until Init has returned.
    const LStr255 isrc = inOther.mISRC.ToStr255();
    const CDTextRecord& text = inOther.mCDText;
    // All six text pointers are non-null, so every text is replaced and none is kept from before.
    Init(&inOther.mFile, inOther.mPause, inOther.mStart, inOther.mEnd, isrc.GetStringPtr(), inOther.mPreEmphasis,
         inOther.mCopyPermitted, &text.title, &text.performer, &text.songwriter, &text.composer, &text.arranger,
         &text.message, text.genreCode);
    return *this;
}

CAudioCDTrackInfo::~CAudioCDTrackInfo()
{
    ReleaseAudioFile();
}

void CAudioCDTrackInfo::ReleaseAudioFile()
{
    if (mAudioFile != nullptr)
        mAudioFile->Release(this);
    // Clearing the pointer lets Init, SetAudioFile and the destructor call this repeatedly without
    // releasing one reference twice.
    mAudioFile = nullptr;
}

void CAudioCDTrackInfo::SetAudioFile(CReferenceable* inAudioFile)
{
    // Setting the file already held takes no second reference, so one release stays enough.
    if (inAudioFile == mAudioFile)
        return;
    // The new reference comes before the old release: if the old file kept the new one alive,
    // releasing first could destroy the new one.
    if (inAudioFile != nullptr)
        inAudioFile->AddRef(this);
    ReleaseAudioFile();
    mAudioFile = inAudioFile;
}

OSStatus CAudioCDTrackInfo::Init(const FSRef* inFile, std::uint64_t inPause, std::uint64_t inStart,
                                 std::uint64_t inEnd, ConstStringPtr inISRC, std::uint8_t inPreEmphasis,
                                 std::uint8_t inCopyPermitted, const CXString* inTitle, const CXString* inPerformer,
                                 const CXString* inSongwriter, const CXString* inComposer,
                                 const CXString* inArranger, const CXString* inMessage, std::int32_t inGenreCode)
{
    try {
        ReleaseAudioFile();
        if (inFile != nullptr)
            mFile = *inFile;
        else
            mFile.Clear();
        mPause = inPause;
        mStart = inStart;
        mEnd = inEnd;
        if (inISRC != nullptr)
            mISRC.Assign(inISRC);
        else
            mISRC.Clear();
        mPreEmphasis = inPreEmphasis;
        mCopyPermitted = inCopyPermitted;
        // The fields are stored in order without rollback. If assigning the performer throws, the
        // positions, flags and title are already new, while the later texts and the genre code
        // keep their old values.
        AssignIfGiven(mCDText.title, inTitle);
        AssignIfGiven(mCDText.performer, inPerformer);
        AssignIfGiven(mCDText.songwriter, inSongwriter);
        AssignIfGiven(mCDText.composer, inComposer);
        AssignIfGiven(mCDText.arranger, inArranger);
        AssignIfGiven(mCDText.message, inMessage);
        mCDText.genreCode = inGenreCode;
        return kStatusNoErr;
    } catch (const LException& error) {
        DoErrorDebug("ERROR: [CAudioCDTrackInfo::Initialize] FAILED.", error.GetErrorCode());
        return ToShortStatus(error.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("ERROR: [CAudioCDTrackInfo::Initialize] FAILED.", kStatusMemFull);
        return kStatusMemFull;
    }
}

OSStatus CAudioCDTrackInfo::SetCDTextRecord(const CDTextRecord* inRecord)
{
    try {
        // The check throws inside the try block, so a null record ends in the LException handler
        // below before any text has changed.
        LException::ThrowIfNil(inRecord);
        mCDText.title.Assign(inRecord->title);
        mCDText.performer.Assign(inRecord->performer);
        mCDText.songwriter.Assign(inRecord->songwriter);
        mCDText.composer.Assign(inRecord->composer);
        mCDText.arranger.Assign(inRecord->arranger);
        mCDText.message.Assign(inRecord->message);
        mCDText.genreCode = inRecord->genreCode;
        return kStatusNoErr;
    } catch (const LException& error) {
        DoErrorDebug("ERROR: [CAudioCDTrackInfo::SetCDTextRecord] FAILED.", error.GetErrorCode());
        return ToShortStatus(error.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("ERROR: [CAudioCDTrackInfo::SetCDTextRecord] FAILED.", kStatusMemFull);
        return kStatusMemFull;
    }
}

OSStatus CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(TPPArray<CAudioCDTrackInfo*>* ioArray)
{
    try {
        LException::ThrowIfNil(ioArray);
        // Indices are one-based and include the count: an array of three visits 1, 2 and 3.
        for (ArrayIndex index = 1; index <= ioArray->GetCount(); ++index) {
            CAudioCDTrackInfo* info = (*ioArray)[index];
            if (info != nullptr)
                info->Release(ioArray);
        }
        // Emptying waits until after the loop so that the count and indices hold still, and it
        // drops pointers whose objects may have died with their last reference.
        ioArray->RemoveAllItems();
        return kStatusNoErr;
    } catch (const LException& error) {
        DoErrorDebug("CAudioCDROMBurner::ReleaseAudioFiles failed", error.GetErrorCode());
        return ToShortStatus(error.GetErrorCode());
    }
}
