#pragma once
// CAudioFileOverview: the waveform overview (the peak data that waveform
// views draw) of one physical audio file. It fixes how the physical file asks
// for overviews, has them rebuilt over a range and has them patched after a
// cut or a replacement; it holds the audio file whose samples the overview
// is made from, reports progress through its progress user base and takes
// part in undo through its undo client base. CAudioFileOverviewHD, which
// keeps the overview in a cache file and in memory, is the only concrete
// overview.
//
// Also holds the two settings of overview building that the general
// preference group stores. Main thread only.

#include <cstdint>

#include "CProgressBarUser.h"
#include "CReferenceable.h"
#include "CUndoRedoClient.h"
#include "MacTypes.h"

class CAudioFile;
class COverviewBuffer;

class CAudioFileOverview : public CProgressBarUser, public CReferenceable, public CUndoRedoClient {
public:
    CAudioFileOverview() = default;
    // Releases the audio file's reference.
    ~CAudioFileOverview() override;

    // Takes a reference on the audio file (with the overview as the caller)
    // and drops the one held on an earlier file. Null: 'nilP' (16-bit).
    virtual OSStatus Initialize(CAudioFile* inAudioFile);
    // 0 here; the cache file overview saves its working copy.
    virtual OSStatus DoSave();
    // Fills inCount points of the destination at its own frames per point.
    virtual OSStatus GetOverviews(COverviewBuffer* outBuffer, std::uint32_t inCount) = 0;
    // Computes the overview of frames [inFrom, inTo) again.
    virtual OSStatus RebuildGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo) = 0;
    // After frames [inStart, inEnd) were removed: the fast patch when the
    // fast setting is on, else a rebuild from inStart to the end of the file.
    // -10245 without an audio file.
    virtual OSStatus CutGraphicOverview(std::uint32_t inStart, std::uint32_t inEnd);
    // After frames [inStart, inEnd) were replaced by inNewLength frames
    // (inStart == inEnd: an insertion); the same choice as the cut.
    virtual OSStatus ReplaceGraphicOverview(std::uint32_t inStart, std::uint32_t inEnd, std::uint32_t inNewLength);
    // Without a faster way: a rebuild from inStart to the end of the file.
    virtual OSStatus CutGraphicOverviewFast(std::uint32_t inStart, std::uint32_t inEnd);
    virtual OSStatus ReplaceGraphicOverviewFast(std::uint32_t inStart, std::uint32_t inEnd, std::uint32_t inNewLength);

    CAudioFile* GetAudioFile() const { return mAudioFile; }

    // ---- Settings ------------------------------------------------------------------
    static std::uint8_t GetUseFastRebuildForGraphicOvrw();
    static void SetUseFastRebuildForGraphicOvrw(std::uint8_t inUse);
    // Stored by the preference group; no operation reads it.
    static std::uint8_t GetUseAltivecForGraphicOvrw();
    static void SetUseAltivecForGraphicOvrw(std::uint8_t inUse);

protected:
    // The frame count of the audio file (after the edit); 0 without one.
    std::uint32_t GetAudioFileFrames() const;

    CAudioFile* mAudioFile = nullptr;
};
