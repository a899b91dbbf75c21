#pragma once
// A duration in milliseconds edited in four line edits of a window: hours,
// minutes, seconds and milliseconds (each may be missing). Only digits (at
// most two, three for the milliseconds, unless they replace a selection),
// navigation, editing, Tab, Return and Enter reach the fields. The fields
// are read back, each part limited to its range (hours 0 to 24), when
// editing ends and whenever the value is asked for; the value is limited to
// the control's minimum and maximum and written back with leading zeros.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <QPointer>
#include <QString>

#include "CXControlWrapper.h"

class QLineEdit;
class QObject;

class CXTimeControl : public CXControlWrapper {
public:
    enum Field { kHours, kMinutes, kSeconds, kMilliseconds };

    CXTimeControl(QLineEdit* inHours, QLineEdit* inMinutes, QLineEdit* inSeconds, QLineEdit* inMilliseconds);
    ~CXTimeControl() override;

    void Enable() override;
    void Disable() override;
    // Reads the fields first.
    std::int32_t GetValue() const override;
    void SetValue(std::int32_t inMilliseconds) override;
    std::int32_t GetMinValue() const override { return mMinimum; }
    std::int32_t GetMaxValue() const override { return mMaximum; }
    // Ignored when negative or past the other end; the value stays.
    void SetMinValue(std::int32_t inValue) override;
    void SetMaxValue(std::int32_t inValue) override;
    // "hh:mm:ss:mmm" of the value.
    std::string GetDescriptor() const override;
    // Setting the value by text is not supported (2394).
    OSStatus SetDescriptor(const std::string& inText) override;

    OSStatus SyncDisplayToValue();
    OSStatus SyncValueToDisplay();
    // Whether a key (Qt key code and its text) may reach a field: digits
    // (a full field showing the value as written is typed over, one the user
    // filled takes no more unless part of it is selected), the
    // moving and deleting keys, and the dialog's keys (Return, Enter,
    // Escape); select all, copy, cut and undo pass as well.
    bool DoKeyFilter(const QLineEdit* inField, int inKey, const QString& inText) const;
    // The field holds as many digits as it shows (2, or 3 for milliseconds).
    bool IsFull(const QLineEdit* inField) const;

private:
    class KeyFilter;
    int FieldIndex(const QObject* inField) const;
    // The text of one field for the value: two digits (three for milliseconds).
    QString PartText(int inIndex) const;

    std::int32_t mValue = 0;
    std::int32_t mMaximum = 2147483647;
    std::int32_t mMinimum = 0;
    std::array<QPointer<QLineEdit>, 4> mFields;
    std::unique_ptr<KeyFilter> mKeyFilter;
};
