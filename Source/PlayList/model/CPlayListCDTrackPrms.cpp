#include "CPlayListCDTrackPrms.h"

#include <algorithm>
#include <atomic>

#include "CPlayList.h"
#include "CXStream.h"
#include "LException.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

std::atomic<std::int32_t> gCDTrackItemIDSeed{1};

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

} // namespace

CPlayListCDTrackPrms::CPlayListCDTrackPrms(std::uint32_t inStart, std::uint32_t inPause, std::uint32_t inLength,
                                           const CXString& inTitle, std::int32_t inOwnerID, const std::string& inISRC,
                                           std::uint8_t inCopyProtected, std::uint8_t inPreEmphasis,
                                           const CXString& inComment)
    : mID(gCDTrackItemIDSeed.fetch_add(1)), mLength(inLength), mISRC(inISRC), mCopyProtected(inCopyProtected),
      mPreEmphasis(inPreEmphasis), mTitle(inTitle), mComment(inComment), mOwnerID(inOwnerID)
{
    SetCDTrackStart(inStart);
    SetCDTrackPause(inPause);
}

CPlayListCDTrackPrms::CPlayListCDTrackPrms(const CPlayListCDTrackPrms* inSource)
    : mID(gCDTrackItemIDSeed.fetch_add(1)), mCopyProtected(CPlayList::GetPLCDTrackCPDefaultValue()),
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

std::int32_t CPlayListCDTrackPrms::PeekNextTrackID()
{
    return gCDTrackItemIDSeed.load();
}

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

void CPlayListCDTrackPrms::SetCDTextRecord(const CDTextRecord& inRecord)
{
    mPerformer = inRecord.performer;
    mSongwriter = inRecord.songwriter;
    mComposer = inRecord.composer;
    mArranger = inRecord.arranger;
    mMessage = inRecord.message;
}

OSStatus CPlayListCDTrackPrms::WriteInternalDataToStream(CXStream* inStream) const
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        CXStream& s = *inStream;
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
        CXStream& s = *inStream;
        int id = 0, owner = 0;
        unsigned int length = 0, start = 0, pause = 0;
        std::uint8_t copy = 0, emphasis = 0, selected = 0, autoMode = 0;
        s >> id >> length;
        std::string isrc = ReadText(s);
        s >> copy >> emphasis >> selected >> autoMode >> owner;
        std::string title = ReadText(s);
        std::string comment = ReadText(s);
        s >> start >> pause;
        mID = id;
        // The next new record never takes an ID that a read one holds.
        std::int32_t seed = gCDTrackItemIDSeed.load();
        while (seed <= id && !gCDTrackItemIDSeed.compare_exchange_weak(seed, id + 1)) {
        }
        mLength = length;
        mISRC = std::move(isrc);
        mCopyProtected = copy;
        mPreEmphasis = emphasis;
        mSelected = selected;
        mPauseAutoMode = autoMode;
        mOwnerID = owner;
        mTitle = CXString(title);
        mComment = CXString(comment);
        mStart = start;
        mPause = std::min(pause, start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
}
