#pragma once
// The level meter of one channel: a bar drawn from a lit and an unlit image
// that rises at once to a new level and falls on the application tick: every
// 4 ticks the position is multiplied by the fall factor (0.975) plus the
// signed number of ticks from the last step back to the last rise over 500,
// so the fall accelerates (0.975, 0.967, 0.959 ...). Positions are on the
// meter's table scale (dB). The meter passes its position to its peak
// readout. Properties under Vmtr: C001 lit image, C002 unlit image,
// C003 vertical, C004 image kind.

#include <cstdint>
#include <string>

#include <QImage>

#include "CTableValueUser.h"
#include "CTimePollReceiver.h"
#include "CXControl.h"
#include "CXViewPrms.h"

class CXVMeterPeakValue;

struct CXVMeterPrms : CXViewPrms {
    std::string mLitImage;
    std::string mUnlitImage;
    bool mVertical = true;
    std::int32_t mImageKind = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXVMeter : public CXControl, public CTableValueUser, public CTimePollReceiver {
public:
    using Prms = CXVMeterPrms;
    static constexpr const char* kClassName = "CXVMeter";
    static constexpr OSType kKind = TypeCode("Vmtr");
    static constexpr std::uint32_t kTickStep = 4;
    static constexpr float kZeroPosition = 0.0001f;

    explicit CXVMeter(QWidget* inParent = nullptr);
    ~CXVMeter() override;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;

    OSStatus SetGraphics(const std::string& inLitName, const std::string& inUnlitName, std::int32_t inKind);
    void SetVertical(bool inVertical) { mVertical = inVertical; update(); }
    // A new level (amplitude); immediate drops the meter to zero.
    void SetVMeterValue(float inLevel, bool inImmediate);
    void DischargeVMeters() { mDischargeRequest = true; }
    void SetMinVMeterValue(float inLevel) { mMinimumLevel = inLevel; }
    void SetVMeterTimeConstant(float inFactor) { mFallFactor = inFactor; }
    void SetPeakTextCntrl(CXVMeterPeakValue* inReadout) { mReadout = inReadout; }
    CXVMeterPeakValue* GetPeakTextCntrl() const { return mReadout; }
    OSStatus SetPeakTextCntrlRelTime(std::int32_t inTicks);
    void TurnOFFVMeterPeak();
    void DoTimePoll(EventRecord* inEvent) override;

    float GetPosition() const { return mPosition; }
    void Draw(QPainter& ioPainter) override;

protected:
    OSStatus SetTableSelf() override;

private:
    QImage mLit;
    QImage mUnlit;
    CXVMeterPeakValue* mReadout = nullptr;
    bool mVertical = true;
    float mPosition = 0.0f;
    bool mDischargeRequest = false;
    float mMinimumLevel = 0.0001f;
    float mFallFactor = 0.975f;
    std::uint32_t mRiseTime = 0;
    std::uint32_t mLastStepTime = 0;
};
