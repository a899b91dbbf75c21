/*
 * Holds the highest level in a numeric field and lets it go after the release time. The meter
 * feeds positions into SetVMeterValue, which converts them with the table and decides whether the
 * field changes; the newest value is kept in mLastValue either way, and the time poll shows it
 * once the hold is over. Initialize must come before FinishCreate, which builds the field from the
 * stored record; until then the other methods do without a field.
 */
#include "CXVMeterPeakValue.h"

#include "CAudioGenerator.h"
#include "CTimePoller.h"
#include "CXFloatEditCntrl.h"
#include "CXViewCreator.h"
#include "LException.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {
constexpr OSType kCreator = TypeCode("VmpV");
bool sKeepValueOnPeak = false;

// Ticks are made signed so that differences compare correctly with the signed, possibly negative
// release time.
std::int32_t Now()
{
    return static_cast<std::int32_t>(TickCount());
}
} // namespace

OSStatus CXVMeterPeakValuePrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, kCreator, CXViewPrms::GetProperties(inPlaceholder))
        .Text(TypeCode("C001"), mBackImage)
        .Long(TypeCode("C002"), mTextStyleID)
        .Long(TypeCode("C003"), mTextOffset)
        .Long(TypeCode("C004"), mFourth)
        .Long(TypeCode("C005"), mImageKind)
        .Status();
}

void CXVMeterPeakValuePrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetPStr(TypeCode("C001"), mBackImage);
    ioParams.SetLong(TypeCode("C002"), mTextStyleID);
    ioParams.SetLong(TypeCode("C003"), mTextOffset);
    ioParams.SetLong(TypeCode("C004"), mFourth);
    ioParams.SetLong(TypeCode("C005"), mImageKind);
}

void CXVMeterPeakValue::SetKeepValueOnPeak(bool inKeep)
{
    sKeepValueOnPeak = inKeep;
}

bool CXVMeterPeakValue::GetKeepValueOnPeak()
{
    return sKeepValueOnPeak;
}

CXVMeterPeakValue::CXVMeterPeakValue(QWidget* inParent) : CXControl(inParent)
{
    SetSpacePresses(true); // Space resets as a click does
}

CXVMeterPeakValue::~CXVMeterPeakValue()
{
    CTimePoller::RemoveReceiverToTimePoller(this);
}

OSStatus CXVMeterPeakValue::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXControl::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    // Kept for FinishCreate, which builds the field from it; values not given keep the record's
    // defaults.
    mRecord = std::make_unique<CXVMeterPeakValuePrms>();
    mRecord->mBackImage = inParams.GetPStr(TypeCode("C001")).value_or(mRecord->mBackImage);
    mRecord->mTextStyleID = inParams.GetLong(TypeCode("C002")).value_or(mRecord->mTextStyleID);
    mRecord->mTextOffset = inParams.GetLong(TypeCode("C003")).value_or(mRecord->mTextOffset);
    mRecord->mFourth = inParams.GetLong(TypeCode("C004")).value_or(mRecord->mFourth);
    mRecord->mImageKind = inParams.GetLong(TypeCode("C005")).value_or(mRecord->mImageKind);
    return kStatusNoErr;
}

OSStatus CXVMeterPeakValue::FinishCreate(QWidget*)
{
    if (!mRecord)
        return kErrNilPointer;
    const CXFloatEditCntrlPrms record(0, mRecord->mBackImage, mRecord->mTextStyleID, mRecord->mTextOffset, 0,
                                      mRecord->mImageKind, false);
    const OSStatus status = CXViewCreator::Create<CXFloatEditCntrl>(&record, rect(), this, &mField);
    if (status != kStatusNoErr)
        return status;
    mField->Initialize(1, 1, false, false, 200, true, 0.02);
    // The range 0 to 1 serves only until a table arrives and SetTableSelf replaces it with the
    // ends of the scale.
    mField->SetMinimum(0.0);
    mField->SetMaximum(1.0);
    mField->UseMinValueSpecialStr(true, "-INF");
    mField->SetValue(0.0, false);
    mField->AddListener(this);
    // The readout takes the clicks; the field only shows the value.
    mField->setAttribute(Qt::WA_TransparentForMouseEvents);
    LayoutBindings::Set(mField, {1, 1, 1, 1});
    mLastValue = 0.0;
    update();
    // Registered last, so a readout whose field could not be made is not polled.
    CTimePoller::AddReceiverToTimePoller(this);
    return kStatusNoErr;
}

OSStatus CXVMeterPeakValue::SetTableSelf()
{
    if (mField != nullptr) {
        mField->SetMinimum(Norm2TableValue(0.0));
        mField->SetMaximum(Norm2TableValue(1.0));
        mField->SetValue(Norm2TableValue(0.0), false);
    }
    mLastValue = 0.0;
    return kStatusNoErr;
}

void CXVMeterPeakValue::SetVMeterValue(double inPosition)
{
    const double value = Norm2TableValue(inPosition);
    if (mField != nullptr) {
        const double shown = mField->GetDoubleValue();
        const std::int32_t now = Now();
        bool replace = false;
        if (mReleaseTime < 0 || sKeepValueOnPeak) {
            // In this mode a value may only replace a lower one, and no time is noted.
            replace = value > shown;
        } else if (value > shown || now - mLastUpdateTime > mReleaseTime) {
            // With 180 ticks and a peak taken at tick 1000, a lower level at 1100 is only
            // remembered, while one at 1181 replaces it and starts a hold of its own.
            replace = true;
            mLastUpdateTime = now;
        }
        if (replace) {
            mField->SetValue(value, false);
            update();
        }
    }
    mLastValue = value;
}

void CXVMeterPeakValue::DoTimePoll(EventRecord*)
{
    if (mField == nullptr || sKeepValueOnPeak)
        return;
    // The meter stops sending once its fall has reached 0, so the end of the hold has to be
    // noticed here as well. The update time stays as it is, so later polls can change the field
    // again without a new wait.
    if (mLastValue != mField->GetDoubleValue() && Now() - mLastUpdateTime > mReleaseTime)
        mField->SetValue(mLastValue, false);
}

void CXVMeterPeakValue::TurnOFFVMeterPeak()
{
    // The field goes to the bottom of the scale, so the next higher position shows at once.
    if (mField != nullptr)
        mField->SetValue(Norm2TableValue(0.0), false);
}

void CXVMeterPeakValue::DoClickAction()
{
    TurnOFFVMeterPeak();
    if (CAudioGenerator* generator = GetGenerator())
        generator->DoCommand(kAGCmdResetPeaks, nullptr);
}

OSStatus CXVMeterPeakValue::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // A click reported by the field counts like one on the readout itself.
    if (inMessage == kMsgFloatEditClicked) {
        DoClickAction();
        return kStatusNoErr;
    }
    return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
}

OSStatus CXVMeterPeakValue::StartTracking(const QPointF&, std::uint32_t)
{
    DoClickAction();
    return kStatusNoErr;
}
