#pragma once
// The base of the small views that show and edit one parameter of one effect
// (slider, menu, check box), made from a template of the interface file
// "Effx" and stacked by the generic parameter view. It holds the name text
// ('stTW' 1100), the unit label ('stTW' 1101), the effect's display text
// ('TxCT' 1102), one reference on the effect and the parameter's index.
// Values travel as the effect's normalised 0 to 1; a change is the effect's
// command 134 (index, value).

#include <cstdint>
#include <memory>
#include <string>

#include "CReceiver.h"
#include "CXView.h"
#include "CXViewPrms.h"

class CAudioEffect;
class CXStaticTextWrapper;
class CXTextControl;

class CXAudioEffectParamGUI : public CXView, public CReceiver {
public:
    using Prms = CXViewPrms;
    static constexpr OSType kKind = TypeCode("aefP");

    explicit CXAudioEffectParamGUI(QWidget* inParent = nullptr);
    ~CXAudioEffectParamGUI() override;

    OSType GetKind() const override { return kKind; }
    // Index, name, label and display text (UTF-8), the effect's normalised
    // value and the effect (one reference taken).
    virtual OSStatus Initialize(std::int32_t inIndex, const std::string& inName, const std::string& inLabel,
                                const std::string& inDisplay, float inValue, CAudioEffect* inEffect);
    using CXView::Initialize;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    // Shows the effect's current state of the parameter again.
    virtual OSStatus RefreshParameters() { return 0; }

    std::int32_t GetParameterIndex() const { return mIndex; }
    CAudioEffect* GetEffect() const { return mEffect; }
    std::string GetNameText() const;
    std::string GetLabelText() const;
    std::string GetDisplayText() const;

    // The effect's texts of a parameter (" - " when it has none; the
    // display of an effect without display texts is the value).
    static std::string ParameterName(const CAudioEffect& inEffect, std::int32_t inIndex);
    static std::string ParameterLabel(const CAudioEffect& inEffect, std::int32_t inIndex);
    static std::string ParameterDisplay(const CAudioEffect& inEffect, std::int32_t inIndex, OSStatus* outStatus);

protected:
    // Sends command 134 with the index and value; the effect's status.
    OSStatus SendValue(float inValue);
    // Moves the template's texts into the view ('nilP' without a template);
    // the label and display only when asked.
    OSStatus TakeTexts(QWidget* inTemplate, bool inLabelAndDisplay);
    void SetTexts(const std::string* inName, const std::string* inLabel, const std::string* inDisplay);
    void Bind(std::int32_t inIndex, CAudioEffect* inEffect);

    std::unique_ptr<CXStaticTextWrapper> mName;
    std::unique_ptr<CXStaticTextWrapper> mLabel;
    CXTextControl* mDisplay = nullptr;

private:
    CAudioEffect* mEffect = nullptr;
    std::int32_t mIndex = 0;
};
