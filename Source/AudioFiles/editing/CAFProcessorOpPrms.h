#pragma once
// CAFProcessorOpPrms: the operation block of one run of the off-line
// processor: the parameter record, the source audio files and the
// destination audio files, each referenced while the block lives. Made on
// the stack by the caller of CAudioFileProcessor::DoProcess.

#include <cstdint>
#include <vector>

#include "MacTypes.h"

class CAudioFile;
class CEditParameters;

class CAFProcessorOpPrms {
public:
    CAFProcessorOpPrms() = default;
    CAFProcessorOpPrms(const CAFProcessorOpPrms&) = delete;
    CAFProcessorOpPrms& operator=(const CAFProcessorOpPrms&) = delete;
    // Releases every file and the record.
    ~CAFProcessorOpPrms();

    // Copies both arrays and references every file and the record; with no
    // destinations the sources serve as destinations. 'nilP' (16-bit) when
    // the memory cannot be had.
    OSStatus Initialize(CEditParameters* inPrms, CAudioFile* const* inSources, std::uint32_t inSourceCount,
                        CAudioFile* const* inDestinations, std::uint32_t inDestinationCount);

    CEditParameters* GetEditParameters() const { return mPrms; }
    std::uint32_t GetSourceCount() const { return static_cast<std::uint32_t>(mSources.size()); }
    std::uint32_t GetDestinationCount() const { return static_cast<std::uint32_t>(mDestinations.size()); }
    // Null for an index out of range.
    CAudioFile* GetSource(std::uint32_t inIndex) const
    {
        return inIndex < mSources.size() ? mSources[inIndex] : nullptr;
    }
    CAudioFile* GetDestination(std::uint32_t inIndex) const
    {
        return inIndex < mDestinations.size() ? mDestinations[inIndex] : nullptr;
    }

private:
    void ReleaseAll();

    CEditParameters* mPrms = nullptr;
    std::vector<CAudioFile*> mSources;
    std::vector<CAudioFile*> mDestinations;
};
