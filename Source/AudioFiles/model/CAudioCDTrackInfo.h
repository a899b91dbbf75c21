#pragma once
// The description of one track of an audio CD (or, in the disc's place, of the
// whole disc) as the audio files with disc-image data, the PlayList, the CD
// burner and the DDP import exchange it: the track's file, pause, start and
// end in sample frames, ISRC, pre-emphasis and copy-permitted flags and
// CD-Text. CDTextRecord is the CD-Text of one track or of the disc. Lists of
// descriptions are TPPArray<CAudioCDTrackInfo*> arrays holding one reference
// per entry.

#include <cstdint>

#include "CReferenceable.h"
#include "CXString.h"
#include "FSRef.h"
#include "MacTypes.h"
#include "TPPArray.h"

// The six CD-Text texts and the genre code.
class CDTextRecord {
public:
    CDTextRecord() = default;
    CDTextRecord(const CDTextRecord&) = default;
    CDTextRecord& operator=(const CDTextRecord&) = default;
    virtual ~CDTextRecord() = default;

    CXString title;
    CXString performer;
    CXString songwriter;
    CXString composer;
    CXString arranger;
    CXString message;
    std::int32_t genreCode = 0; // set by the record's holder
};

class CAudioCDTrackInfo : public CReferenceable {
public:
    static constexpr std::int32_t kDefaultGenreCode = 1;

    // No file, positions 0, an empty ISRC, the PlayList's default flags, no
    // texts, genre code 1.
    CAudioCDTrackInfo();
    CAudioCDTrackInfo(const FSRef* inFile, std::uint64_t inPause, std::uint64_t inStart, std::uint64_t inEnd,
                      ConstStringPtr inISRC, std::uint8_t inPreEmphasis, std::uint8_t inCopyPermitted,
                      const CXString* inTitle, const CXString* inPerformer, const CXString* inSongwriter,
                      const CXString* inComposer, const CXString* inArranger, const CXString* inMessage,
                      std::int32_t inGenreCode);
    CAudioCDTrackInfo(const CAudioCDTrackInfo&) = delete;
    // Re-initialises this description from the other one; the other's audio
    // file is not taken over and this one's is released.
    CAudioCDTrackInfo& operator=(const CAudioCDTrackInfo& inOther);
    ~CAudioCDTrackInfo() override;

    // Releases the held audio file, then stores every argument; a null file
    // clears the reference, a null ISRC gives an empty one, a null text keeps
    // the current text. 0, or the code of a failure.
    virtual OSStatus Init(const FSRef* inFile, std::uint64_t inPause, std::uint64_t inStart, std::uint64_t inEnd,
                          ConstStringPtr inISRC, std::uint8_t inPreEmphasis, std::uint8_t inCopyPermitted,
                          const CXString* inTitle, const CXString* inPerformer, const CXString* inSongwriter,
                          const CXString* inComposer, const CXString* inArranger, const CXString* inMessage,
                          std::int32_t inGenreCode);
    // Copies the six texts and the genre code; 'nilP' (as a 16-bit status)
    // without a record.
    virtual OSStatus SetCDTextRecord(const CDTextRecord* inRecord);
    virtual CDTextRecord* GetCDTextRecord() { return &mCDText; }
    const CDTextRecord* GetCDTextRecord() const { return &mCDText; }

    // Releases every description of the array and empties it; 'nilP' (as a
    // 16-bit status) without an array.
    static OSStatus ReleaseCDTrackFileInfoArray(TPPArray<CAudioCDTrackInfo*>* ioArray);

    const FSRef& GetFile() const { return mFile; }
    std::uint64_t GetPause() const { return mPause; }
    std::uint64_t GetStart() const { return mStart; }
    std::uint64_t GetEnd() const { return mEnd; }
    const CXString& GetISRC() const { return mISRC; }
    std::uint8_t GetPreEmphasis() const { return mPreEmphasis; }
    std::uint8_t GetCopyPermitted() const { return mCopyPermitted; }

    // The audio file the CD burner opened for the track (one reference held,
    // taken here); released by the next Init and by the destructor.
    void SetAudioFile(CReferenceable* inAudioFile);
    CReferenceable* GetAudioFile() const { return mAudioFile; }

private:
    void ReleaseAudioFile();

    FSRef mFile;
    std::uint64_t mPause = 0;
    std::uint64_t mStart = 0;
    std::uint64_t mEnd = 0;
    CXString mISRC;
    std::uint8_t mPreEmphasis = 0;
    std::uint8_t mCopyPermitted = 1;
    CDTextRecord mCDText;
    CReferenceable* mAudioFile = nullptr;
};
