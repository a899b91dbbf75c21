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
// of a join; CEPrmsProcessEffx and its subclasses an off-line effect run
// (CEPrmsMultiAudioFileEffx with extra source files, referenced);
// CEPrmsResample a sample-rate conversion; CEPrmsApplyGain the gain of the
// gain operation.

#include <cstdint>
#include <vector>

#include "CAudioMarker.h"
#include "CReferenceable.h"
#include "MacTypes.h"

class CAlgorithmInPlace;
class CAppSpecificChunk;
class CAudioEffect;
class CAudioIOProcessor;
class CAudioFile;
class CAudioSelection;
class CMarkerManager;
class CPhysicalFile;
class CRegionManager;

class CEditParameters : public CReferenceable {
public:
    CEditParameters() = default;
    CEditParameters(const CEditParameters&) = delete;
    CEditParameters& operator=(const CEditParameters&) = delete;
    ~CEditParameters() override = default;

    // Appends a marker for the player to add after the edit (channel code,
    // frame, length-byte name or null for the default name). The name is
    // not copied: it must live until the edit is over. Answers 0.
    OSStatus AddNewMarkerData(std::uint16_t inChannel, std::uint32_t inPosition, const unsigned char* inName);
    void ClearNewMarkerArray() { mNewMarkers.clear(); }
    // Stores the record's settings as the defaults of the next record.
    virtual void SaveDefaultValues() {}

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
    // Operation data: the target peak (float) of a normalisation, the
    // selector (std::int32_t) of the development operation.
    void* mOpData = nullptr;
    // Markers the player adds after the edit.
    std::vector<MarkerPositionParams> mNewMarkers;
};

// The record of the gain operation (code 14): a linear factor.
class CEPrmsApplyGain : public CEditParameters {
public:
    double mGain = 1.0;
};

// A sample-rate conversion: linear (code 22) or windowed sinc (code 23).
class CEPrmsResample : public CEditParameters {
public:
    float mNewSampleRate = 44100.0f;
    std::uint8_t mLinearConversion = 0;
    float mAttenuation = 60.0f;             // dB
    float mTransitionWidth = 0.022675738f;  // fraction of the new rate
};

// An off-line effect run.
class CEPrmsProcessEffx : public CEditParameters {
public:
    static constexpr std::int32_t kEffxKindEffect = 34;
    static constexpr std::int32_t kEffxKindXFadeLoop = 35;
    static constexpr std::int32_t kEffxKindMultiFile = 36;
    static constexpr std::int32_t kEffxKindTimeStretch = 37;

    CEPrmsProcessEffx();
    void SaveDefaultValues() override;
    static void SetDefaultBufferLength(std::uint32_t inFrames);
    static std::uint32_t GetDefaultBufferLength();

    std::int32_t mOpCode = 0;
    std::int32_t mEffxKind = kEffxKindEffect;
    CAudioEffect* mEffect = nullptr;
    // Without an effect: the processor that runs instead (an effect chain).
    CAudioIOProcessor* mProcessor = nullptr;
    std::uint32_t mBufferLength = 512;
    std::uint32_t mTailSize = 0;
    std::uint8_t mAddTail = 0;
    std::uint8_t mFadeOutTail = 1;
    std::uint8_t mExtraFlag = 1;
};

// Copy one channel onto the other (code 32): 0 left onto right, 1 right onto left.
class CEPrmsCopyOnOtherCh : public CEPrmsProcessEffx {
public:
    std::int32_t mSourceChannel = 0;
};

class CEPrmsFaderEffx : public CEPrmsProcessEffx {
public:
    std::uint32_t mXFadeLength = 0;
    float mXFadeFactor = 1.0f;
    std::uint32_t mNumOfCycles = 1;
};

class CEPrmsAlgorithmInPlace : public CEditParameters {
public:
    CAlgorithmInPlace* mAlgorithm = nullptr;
};

class CEPrmsForTesting : public CEditParameters {};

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
    // 1: the record's dither flag decides; 0: the dither-on-save preference.
    std::uint8_t mKeepDither = 0;
    // The regions of the region-list mode.
    CRegionManager* mRegionManager = nullptr;
};

class CEPrmsLRToStereo : public CEditParameters {
public:
    CAudioFile* mLeft = nullptr;
    CAudioFile* mRight = nullptr;
    // 1: the join writes straight into the destination file.
    std::uint8_t mWriteIntoFile = 0;
};

class CEPrmsMultiAudioFileEffx : public CEPrmsProcessEffx {
public:
    CEPrmsMultiAudioFileEffx() = default;
    // Releases the files.
    ~CEPrmsMultiAudioFileEffx() override;
    // Replaces the list by the files, each non-null one referenced; 0 or
    // 'nilP' (16-bit) when the memory cannot be had.
    OSStatus InitializeAudioFileArray(CAudioFile* const* inFiles, std::uint32_t inCount);
    void DisposeAudioFileArray();
    // Appends a file, referenced.
    void AddAudioFile(CAudioFile* inFile);
    // The extra source at the index; null when the index is not below the count.
    CAudioFile* GetAudioFileAt(std::uint32_t inIndex) const
    {
        return inIndex < mAudioFiles.size() ? mAudioFiles[inIndex] : nullptr;
    }
    std::uint32_t GetNumOfAudioFiles() const { return static_cast<std::uint32_t>(mAudioFiles.size()); }

private:
    std::vector<CAudioFile*> mAudioFiles;
};
