#pragma once
// Makes a standard Qt control of an interface file (push button, check box,
// combo box, slider, scroll bar, line edit, label) one of the program's
// broadcasters: when the user operates it, the receivers get a message
// whose code is the control's command ID (dynamic property "command", a
// number or a four-character code) with a pointer to the control's value.
// A combo box's value is its index + 1; a checkable button's 1 or 0; a
// slider's or scroll bar's its position. The control's text style comes
// from its property ctrW_CxTT (low 16 bits the style ID). The wrapper does
// not own the control; a control that goes away leaves an empty wrapper.

#include <cstdint>
#include <string>
#include <vector>

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "CController.h"
#include "MacEvents.h"
#include "MacTypes.h"

class CXControlWrapper : public CController {
public:
    // Command attributes: from a menu, from a control.
    static constexpr std::uint32_t kCommandFromMenu = 1;
    static constexpr std::uint32_t kCommandFromControl = 2;

    CXControlWrapper();
    explicit CXControlWrapper(QWidget* inControl);
    ~CXControlWrapper() override;
    CXControlWrapper(const CXControlWrapper&) = delete;
    CXControlWrapper& operator=(const CXControlWrapper&) = delete;

    // Wraps another control (null: none); the previous one no longer
    // reaches the receivers.
    virtual OSStatus InitControlRef(QWidget* inControl);
    virtual QWidget* GetControlRef() const { return mControl; }

    // A command event sent to the control: 0 when taken, -9874 otherwise.
    OSStatus HandleEvent(const HICommandExtended& inCommand);
    // Attributes 1: offered to the receivers as a command; 2: the command ID
    // broadcast with the value; others are not taken.
    virtual bool HandleCommand(const HICommandExtended& inCommand);

    virtual void Show();
    virtual void Hide();
    virtual void Enable();
    virtual void Disable();
    // 0 without a control.
    virtual std::int32_t GetValue() const;
    virtual void SetValue(std::int32_t inValue);
    virtual std::int32_t GetMinValue() const;
    virtual std::int32_t GetMaxValue() const;
    virtual void SetMinValue(std::int32_t inValue);
    virtual void SetMaxValue(std::int32_t inValue);
    virtual void SetControlCommandID(std::uint32_t inCommand);
    virtual std::uint32_t GetControlCommandID() const;
    // 0 returns the control to its default font.
    virtual OSStatus SetTextTraitsID(std::int16_t inID);
    virtual std::string GetDescriptor() const;
    virtual OSStatus SetDescriptor(const std::string& inText);

    // The command a user's operation of the control sends (attributes 2).
    void SendControlCommand();

protected:
    // Connects the control's user signals; subclasses add their own.
    virtual void ConnectControl(QWidget* inControl);
    void AddConnection(const QMetaObject::Connection& inConnection) { mConnections.push_back(inConnection); }

private:
    void Disconnect();

    QPointer<QWidget> mControl;
    std::vector<QMetaObject::Connection> mConnections;
};
