#pragma once
// CDDPImageWriter: makes a DDP 2.00 image of a disc from its rendered audio
// (16-bit stereo 44.1 kHz little-endian samples) and its track layout: the
// disc description (its ISRC field is the disc's UPC/EAN, its CD-Text the
// disc's) and one description per track, whose pause is the length of the
// track's index 00 part and whose start is its index 01, both in sample
// frames on the rendered audio.
//
// Every index is rounded down to a sector (588 frames) once. The first
// track's index 01 lies at least 150 sectors (00:02:00) into the image: a
// shorter first pause is lengthened with silence in front of the audio, with
// a warning. The audio is never cut: the image is zero-padded to a whole
// sector, and the map and the lead-out count the padded length. An invalid
// ISRC or UPC/EAN is left out of the PQ records and the CD-Text, with a
// warning; a track shorter than 4 seconds is written with a warning, and so
// is a CD-Text text cut to its longest or with characters CD-Text lacks. The
// PlayList's DDP export renders the audio, passes its layout here and
// reports the warnings.

#include <cstdint>
#include <string>
#include <vector>

#include "CMD5Encoder.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CAudioCDTrackInfo;
class CDDPFileManager;
class CXStream;

class CDDPImageWriter {
public:
    static constexpr std::uint64_t kMinFirstIndexSectors = 150;
    // 4 seconds: a track shorter than this, its pause included, is written
    // with a warning.
    static constexpr std::uint64_t kMinTrackSectors = 300;
    // 99:59:74, the last time a PQ record can hold, in sectors.
    static constexpr std::uint64_t kMaxSectors = (99 * 60 + 59) * 75 + 74;
    static constexpr std::int64_t kCopyChunk = 1 << 20;
    // The map holds the first track's index 01 in four digits.
    static constexpr std::uint64_t kMaxMapPreGapSectors = 9999;

    // Fills a reset manager with the DDPID record, the PQ records and the
    // CD-Text of the layout (the CD-Text only when inWithCDText is set).
    // kStatusDDPTooManyTracks for no track or more than 99, kStatusDDPTimeOrder
    // for indices out of order or past the audio, kStatusDDPBadTime when the
    // image would run past 99:59:74 or the first track start after 9999 sectors.
    OSStatus BuildRecords(CDDPFileManager& ioManager, const CAudioCDTrackInfo& inDisc,
                          const TPPArray<CAudioCDTrackInfo*>& inTracks, std::uint64_t inAudioFrames,
                          bool inWithCDText);

    // Builds the records and writes the whole image into the folder (made when
    // missing): the audio image, the PQ descriptors, the CD-Text, the map, the
    // identification and the checksum file over all of them. The source is
    // read from its start for inAudioFrames frames. The files are written and
    // synced in a folder of their own inside the delivery folder and replace
    // an image there only once all of them are on disk: a failure leaves the
    // old image as it was and removes the new files.
    OSStatus WriteImage(const std::string& inFolder, CXStream* inAudio, const CAudioCDTrackInfo& inDisc,
                        const TPPArray<CAudioCDTrackInfo*>& inTracks, std::uint64_t inAudioFrames, bool inWithCDText);

    // What keeps a layout off a disc: a track whose index 01 falls in the
    // sector of the previous track's index 01 (or before it), or a track
    // whose pause begins before the previous track starts.
    enum class OrderFault { kNone, kSameSector, kPauseBeforePrevious };
    // The first such fault of the layout, with its track (numbered from 1)
    // in outTrack; kNone and 0 when every track follows the one before.
    // BuildRecords refuses such a layout with kStatusDDPTimeOrder.
    static OrderFault FindOrderFault(const TPPArray<CAudioCDTrackInfo*>& inTracks, std::uint32_t* outTrack);

    const std::vector<std::string>& GetWarnings() const { return mWarnings; }
    // Silence put in front of the audio, and the padded image, in sectors.
    std::uint64_t GetLeadInSectors() const { return mLeadInSectors; }
    std::uint64_t GetImageSectors() const { return mImageSectors; }
    std::uint64_t GetFirstIndexSectors() const { return mFirstIndexSectors; }

    // The folder inside the delivery folder where a new fileset is made,
    // and its name once the fileset is whole and synced (the moment the new
    // image replaces the old one): its files are then moved into the
    // delivery folder, the list of them first written beside them.
    static constexpr const char* kStagingFolderName = ".velmora-ddp-new";
    static constexpr const char* kReadyFolderName = ".velmora-ddp-ready";
    static constexpr const char* kFilesetListName = "FILESET";

    // Finishes what an export stopped while it replaced an image left in the
    // folder: a whole new fileset is moved in (and a file the new image has
    // not, removed), a partial one is removed, so that the folder holds one
    // image, the old or the new. Nothing to finish is 0; else 0 or the
    // failure status.
    static OSStatus FinishInterruptedExport(const std::string& inFolder);

private:
    void Warn(std::string inText);
    // Writes every file of the image into inFolder.
    OSStatus WriteFileset(const std::string& inFolder, CXStream* inAudio, const CAudioCDTrackInfo& inDisc,
                          const TPPArray<CAudioCDTrackInfo*>& inTracks, std::uint64_t inAudioFrames,
                          bool inWithCDText);
    // Writes the audio image and digests it on the way.
    OSStatus WriteAudio(const std::string& inPath, CXStream* inAudio, std::uint64_t inAudioFrames,
                        CMD5Encoder::Digest& outDigest) const;

    std::vector<std::string> mWarnings;
    std::uint64_t mLeadInSectors = 0;
    std::uint64_t mImageSectors = 0;
    std::uint64_t mFirstIndexSectors = 0;
};
