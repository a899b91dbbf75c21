/*
 * Handles what the views of one effect parameter have in common: it fetches the parameter's texts
 * from the effect, shows them in text views taken over from a template, and sends edits back as a
 * command. The order of calls matters. TakeTexts must find the text views before SetTexts can fill
 * them, and Bind must supply the effect before SendValue can reach it. The view holds one
 * reference on its effect from Bind until another Bind or its destruction.
 */
#include "CXAudioEffectParamGUI.h"

#include <cstdio>

#include "CAudioEffect.h"
#include "CXStaticTextWrapper.h"
#include "RoundedNumbers.h"
#include "CXTextControl.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"
#include "StoredName.h"

namespace {

constexpr OSType kStaticText = TypeCode("stTW");
constexpr OSType kTextControl = TypeCode("TxCT");
const std::string kUnknownText = " - ";

} // namespace

CXAudioEffectParamGUI::CXAudioEffectParamGUI(QWidget* inParent) : CXView(inParent) {}

CXAudioEffectParamGUI::~CXAudioEffectParamGUI()
{
    // Gives back the reference that Bind took.
    if (mEffect != nullptr)
        mEffect->Release(this);
}

// Only an effect that answers "unsupported" for an existing index gets a numbered name, so index 0
// becomes "Parameter 1". An index out of range or any other failure gives " - ".
std::string CXAudioEffectParamGUI::ParameterName(const CAudioEffect& inEffect, std::int32_t inIndex)
{
    Str255 text{};
    const OSStatus status = inEffect.GetParameterName(static_cast<std::uint32_t>(inIndex), text);
    if (status == kStatusUnsupported && inIndex >= 0 &&
        static_cast<std::uint32_t>(inIndex) < inEffect.GetNumOfParameters())
        return "Parameter " + std::to_string(inIndex + 1); // an effect without parameter names
    return status == kStatusNoErr ? NameText(text) : kUnknownText;
}

std::string CXAudioEffectParamGUI::ParameterLabel(const CAudioEffect& inEffect, std::int32_t inIndex)
{
    Str255 text{};
    return inEffect.GetParameterLabel(static_cast<std::uint32_t>(inIndex), text) == kStatusNoErr ? NameText(text)
                                                                                                 : std::string();
}

// When the value stands in for a missing display text, the status is turned into success as well,
// so the caller sees an error only if " - " is shown. outStatus may be null.
std::string CXAudioEffectParamGUI::ParameterDisplay(const CAudioEffect& inEffect, std::int32_t inIndex,
                                                    OSStatus* outStatus)
{
    Str255 text{};
    OSStatus status = inEffect.GetParameterDisplay(static_cast<std::uint32_t>(inIndex), text);
    std::string shown = status == kStatusNoErr ? NameText(text) : kUnknownText;
    if (status == kStatusUnsupported && inIndex >= 0 &&
        static_cast<std::uint32_t>(inIndex) < inEffect.GetNumOfParameters()) {
        // An effect without display texts shows its normalised value.
        shown = FormatRounded(static_cast<double>(inEffect.GetParameterValue(static_cast<std::uint32_t>(inIndex))), 3);
        status = kStatusNoErr;
    }
    if (outStatus != nullptr)
        *outStatus = status;
    return shown;
}

// The base ignores its arguments and does not call Bind, so a derived view has to bind the effect
// itself.
OSStatus CXAudioEffectParamGUI::Initialize(std::int32_t, const std::string&, const std::string&, const std::string&,
                                           float, CAudioEffect*)
{
    return kStatusNoErr;
}

OSStatus CXAudioEffectParamGUI::ListenToMessageFromController(std::int32_t, void*)
{
    return kStatusNoErr;
}

// The index is stored even if the effect stays the same, and in that case no second reference is
// taken. A new effect is referenced before the old one is released; null just lets go of the old
// one.
void CXAudioEffectParamGUI::Bind(std::int32_t inIndex, CAudioEffect* inEffect)
{
    mIndex = inIndex;
    if (inEffect == mEffect)
        return;
    if (inEffect != nullptr)
        inEffect->AddRef(this);
    if (mEffect != nullptr)
        mEffect->Release(this);
    mEffect = inEffect;
}

OSStatus CXAudioEffectParamGUI::SendValue(float inValue)
{
    if (mEffect == nullptr)
        return kErrNilPointer;
    CAudioEffect::SetParameterMsg message{mIndex, inValue};
    return mEffect->DoCommand(kEffCmdSetParameterValue, &message);
}

// A text view missing from the template is no error: its member stays as it was, and SetTexts
// later passes over it.
OSStatus CXAudioEffectParamGUI::TakeTexts(QWidget* inTemplate, bool inLabelAndDisplay)
{
    if (inTemplate == nullptr)
        return kErrNilPointer;
    // When the view is its own template, the subviews are already in place and must not be moved.
    if (inTemplate != this)
        AddAllSubviewsFromView(inTemplate);
    if (QWidget* name = FindHIViewByID(this, {kStaticText, 1100}); name != nullptr)
        mName = std::make_unique<CXStaticTextWrapper>(name);
    if (!inLabelAndDisplay)
        return kStatusNoErr;
    if (QWidget* label = FindHIViewByID(this, {kStaticText, 1101}); label != nullptr)
        mLabel = std::make_unique<CXStaticTextWrapper>(label);
    if (QWidget* display = FindHIViewByID(this, {kTextControl, 1102}); display != nullptr) {
        // A control already attached to the widget is used again; one is created only if there is
        // none or it has another type. mDisplay is a plain pointer that this class does not
        // delete.
        mDisplay = dynamic_cast<CXTextControl*>(GetXViewRef(display));
        if (mDisplay == nullptr)
            mDisplay = CXViewCreator::Create<CXTextControl>(display);
        if (mDisplay == nullptr)
            return kErrNilPointer;
    }
    return kStatusNoErr;
}

// A null pointer leaves that text alone, whereas an empty string is passed on and replaces it.
void CXAudioEffectParamGUI::SetTexts(const std::string* inName, const std::string* inLabel,
                                     const std::string* inDisplay)
{
    if (inName != nullptr && mName != nullptr)
        mName->SetDescriptor(*inName);
    if (inLabel != nullptr && mLabel != nullptr)
        mLabel->SetDescriptor(*inLabel);
    if (inDisplay != nullptr && mDisplay != nullptr)
        mDisplay->SetDescriptor(*inDisplay);
}

// An empty result can mean an empty text or no text view at all; the two getters below work the
// same way.
std::string CXAudioEffectParamGUI::GetNameText() const
{
    return mName != nullptr ? mName->GetDescriptor() : std::string();
}

std::string CXAudioEffectParamGUI::GetLabelText() const
{
    return mLabel != nullptr ? mLabel->GetDescriptor() : std::string();
}

std::string CXAudioEffectParamGUI::GetDisplayText() const
{
    return mDisplay != nullptr ? mDisplay->GetDescriptor() : std::string();
}
