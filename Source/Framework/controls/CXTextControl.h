#pragma once
// The text field: shows its title (or its value as text) in a text style on
// a plain or pictured background, and is edited by a double click through a
// modal text input dialog. Properties under TxCT: C002 text style ID, C003
// text offset, C004 editing kind (0 none, 1 drag or double click, 2 drag,
// 3 double click), C001 background image, C005 image kind, C006 transparent.

#include <cstdint>
#include <string>

#include <QImage>

#include "CXControl.h"
#include "CXViewPrms.h"

struct CXTextControlPrms : CXViewPrms {
    CXTextControlPrms() = default;
    CXTextControlPrms(std::int32_t inValueMessage, const std::string& inImage, std::int32_t inStyleID,
                      std::int32_t inOffset, std::int32_t inEditingKind, std::int32_t inImageKind, bool inTransparent)
        : CXViewPrms(inValueMessage, {}, 0, 1), mTextStyleID(inStyleID), mTextOffset(inOffset),
          mEditingKind(inEditingKind), mBackImage(inImage), mBackImageKind(inImageKind), mTransparentBack(inTransparent)
    {
    }
    std::int32_t mTextStyleID = 0;
    std::int32_t mTextOffset = 0;
    std::int32_t mEditingKind = 0;
    std::string mBackImage;
    std::int32_t mBackImageKind = 0;
    bool mTransparentBack = false;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXTextControl : public CXControl {
public:
    using Prms = CXTextControlPrms;
    static constexpr const char* kClassName = "CXTextControl";
    static constexpr OSType kKind = TypeCode("TxCT");

    explicit CXTextControl(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;
    void SetValue(std::int32_t inValue, bool inForce = false) override;
    void Draw(QPainter& ioPainter) override;

    std::int32_t GetTextTraitsID() const { return mTextStyleID; }
    void SetTextTraitsID(std::int32_t inID);
    void SetTextOffset(float inOffset) { mTextOffset = inOffset; }
    OSStatus SetGraphics(const std::string& inName, std::int32_t inKind);
    bool HasEditingProperties() const { return mEditingKind != 0; }
    void SetEditingProperties(std::int32_t inKind);
    std::int32_t GetEditingKind() const { return mEditingKind; }
    bool HasTransparentBack() const { return mTransparentBack; }
    void SetTransparentBack(bool inFlag) { mTransparentBack = inFlag; }

    // A field a double click edits takes the focus by Tab, and Return or
    // Enter opens its dialog as the double click does (in a dialog window
    // Return stays the default button's).
    bool UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const override;

protected:
    // Whether a double click opens the field's dialog.
    virtual bool EditsByDialog() const { return mEditingKind == 1 || mEditingKind == 3; }
    // The focus by Tab for a field the keyboard edits.
    void UpdateKeyboardReach();
    void KeyDown(int inKey, bool inRepeat) override;
    void Track(const QPointF& inPoint, int inClickCount) override;
    // The double-click edit: runs the text input dialog; true when the user
    // confirmed a new text.
    virtual bool EditText(std::string& ioText);
    // The text the field shows.
    virtual std::string DisplayText() const { return GetDescriptor(); }

private:
    std::int32_t mTextStyleID = 0;
    float mTextOffset = 0.0f;
    std::int32_t mEditingKind = 0;
    bool mTransparentBack = false;
    QImage mBackImage;
};
