#pragma once
// The loop-of-bars sheet: bars, beats per bar, further beats, a tempo and
// where the loop lies. OK sends the owner command 2245 with the record.

#include <cstdint>
#include <memory>

#include "CXSheetDLG.h"
#include "EditorSheetRecords.h"

#include "CXControlWrapper.h"
class CXEditNumCntrl;
class CXFloatEditCntrl;

class CXBpmLoopDLG : public CXSheetDLG {
public:
    static constexpr std::int32_t kCmdBpmLoop = 2245;
    static constexpr float kDefaultTempo = 120.0f;
    using Record = BpmLoopRecord;

    CXBpmLoopDLG(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXBpmLoopDLG() override;

    // kErrNilPointer without an owner; a tempo not above 0 starts at 120.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, std::uint32_t inRate,
                                  float inTempo, CXBpmLoopDLG** outSheet = nullptr);
    // kStatusAssertion for a rate of 0; the tempo is at least 0.1.
    OSStatus Initialize(std::uint32_t inRate, float inTempo);
    OSStatus FinishCreate() override;
    OSStatus DoClose() override;

    CXEditNumCntrl* GetBarsField() const { return mBars; }
    CXEditNumCntrl* GetBeatsPerBarField() const { return mBeatsPerBar; }
    CXEditNumCntrl* GetFurtherBeatsField() const { return mFurtherBeats; }
    CXFloatEditCntrl* GetTempoField() const { return mTempoField; }
    CXControlWrapper* GetPlacementMenu() const { return mPlacement.get(); }

private:
    CCommandHandler* mOwner;
    CXEditNumCntrl* mBeatsPerBar = nullptr;
    CXEditNumCntrl* mFurtherBeats = nullptr;
    CXEditNumCntrl* mBars = nullptr;
    CXFloatEditCntrl* mTempoField = nullptr;
    std::uint32_t mRate = 0;
    float mTempo = 0.0f;
    std::unique_ptr<CXControlWrapper> mPlacement;
    Record mRecord;
};
