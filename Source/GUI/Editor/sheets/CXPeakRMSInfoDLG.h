#pragma once
// The peak and RMS report of the editor: where the sample of largest
// magnitude lies, its value and level, the RMS, the clipped samples. OK with
// its box on asks the owner (command 21012 with the peak frame) to add a
// marker at the peak; the box's state is remembered for the next sheet.

#include <cstdint>
#include <memory>

#include "CXSheetDLG.h"

#include "CXControlWrapper.h"

class CXPeakRMSInfoDLG : public CXSheetDLG {
public:
    static constexpr std::int32_t kCmdAddPeakMarker = 21012;
    static constexpr std::int32_t kMarkerBoxID = 2105;

    struct Values {
        std::uint32_t peakPosition = 0; // frames
        std::uint32_t peakTime = 0;     // milliseconds
        float peakValue = 0.0f;
        float rms = 0.0f;
        std::uint32_t clipped = 0;
        float clipRatio = 0.0f;
    };

    CXPeakRMSInfoDLG(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXPeakRMSInfoDLG() override;

    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, const Values& inValues,
                                  CXPeakRMSInfoDLG** outSheet = nullptr);
    OSStatus Initialize(const Values& inValues);
    OSStatus FinishCreate() override;
    OSStatus DoClose() override;

    CXControlWrapper* GetMarkerBox() const { return mMarkerBox.get(); }

private:
    CCommandHandler* mOwner;
    std::unique_ptr<CXControlWrapper> mMarkerBox;
    std::uint32_t mPeakPosition = 0;
};
