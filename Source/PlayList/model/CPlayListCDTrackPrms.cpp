/*
 * Keeps the data of one CD track and moves it to and from a stream. Reading goes in two steps, for
 * the bare internal data as well as for the whole project block: ReadStored collects the values in
 * a Stored, then Apply puts them into the record, so a stream that fails midway changes nothing.
 * No tags separate the stored fields, so writer and reader must name them in the same order. The
 * pause never exceeds the start; the setters and Apply each enforce this, because the derived
 * start minus pause is unsigned.
 */
#include "CPlayListCDTrackPrms.h"

#include <algorithm>
#include <atomic>

#include "AudioEngineStatus.h"
#include "CPlayList.h"
#include "CXStream.h"
#include "LException.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

// Holds the next ID to hand out: fetch_add returns the value before the addition, so the first
// record gets 1.
std::atomic<std::int32_t> gCDTrackItemIDSeed{1};

// Texts travel as Pascal strings. A Str255 has a length byte and room for 255 bytes, so longer
// text cannot be stored whole.
void WriteText(CXStream& ioStream, const std::string& inText)
{
    const LStr255 text = CXString(inText).ToStr255();
    ioStream.WritePString(text.GetStringPtr());
}

std::string ReadText(CXStream& ioStream)
{
    Str255 text{};
    ioStream.ReadPString(text);
    return CXString(text).GetUTF8();
}

// Runs a read or write of project data: 2397 without a stream, a stream
// failure as the status, the bytes passed to outLength (may be null) in
// every case.
template <class Operation>
OSStatus MeasuredStreamRun(CXStream* inStream, std::uint32_t* outLength, Operation inOperation)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    // The length is the distance the marker moves: from 100 to 164 it is 64.
    const std::int64_t from = inStream->GetMarker();
    OSStatus status = kStatusNoErr;
    try {
        status = inOperation(*inStream);
    } catch (const LException& e) {
        status = e.GetErrorCode();
    }
    // Computed after the catch, so that a run broken off by an exception still reports how far it
    // got.
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - from);
    return status;
}

} // namespace

CPlayListCDTrackPrms::CPlayListCDTrackPrms(std::uint32_t inStart, std::uint32_t inPause, std::uint32_t inLength,
                                           const CXString& inTitle, std::int32_t inOwnerID, const std::string& inISRC,
                                           std::uint8_t inCopyProtected, std::uint8_t inPreEmphasis,
                                           const CXString& inComment)
    : mID(gCDTrackItemIDSeed.fetch_add(1)), mLength(inLength), mISRC(inISRC), mCopyProtected(inCopyProtected),
      mPreEmphasis(inPreEmphasis), mTitle(inTitle), mComment(inComment), mOwnerID(inOwnerID)
{
    // The start must come first: mStart is still 0 here, and SetCDTrackPause would cut any pause
    // to 0. With start 1000 and pause 1500 the pause becomes 1000.
    SetCDTrackStart(inStart);
    SetCDTrackPause(inPause);
}

// The initial values count for a null source. The ID is not copied but the owner is, so the copy
// belongs to the same region until SetOwnerID changes that.
CPlayListCDTrackPrms::CPlayListCDTrackPrms(const CPlayListCDTrackPrms* inSource)
    : mID(gCDTrackItemIDSeed.fetch_add(1)), mCopyProtected(CPlayList::GetPLCDTrackCopyProtectedDefault()),
      mPreEmphasis(CPlayList::GetPLCDTrackPEDefaultValue())
{
    if (inSource == nullptr)
        return;
    mStart = inSource->mStart;
    mPause = inSource->mPause;
    mLength = inSource->mLength;
    mISRC = inSource->mISRC;
    mCopyProtected = inSource->mCopyProtected;
    mPreEmphasis = inSource->mPreEmphasis;
    mTitle = inSource->mTitle;
    mComment = inSource->mComment;
    mPerformer = inSource->mPerformer;
    mSongwriter = inSource->mSongwriter;
    mComposer = inSource->mComposer;
    mArranger = inSource->mArranger;
    mMessage = inSource->mMessage;
    mSelected = inSource->mSelected;
    mPauseAutoMode = inSource->mPauseAutoMode;
    mOwnerID = inSource->mOwnerID;
}

// Reserves nothing: a record constructed after this call takes the ID it returned.
std::int32_t CPlayListCDTrackPrms::PeekNextTrackID()
{
    return gCDTrackItemIDSeed.load();
}

// A pause cut here does not grow back: start 500 with pause 300, moved to 200, has pause 200, and
// keeps 200 when the start returns to 500.
void CPlayListCDTrackPrms::SetCDTrackStart(std::uint32_t inStart)
{
    mStart = inStart;
    mPause = std::min(mPause, inStart);
}

void CPlayListCDTrackPrms::SetCDTrackPause(std::uint32_t inPause)
{
    mPause = std::min(inPause, mStart);
}

CDTextRecord CPlayListCDTrackPrms::GetCDTextRecord() const
{
    CDTextRecord record;
    record.title = mTitle;
    record.performer = mPerformer;
    record.songwriter = mSongwriter;
    record.composer = mComposer;
    record.arranger = mArranger;
    record.message = mMessage;
    record.genreCode = CAudioCDTrackInfo::kDefaultGenreCode;
    return record;
}

// The genre code in inRecord is dropped, so GetCDTextRecord answers the default again.
void CPlayListCDTrackPrms::SetCDTextRecord(const CDTextRecord& inRecord)
{
    mPerformer = inRecord.performer;
    mSongwriter = inRecord.songwriter;
    mComposer = inRecord.composer;
    mArranger = inRecord.arranger;
    mMessage = inRecord.message;
}

// Leaves out the five CD-Text fields other than the title; WriteProjectData appends them itself.
OSStatus CPlayListCDTrackPrms::WriteInternalDataToStream(CXStream* inStream) const
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        CXStream& s = *inStream;
        // The casts pick the same types that ReadStored extracts, which keeps both sides in step.
        s << static_cast<int>(mID) << static_cast<unsigned int>(mLength);
        WriteText(s, mISRC);
        s << mCopyProtected << mPreEmphasis << mSelected << mPauseAutoMode << static_cast<int>(mOwnerID);
        WriteText(s, mTitle.GetUTF8());
        WriteText(s, mComment.GetUTF8());
        s << static_cast<unsigned int>(mStart) << static_cast<unsigned int>(mPause);
        return kStatusNoErr;
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
}

OSStatus CPlayListCDTrackPrms::ReadInternalDataFromStream(CXStream* inStream)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        Apply(ReadStored(*inStream));
        return kStatusNoErr;
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
}

CPlayListCDTrackPrms::Stored CPlayListCDTrackPrms::ReadStored(CXStream& ioStream)
{
    Stored stored;
    int id = 0, owner = 0;
    unsigned int length = 0, start = 0, pause = 0;
    ioStream >> id >> length;
    stored.isrc = ReadText(ioStream);
    ioStream >> stored.copyProtected >> stored.preEmphasis >> stored.selected >> stored.pauseAutoMode >> owner;
    stored.title = ReadText(ioStream);
    stored.comment = ReadText(ioStream);
    ioStream >> start >> pause;
    stored.id = id;
    stored.owner = owner;
    stored.length = length;
    stored.start = start;
    stored.pause = pause;
    return stored;
}

void CPlayListCDTrackPrms::Apply(const Stored& inStored)
{
    mID = inStored.id;
    // The next new record never takes an ID that a read one holds.
    std::int32_t seed = gCDTrackItemIDSeed.load();
    // At INT32_MAX adding one would overflow, so the target stays there.
    const std::int32_t next = inStored.id < INT32_MAX ? inStored.id + 1 : INT32_MAX;
    // A failed exchange reloads seed, so the loop also ends when another thread has raised the
    // counter far enough. Stored ID 41 moves a counter at 10 to 42; stored ID 5 leaves it.
    while (seed < next && !gCDTrackItemIDSeed.compare_exchange_weak(seed, next)) {
    }
    mLength = inStored.length;
    mISRC = inStored.isrc;
    mCopyProtected = inStored.copyProtected;
    mPreEmphasis = inStored.preEmphasis;
    mSelected = inStored.selected;
    mPauseAutoMode = inStored.pauseAutoMode;
    mOwnerID = inStored.owner;
    mTitle = CXString(inStored.title);
    mComment = CXString(inStored.comment);
    mStart = inStored.start;
    // Cut again on loading, so that a stored pause of 900 with start 600 becomes 600.
    mPause = std::min(inStored.pause, inStored.start);
}

OSStatus CPlayListCDTrackPrms::WriteProjectData(CXStream* inStream, std::uint32_t* outLength) const
{
    return MeasuredStreamRun(inStream, outLength, [&](CXStream& s) {
        s << static_cast<int>(kProjectIDCode) << kProjectVersion;
        const OSStatus status = WriteInternalDataToStream(&s);
        // WriteInternalDataToStream turns exceptions into a status, so it has to be checked here
        // before more is written. An exception from WriteText goes to MeasuredStreamRun instead.
        if (status == kStatusNoErr)
            for (const CXString* text : {&mPerformer, &mSongwriter, &mComposer, &mArranger, &mMessage})
                WriteText(s, text->GetUTF8());
        return status;
    });
}

OSStatus CPlayListCDTrackPrms::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return MeasuredStreamRun(inStream, outLength, [&](CXStream& s) {
        int code = 0;
        float version = 0.0f;
        s >> code;
        // Checked before anything else is read, so outLength then covers just the code.
        if (static_cast<OSType>(code) != kProjectIDCode)
            return kStatusProjectDataForeign;
        s >> version;
        // Everything is read before anything of the record changes.
        const Stored stored = ReadStored(s);
        // The indexes follow the order of the list in WriteProjectData; a change there needs the
        // same change here.
        std::string texts[5];
        for (std::string& text : texts)
            text = ReadText(s);
        Apply(stored);
        mPerformer = CXString(texts[0]);
        mSongwriter = CXString(texts[1]);
        mComposer = CXString(texts[2]);
        mArranger = CXString(texts[3]);
        mMessage = CXString(texts[4]);
        return kStatusNoErr;
    });
}
