/*
 * Runs a light that SetVMeterPeakOnOff switches on and time puts out. IsVMeterPeakStillOn decides
 * whether it has expired, and both Draw and the time poll ask it, so either may be the one that
 * clears the flag. Initialize registers with the time poller and the shared peak manager, and the
 * destructor undoes both; a click reaches the other lights through that manager.
 */
#include "CXVMeterPeak.h"

#include <QPainter>

#include "CAudioGenerator.h"
#include "CTimePoller.h"
#include "CXVMeterPeakManager.h"
#include "CXVMeterPeakValue.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {
constexpr OSType kCreator = TypeCode("VmtP");
}

OSStatus CXVMeterPeakPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, kCreator, CXViewPrms::GetProperties(inPlaceholder))
        .Text(TypeCode("C001"), mLitImage)
        .Text(TypeCode("C002"), mUnlitImage)
        .Long(TypeCode("C003"), mImageKind)
        .Status();
}

void CXVMeterPeakPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetPStr(TypeCode("C001"), mLitImage);
    ioParams.SetPStr(TypeCode("C002"), mUnlitImage);
    ioParams.SetLong(TypeCode("C003"), mImageKind);
}

CXVMeterPeak::CXVMeterPeak(QWidget* inParent) : CXControl(inParent)
{
    SetSpacePresses(true); // Space resets as a click does
}

CXVMeterPeak::~CXVMeterPeak()
{
    CTimePoller::RemoveReceiverToTimePoller(this);
    if (mPeakManager != nullptr) {
        // The light leaves the list before its reference is given back, since Release may delete
        // the manager.
        mPeakManager->RemoveReceiver(this);
        CXVMeterPeakManager::Release(mPeakManager);
    }
}

OSStatus CXVMeterPeak::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXControl::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    const auto lit = inParams.GetPStr(TypeCode("C001"));
    const auto unlit = inParams.GetPStr(TypeCode("C002"));
    const auto kind = inParams.GetLong(TypeCode("C003"));
    if (lit && unlit && kind)
        SetGraphics(*lit, *unlit, *kind);
    CTimePoller::AddReceiverToTimePoller(this);
    // Running Initialize again must not take a second reference, because the destructor gives back
    // just one.
    if (mPeakManager == nullptr) {
        mPeakManager = CXVMeterPeakManager::Acquire();
        mPeakManager->AddListener(this);
    }
    return kStatusNoErr;
}

OSStatus CXVMeterPeak::SetGraphics(const std::string& inLitName, const std::string& inUnlitName,
                                   std::int32_t inKind)
{
    const OSStatus status = LoadImagePair(inLitName, inUnlitName, inKind, mLit, mUnlit);
    update();
    return status;
}

void CXVMeterPeak::SetVMeterPeakOnOff(bool inOn)
{
    // A light that is already on gets its time renewed, so repeated peaks prolong it without a
    // repaint.
    if (inOn)
        mOnTime = TickCount();
    if (inOn != mOn) {
        mOn = inOn;
        update();
    }
}

// Not a plain query: it clears mOn when the time has run out and leaves the repaint to the caller.
bool CXVMeterPeak::IsVMeterPeakStillOn()
{
    if (!mOn)
        return false;
    if (CXVMeterPeakValue::GetKeepValueOnPeak() || mReleaseTime < 1)
        return true;
    // With 60 ticks the light is still on at 60 and goes out at 61.
    if (static_cast<std::int64_t>(TickCount() - mOnTime) <= mReleaseTime)
        return true;
    mOn = false;
    return false;
}

OSStatus CXVMeterPeak::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Only puts the light out and sends nothing on, so the broadcast from StartTracking does not
    // start another one.
    if (inMessage == kMsgAllPeakLightsOff) {
        SetVMeterPeakOnOff(false);
        return kStatusNoErr;
    }
    return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
}

void CXVMeterPeak::DoTimePoll(EventRecord*)
{
    // mOn is read first so that only the change from lit to out causes a repaint.
    if (mOn && !IsVMeterPeakStillOn())
        update();
}

void CXVMeterPeak::Draw(QPainter& ioPainter)
{
    const QImage& image = IsVMeterPeakStillOn() ? mLit : mUnlit;
    if (!image.isNull())
        ioPainter.drawImage(QRectF(rect()), image);
}

OSStatus CXVMeterPeak::StartTracking(const QPointF&, std::uint32_t)
{
    SetVMeterPeakOnOff(false);
    if (CAudioGenerator* generator = GetGenerator())
        generator->DoCommand(kAGCmdResetPeaks, nullptr);
    if (mPeakManager != nullptr)
        mPeakManager->TurnAllPeaksOff();
    return kStatusNoErr;
}
