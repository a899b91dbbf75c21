#pragma once
// CEditParameters and its subclasses: the parameter records of an edit or
// process of an audio file (CAudioFile::DoEdit). The caller makes a record,
// fills the fields the operation reads, runs the edit and releases it. The
// records point at the selection, files and lists they name without owning
// them; the caller keeps those alive for the edit.
//
// CEPrmsReplace and CEPrmsPaste carry the clipboard's physical file for
// replace and paste; CEPrmsExport the destination of an export (also used
// for format conversions and saving); CEPrmsLRToStereo the two mono sources
// of a join; CEPrmsMultiAudioFileEffx extra source files.

#include <cstdint>
#include <vector>

#include "CReferenceable.h"

class CAppSpecificChunk;
class CAudioFile;
class CAudioSelection;
class CMarkerManager;
class CPhysicalFile;

class CEditParameters : public CReferenceable {
public:
    CEditParameters() = default;
    CEditParameters(const CEditParameters&) = delete;
    CEditParameters& operator=(const CEditParameters&) = delete;
    ~CEditParameters() override = default;

    // The range and channel to edit (not owned); null means the whole file
    // for an in-place process.
    CAudioSelection* mSelection = nullptr;
    // 1: positions inside the edited range (the loop) scale to the new
    // length. DoEdit sets it; processes may clear it.
    std::int32_t mScalePositions = 0;
    // Written into a new file by a process into a new file.
    CAppSpecificChunk* mAppChunk = nullptr;
    // Whose markers go to the clipboard with a copy.
    CMarkerManager* mMarkerManager = nullptr;
    // Dither when writing at a lower resolution.
    std::uint8_t mApplyDither = 0;
    // The processor writes the destination's disk file itself instead of
    // its edit file.
    std::uint8_t mDirectWrite = 0;
};

class CEPrmsReplace : public CEditParameters {
public:
    // The file whose samples replace the selection (the clipboard's).
    CPhysicalFile* mSourcePhFile = nullptr;
};

class CEPrmsPaste : public CEPrmsReplace {
public:
    std::uint32_t mPastePosition = 0; // frame
    std::uint8_t mMoveMarkers = 0;
};

class CEPrmsExport : public CEditParameters {
public:
    static constexpr std::int32_t kExportSelection = 1;
    static constexpr std::int32_t kExportRegionList = 2;

    CAudioFile* mDestination = nullptr;
    // Mix the source channels into the destination's channel count.
    std::uint8_t mMixDown = 0;
    std::int32_t mExportMode = kExportSelection;
};

class CEPrmsLRToStereo : public CEditParameters {
public:
    CAudioFile* mLeft = nullptr;
    CAudioFile* mRight = nullptr;
};

class CEPrmsMultiAudioFileEffx : public CEditParameters {
public:
    // The extra source at the index; null when the index is not below the count.
    CAudioFile* GetAudioFileAt(std::uint32_t inIndex) const
    {
        return inIndex < mAudioFiles.size() ? mAudioFiles[inIndex] : nullptr;
    }
    void AddAudioFile(CAudioFile* inFile) { mAudioFiles.push_back(inFile); }

private:
    std::vector<CAudioFile*> mAudioFiles;
};
