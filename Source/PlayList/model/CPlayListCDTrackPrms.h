#pragma once
// CPlayListCDTrackPrms: one CD track of the PlayList. It says where the track
// begins on the PlayList timeline (its start, index 01), how long its pause
// (index 00 part) is, how long the track runs, its subcode data (ISRC,
// copy-protected and pre-emphasis flags), its title, comment and CD-Text, and
// which region owns it. Derived: from = start − pause, to = start + length.
// Setting the start keeps the pause (cut down so that from never goes below
// 0); setting the pause moves only from.
//
// Track IDs come from one counter; a record read from a stream keeps its
// stored ID and moves the counter past it, so that no new record can take an
// ID a loaded one has.

#include <cstdint>
#include <string>

#include "CAudioCDTrackInfo.h"
#include "CXString.h"
#include "MacTypes.h"

class CXStream;

class CPlayListCDTrackPrms {
public:
    static constexpr OSType kProjectIDCode = TypeCode("????");
    static constexpr float kProjectVersion = 1.1f;

    CPlayListCDTrackPrms(std::uint32_t inStart, std::uint32_t inPause, std::uint32_t inLength, const CXString& inTitle,
                         std::int32_t inOwnerID, const std::string& inISRC, std::uint8_t inCopyProtected,
                         std::uint8_t inPreEmphasis, const CXString& inComment = CXString());
    // A copy with a new ID; a null source gives a default record.
    explicit CPlayListCDTrackPrms(const CPlayListCDTrackPrms* inSource);
    CPlayListCDTrackPrms(const CPlayListCDTrackPrms&) = delete;
    CPlayListCDTrackPrms& operator=(const CPlayListCDTrackPrms&) = delete;
    virtual ~CPlayListCDTrackPrms() = default;

    std::int32_t GetCDTrackItemID() const { return mID; }
    std::uint32_t GetCDTrackStart() const { return mStart; }
    std::uint32_t GetCDTrackPause() const { return mPause; }
    std::uint32_t GetCDTrackLength() const { return mLength; }
    std::uint32_t GetCDTrackFrom() const { return mStart - mPause; }
    std::uint32_t GetCDTrackTo() const { return mStart + mLength; }
    const std::string& GetCDTrackISRCCode() const { return mISRC; }
    std::uint8_t IsCDTrackCopyProtected() const { return mCopyProtected; }
    std::uint8_t HasCDTrackEmphasis() const { return mPreEmphasis; }
    const CXString& GetCDTrackTitle() const { return mTitle; }
    const CXString& GetCDTrackComment() const { return mComment; }
    // The CD-Text (title included) with genre code 1.
    CDTextRecord GetCDTextRecord() const;
    std::uint8_t GetPauseAutoModeOn() const { return mPauseAutoMode; }
    std::uint8_t IsItemSelected() const { return mSelected; }
    std::int32_t GetOwnerID() const { return mOwnerID; }

    void SetCDTrackStart(std::uint32_t inStart);
    void SetCDTrackPause(std::uint32_t inPause);
    void SetCDTrackLength(std::uint32_t inLength) { mLength = inLength; }
    void SetCDTrackISRCCode(const std::string& inISRC) { mISRC = inISRC; }
    void SetCDTrackCopyProtected(std::uint8_t inOn) { mCopyProtected = inOn; }
    void SetCDTrackEmphasis(std::uint8_t inOn) { mPreEmphasis = inOn; }
    void SetCDTrackTitle(const CXString& inTitle) { mTitle = inTitle; }
    void SetCDTrackComment(const CXString& inComment) { mComment = inComment; }
    // Performer, songwriter, composer, arranger and message; not the title.
    void SetCDTextRecord(const CDTextRecord& inRecord);
    void SetPauseAutoModeOn(std::uint8_t inOn) { mPauseAutoMode = inOn; }
    void SetItemSelected(std::uint8_t inOn) { mSelected = inOn; }
    void SetOwnerID(std::int32_t inID) { mOwnerID = inID; }

    // Big-endian: ID, length, ISRC, flags, owner, title, comment, start, pause.
    OSStatus WriteInternalDataToStream(CXStream* inStream) const;
    OSStatus ReadInternalDataFromStream(CXStream* inStream);

    // Project data: the ID code '????', the version (1.1 as a float), the
    // internal data, then performer, songwriter, composer, arranger and
    // message. 2397 without a stream; reading another client's block
    // answers 5923 and a short or broken block its stream status, the record
    // unchanged in both cases. outLength (may be null) gets the bytes passed.
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) const;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength);

    static std::int32_t PeekNextTrackID();

private:
    struct Stored {
        std::int32_t id = 0;
        std::uint32_t length = 0, start = 0, pause = 0;
        std::string isrc, title, comment;
        std::uint8_t copyProtected = 0, preEmphasis = 0, selected = 0, pauseAutoMode = 0;
        std::int32_t owner = 0;
    };
    // The internal data as stored (throws on a stream failure) and its taking over.
    static Stored ReadStored(CXStream& ioStream);
    void Apply(const Stored& inStored);

    std::int32_t mID;
    std::uint32_t mStart = 0;
    std::uint32_t mPause = 0;
    std::uint32_t mLength = 0;
    std::string mISRC;
    std::uint8_t mCopyProtected = 1;
    std::uint8_t mPreEmphasis = 0;
    CXString mTitle;
    CXString mComment;
    CXString mPerformer;
    CXString mSongwriter;
    CXString mComposer;
    CXString mArranger;
    CXString mMessage;
    std::uint8_t mSelected = 0;
    std::uint8_t mPauseAutoMode = 1;
    std::int32_t mOwnerID = 0;
};
