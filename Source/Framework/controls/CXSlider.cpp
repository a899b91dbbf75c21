/*
 * Keeps a slider's value on a scale from 0 to 1 and ties it to an optional number field, a text
 * label and system sliders. SetValueDisplay attaches the field and makes the slider listen to it;
 * UpdateValueDisplay then sends it limits and value, RefreshValueDisplay the value or text alone.
 * Both turn the slider's receiving off meanwhile, so that the field's messages do not loop back.
 * Table values are converted to the 0 to 1 scale before they are stored.
 */
#include "CXSlider.h"

#include <cmath>

#include <QAbstractSlider>

#include "CAppError.h"
#include "CController.h"
#include "CXControlWrapper.h"
#include "CXFloatEditCntrl.h"
#include "CXStaticTextWrapper.h"
#include "CXViewCreator.h"
#include "StReceivingOff.h"
#include "StatusCodes.h"

namespace {
constexpr OSStatus kStatusNotFloatDisplay = -3028;
} // namespace

CXSlider::CXSlider() = default;

// Defaulted here, where CXStaticTextWrapper is a complete type, which a std::unique_ptr needs to
// delete its object.
CXSlider::~CXSlider() = default;

OSStatus CXSlider::SetSliderNormValue(double inValue, const std::string*)
{
    // NaN becomes 0 without a warning. Other values outside the range are reported and limited,
    // 1.2 to 1.0 for instance, yet the call still succeeds.
    double value = std::isnan(inValue) ? 0.0 : inValue;
    if (value < 0.0 || value > 1.0) {
        DoErrorDebug("WARNING: CXMessageSlider::SetSliderNormValue() parameter out of boundaries!",
                     kStatusBadArgument);
        value = value < 0.0 ? 0.0 : 1.0;
    }
    mNormValue = value;
    return kStatusNoErr;
}

OSStatus CXSlider::SetSliderTableValue(double inValue, const std::string* inText)
{
    return SetSliderNormValue(TableValue2Norm(inValue), inText);
}

void CXSlider::SetTableMinValue(double inValue)
{
    CTableValueUser::SetTableMinValue(inValue);
    // The field's limits come from the table range, so they have to be sent again when it changes.
    UpdateValueDisplay();
}

void CXSlider::SetTableMaxValue(double inValue)
{
    CTableValueUser::SetTableMaxValue(inValue);
    UpdateValueDisplay();
}

OSStatus CXSlider::SetTableSelf()
{
    UpdateValueDisplay();
    return kStatusNoErr;
}

OSStatus CXSlider::SetValueDisplay(std::int32_t inKind, CXEditNumCntrl* inField)
{
    if (mDisplay != nullptr)
        mDisplay->RemoveReceiver(this);
    mDisplay = inField;
    if (inField == nullptr)
        return kStatusNoErr;
    // The kind comes first because UpdateValueDisplay chooses by it, and the field is filled
    // before the slider starts to listen to it.
    mDisplayKind = inKind;
    UpdateValueDisplay();
    inField->SetValueMessage(kMsgSliderDisplayValue);
    inField->AddListener(this);
    inField->update();
    return kStatusNoErr;
}

void CXSlider::UpdateValueDisplay()
{
    StReceivingOff deaf(*this);
    if (mDisplay == nullptr)
        return;
    const double low = Norm2TableValue(0.0);
    const double high = Norm2TableValue(1.0);
    if (mDisplayKind == kDisplayInteger) {
        // Casting a double outside the 32-bit range is undefined, so the value is limited first:
        // 3e9 becomes 2147483647, 2.9 becomes 2, and infinity or NaN becomes 0.
        auto whole = [](double inValue) {
            return static_cast<std::int32_t>(std::isfinite(inValue) ? std::fmax(INT32_MIN, std::fmin(INT32_MAX, inValue))
                                                                    : 0.0);
        };
        mDisplay->SetMaximum(whole(high));
        mDisplay->SetMinimum(whole(low));
        mDisplay->SetValue(GetSliderTableValue(), false);
    } else if (mDisplayKind == kDisplayFloat) {
        if (auto* field = dynamic_cast<CXFloatEditCntrl*>(mDisplay.data())) {
            field->SetMaximum(high);
            field->SetMinimum(low);
            field->SetValue(GetSliderTableValue(), false);
        }
    }
    mDisplay->update();
}

void CXSlider::RefreshValueDisplay(const std::string* inText, double inValue)
{
    StReceivingOff deaf(*this);
    if (mDisplay == nullptr)
        return;
    // The integer field takes the slider's own table value, so that must be up to date before this
    // call. inValue matters to the float field alone, and a null inText leaves a text field
    // unchanged.
    if (mDisplayKind == kDisplayInteger)
        mDisplay->SetValue(GetSliderTableValue(), false);
    else if (mDisplayKind == kDisplayFloat)
        mDisplay->SetValue(inValue, false);
    else if (mDisplayKind == kDisplayText && inText != nullptr)
        mDisplay->SetText(*inText);
}

OSStatus CXSlider::SetLabelTextView(QWidget* inControl)
{
    mLabel.reset();
    if (inControl != nullptr)
        mLabel = std::make_unique<CXStaticTextWrapper>(inControl);
    return kStatusNoErr;
}

OSStatus CXSlider::SetDescriptor(const std::string& inText)
{
    return mLabel ? mLabel->SetDescriptor(inText) : kStatusNoErr;
}

OSStatus CXSlider::UseMaxValueSpecialStr(bool inUse, const std::string& inText)
{
    // The setting is not kept here: without a field it is dropped, so this call has to follow
    // SetValueDisplay.
    if (mDisplay != nullptr)
        mDisplay->UseMaxValueSpecialStr(inUse, inText);
    return kStatusNoErr;
}

OSStatus CXSlider::UseMinValueSpecialStr(bool inUse, const std::string& inText)
{
    if (mDisplay != nullptr)
        mDisplay->UseMinValueSpecialStr(inUse, inText);
    return kStatusNoErr;
}

OSStatus CXSlider::SetNumOfDecDigit(std::uint32_t inDecimals)
{
    if (mDisplay == nullptr)
        return kStatusMissingObject;
    auto* field = dynamic_cast<CXFloatEditCntrl*>(mDisplay.data());
    if (mDisplayKind != kDisplayFloat || field == nullptr)
        return kStatusNotFloatDisplay;
    field->SetNumOfDecDigit(inDecimals);
    return kStatusNoErr;
}

CXEditNumCntrl* CXSlider::MakeValueDisplay(std::int32_t inKind, QWidget* inPlaceholder, QWidget* inParent,
                                           OSStatus& outStatus)
{
    outStatus = kStatusNoErr;
    CXEditNumCntrl* field = nullptr;
    if (inKind == kDisplayFloat) {
        auto* made = CXViewCreator::Create<CXFloatEditCntrl>(inPlaceholder, inParent, true, &outStatus);
        if (made != nullptr)
            made->Initialize(1, 1, false, false, 200, true, 0.02);
        field = made;
    } else {
        // Every kind but float, text included, gets this field. The caller still has to attach it
        // with SetValueDisplay.
        field = CXViewCreator::Create<CXEditNumCntrl>(inPlaceholder, inParent, true, &outStatus);
        if (field != nullptr)
            field->Initialize(200, true, 0.02);
    }
    // Makes sure that a null field never comes back with a success status.
    if (field == nullptr && outStatus == kStatusNoErr)
        outStatus = kErrNilPointer;
    return field;
}

double CXSlider::NormOfSliderPosition(const QAbstractSlider* inSlider)
{
    if (inSlider == nullptr)
        return 0.0;
    const double minimum = inSlider->minimum();
    const double maximum = inSlider->maximum();
    if (maximum <= minimum)
        return 0.0;
    // Range -50 to 50 and position 0 give 50 / 100 = 0.5. The limits are held as doubles, so the
    // subtractions cannot overflow an int.
    return std::fmin(1.0, std::fmax(0.0, (inSlider->sliderPosition() - minimum) / (maximum - minimum)));
}

void CXSlider::MoveSystemSlider(CXControlWrapper& inSlider) const
{
    const double minimum = inSlider.GetMinValue();
    const double maximum = inSlider.GetMaxValue();
    // Cut towards zero, not rounded: range 0 to 10 at value 0.99 gives 9, and 10 is reached only
    // at 1.
    inSlider.SetValue(static_cast<std::int32_t>(std::trunc(GetSliderNormValue() * (maximum - minimum) + minimum)));
}

void CXSlider::BroadcastSliderValue(CController& inBroadcaster, std::int32_t inMessage, double inNormValue,
                                    std::uint32_t inStep) const
{
    // A local message, so the pointer handed to receivers is valid only until this method returns.
    SliderValueMsg message{inNormValue, Norm2TableValue(inNormValue), inStep};
    inBroadcaster.BroadcastMessageToReceivers(inMessage, &message);
}

double CXSlider::DisplayedValue() const
{
    return mDisplay != nullptr ? mDisplay->GetDoubleValue() : 0.0;
}
