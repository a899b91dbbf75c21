#pragma once
// The peak light of a meter: lit when its source clipped, held for a release
// time (60 ticks; below 1, or with the keep setting, until clicked). A click
// puts it out, asks the bound generator to reset its peak displays (123) and
// puts out every peak light of the program through the shared peak manager.
// Properties under VmtP: C001 lit image, C002 unlit image, C003 image kind.

#include <cstdint>
#include <string>

#include <QImage>

#include "CAudioGeneratorGUI.h"
#include "CXControl.h"
#include "CXViewPrms.h"

class CXVMeterPeakManager;

struct CXVMeterPeakPrms : CXViewPrms {
    std::string mLitImage;
    std::string mUnlitImage;
    std::int32_t mImageKind = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXVMeterPeak : public CXControl, public CAudioGeneratorGUI {
public:
    using Prms = CXVMeterPeakPrms;
    static constexpr const char* kClassName = "CXVMeterPeak";
    static constexpr OSType kKind = TypeCode("VmtP");

    explicit CXVMeterPeak(QWidget* inParent = nullptr);
    ~CXVMeterPeak() override;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;

    OSStatus SetGraphics(const std::string& inLitName, const std::string& inUnlitName, std::int32_t inKind);
    void SetReleaseTime(std::int32_t inTicks) { mReleaseTime = inTicks; }
    void SetVMeterPeakOnOff(bool inOn);
    bool IsVMeterPeakStillOn();
    bool IsOn() const { return mOn; }

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void DoTimePoll(EventRecord* inEvent) override;
    void Draw(QPainter& ioPainter) override;
    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;

private:
    QImage mLit;
    QImage mUnlit;
    bool mOn = false;
    std::uint32_t mOnTime = 0;
    std::int32_t mReleaseTime = 60;
    CXVMeterPeakManager* mPeakManager = nullptr;
};
