#pragma once
// The peak readout of a meter: a numeric field showing the highest recent
// level in dB, held for a release time (180 ticks; with the keep setting or
// a negative time, until reset), then following the meter. A click resets
// it and asks the bound generator to reset its peaks (123). Properties under
// VmpV: C001 field background image, C002 text style, C003 text offset,
// C004 kept, C005 image kind.

#include <cstdint>
#include <memory>
#include <string>

#include "CAudioGeneratorGUI.h"
#include "CTableValueUser.h"
#include "CXControl.h"
#include "CXViewPrms.h"

class CXFloatEditCntrl;

struct CXVMeterPeakValuePrms : CXViewPrms {
    std::string mBackImage;
    std::int32_t mTextStyleID = 0;
    std::int32_t mTextOffset = 0;
    std::int32_t mFourth = 0;
    std::int32_t mImageKind = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXVMeterPeakValue : public CXControl, public CTableValueUser, public CAudioGeneratorGUI {
public:
    using Prms = CXVMeterPeakValuePrms;
    static constexpr const char* kClassName = "CXVMeterPeakValue";
    static constexpr OSType kKind = TypeCode("VmpV");

    explicit CXVMeterPeakValue(QWidget* inParent = nullptr);
    ~CXVMeterPeakValue() override;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;
    OSStatus FinishCreate(QWidget* inPlaceholder) override;

    void SetReleaseTime(std::int32_t inTicks) { mReleaseTime = inTicks; }
    // The meter's position.
    void SetVMeterValue(double inPosition);
    void TurnOFFVMeterPeak();
    void DoClickAction();
    CXFloatEditCntrl* GetField() const { return mField; }
    double GetLastValue() const { return mLastValue; }

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void DoTimePoll(EventRecord* inEvent) override;
    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;

    static void SetKeepValueOnPeak(bool inKeep);
    static bool GetKeepValueOnPeak();

protected:
    OSStatus SetTableSelf() override;

private:
    std::unique_ptr<CXVMeterPeakValuePrms> mRecord;
    CXFloatEditCntrl* mField = nullptr;
    std::int32_t mLastUpdateTime = 0;
    std::int32_t mReleaseTime = 180;
    double mLastValue = 0.0;
};
