/*
 * Gives an ordinary Qt widget the value, range, title, text style and command of a control, with
 * the widget's class deciding what each call means. What the widget has no place for is kept in
 * its dynamic properties, so it stays with the widget and not with the wrapper. A user's action
 * runs from the Qt signal through SendControlCommand and HandleEvent to HandleCommand, which
 * broadcasts it. InitControlRef attaches a widget and can be called again for another; with none
 * attached, getters return 0 or empty text and setters change nothing.
 */
#include "CXControlWrapper.h"

#include <algorithm>
#include <memory>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

#include "CAppError.h"
#include "CAppTextTraits.h"
#include "CXCommandActions.h"
#include "StatusCodes.h"

namespace {
const char* const kValueProperty = "ctrlValue";
const char* const kMinimumProperty = "ctrlMinimum";
const char* const kMaximumProperty = "ctrlMaximum";

// A property that is missing or can't be converted to a number gives the default.
std::int32_t IntProperty(const QWidget* inControl, const char* inName, std::int32_t inDefault)
{
    const QVariant value = inControl->property(inName);
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : inDefault;
}
} // namespace

CXControlWrapper::CXControlWrapper() = default;

CXControlWrapper::CXControlWrapper(QWidget* inControl)
{
    InitControlRef(inControl);
}

CXControlWrapper::~CXControlWrapper()
{
    // The connected lambdas hold a plain this pointer, so a signal after destruction would call
    // into a dead wrapper if they stayed connected.
    Disconnect();
}

void CXControlWrapper::Disconnect()
{
    for (const QMetaObject::Connection& each : mConnections)
        QObject::disconnect(each);
    mConnections.clear();
}

OSStatus CXControlWrapper::InitControlRef(QWidget* inControl)
{
    // Drops the connections to the previous widget first; otherwise its signals would go on
    // sending commands, with the new widget's value.
    Disconnect();
    mControl = inControl;
    if (inControl == nullptr)
        return kStatusNoErr;
    ConnectControl(inControl);
    const QVariant style = inControl->property("ctrW_CxTT");
    bool ok = false;
    const qlonglong id = style.toLongLong(&ok);
    // Only the low 16 bits are used, as a signed number: 65535 becomes -1. Without the property
    // the widget's font and colours stay as they are, while an ID of 0 resets them.
    if (style.isValid() && ok)
        return SetTextTraitsID(static_cast<std::int16_t>(id & 0xFFFF));
    return kStatusNoErr;
}

// These signals come from clicks, picks and releases, not from setChecked, setCurrentIndex or
// setValue, so SetValue does not send a command. A slider reports once when let go, not during the
// drag. Widgets of other classes send nothing.
void CXControlWrapper::ConnectControl(QWidget* inControl)
{
    if (auto* button = qobject_cast<QAbstractButton*>(inControl))
        AddConnection(QObject::connect(button, &QAbstractButton::clicked, [this] { SendControlCommand(); }));
    else if (auto* combo = qobject_cast<QComboBox*>(inControl))
        AddConnection(QObject::connect(combo, &QComboBox::activated, [this] { SendControlCommand(); }));
    else if (auto* slider = qobject_cast<QAbstractSlider*>(inControl))
        AddConnection(QObject::connect(slider, &QAbstractSlider::sliderReleased, [this] { SendControlCommand(); }));
}

void CXControlWrapper::SendControlCommand()
{
    HICommandExtended command;
    command.attributes = kCommandFromControl;
    command.commandID = GetControlCommandID();
    command.source = mControl.data();
    HandleEvent(command);
}

OSStatus CXControlWrapper::HandleEvent(const HICommandExtended& inCommand)
{
    return HandleCommand(inCommand) ? kStatusNoErr : kStatusCommandNotTaken;
}

bool CXControlWrapper::HandleCommand(const HICommandExtended& inCommand)
{
    // A menu command is passed on whole, and the receivers' answer decides whether it counts as
    // taken.
    if (inCommand.attributes == kCommandFromMenu)
        return BroadcastCommandToReceivers(inCommand);
    // A command from the control becomes a message with the command ID as its number and a pointer
    // to the value, valid only during the broadcast. It counts as taken whether or not a receiver
    // reacts.
    if (inCommand.attributes == kCommandFromControl) {
        std::int32_t value = GetValue();
        BroadcastMessageToReceivers(static_cast<std::int32_t>(inCommand.commandID), &value);
        return true;
    }
    return false;
}

void CXControlWrapper::Show()
{
    if (mControl != nullptr)
        mControl->setVisible(true);
}

void CXControlWrapper::Hide()
{
    if (mControl != nullptr)
        mControl->setVisible(false);
}

void CXControlWrapper::Enable()
{
    if (mControl != nullptr)
        mControl->setEnabled(true);
}

void CXControlWrapper::Disable()
{
    if (mControl != nullptr)
        mControl->setEnabled(false);
}

std::int32_t CXControlWrapper::GetValue() const
{
    if (mControl == nullptr)
        return 0;
    if (auto* slider = qobject_cast<QAbstractSlider*>(mControl.data()))
        return slider->value();
    // Combo values count from 1: the first item gives 1, and no selection, index -1 in Qt, gives
    // 0.
    if (auto* combo = qobject_cast<QComboBox*>(mControl.data()))
        return combo->currentIndex() + 1;
    // A button that can't be checked has no state of its own and falls through to the stored
    // property.
    if (auto* button = qobject_cast<QAbstractButton*>(mControl.data()); button != nullptr && button->isCheckable())
        return button->isChecked() ? 1 : 0;
    return IntProperty(mControl, kValueProperty, 0);
}

void CXControlWrapper::SetValue(std::int32_t inValue)
{
    if (mControl == nullptr)
        return;
    if (auto* slider = qobject_cast<QAbstractSlider*>(mControl.data())) {
        slider->setValue(inValue);
    } else if (auto* combo = qobject_cast<QComboBox*>(mControl.data())) {
        // With three items and no stored range, 2 selects index 1, while 0 is raised to 1 and
        // selects index 0. A value that still lies outside the items, as in an empty combo, clears
        // the selection.
        const std::int32_t value = std::clamp(inValue, GetMinValue(), GetMaxValue());
        combo->setCurrentIndex(value >= 1 && value <= combo->count() ? value - 1 : -1);
    } else if (auto* button = qobject_cast<QAbstractButton*>(mControl.data());
               button != nullptr && button->isCheckable()) {
        button->setChecked(inValue != 0);
    } else {
        // Without stored limits both ends are 0 and every value becomes 0, so the range must be
        // set before the value. The inner max keeps the upper bound from falling below the lower
        // one, as std::clamp requires.
        mControl->setProperty(kValueProperty, std::clamp(inValue, GetMinValue(), std::max(GetMinValue(), GetMaxValue())));
    }
}

std::int32_t CXControlWrapper::GetMinValue() const
{
    if (mControl == nullptr)
        return 0;
    if (auto* slider = qobject_cast<QAbstractSlider*>(mControl.data()))
        return slider->minimum();
    // A stored limit wins over the one derived from the items; an empty combo gives 0.
    if (auto* combo = qobject_cast<QComboBox*>(mControl.data()))
        return IntProperty(mControl, kMinimumProperty, combo->count() > 0 ? 1 : 0);
    return IntProperty(mControl, kMinimumProperty, 0);
}

std::int32_t CXControlWrapper::GetMaxValue() const
{
    if (mControl == nullptr)
        return 0;
    if (auto* slider = qobject_cast<QAbstractSlider*>(mControl.data()))
        return slider->maximum();
    if (auto* combo = qobject_cast<QComboBox*>(mControl.data()))
        return IntProperty(mControl, kMaximumProperty, combo->count());
    // The maximum of a checkable button is fixed at 1, whatever SetMaxValue stored.
    if (auto* button = qobject_cast<QAbstractButton*>(mControl.data()); button != nullptr && button->isCheckable())
        return 1;
    return IntProperty(mControl, kMaximumProperty, 0);
}

void CXControlWrapper::SetMinValue(std::int32_t inValue)
{
    if (mControl == nullptr)
        return;
    // Only a slider has a minimum of its own; for other widgets the number is stored and a value
    // already set is not clamped again.
    if (auto* slider = qobject_cast<QAbstractSlider*>(mControl.data()))
        slider->setMinimum(inValue);
    else
        mControl->setProperty(kMinimumProperty, inValue);
}

void CXControlWrapper::SetMaxValue(std::int32_t inValue)
{
    if (mControl == nullptr)
        return;
    if (auto* slider = qobject_cast<QAbstractSlider*>(mControl.data()))
        slider->setMaximum(inValue);
    else
        mControl->setProperty(kMaximumProperty, inValue);
}

void CXControlWrapper::SetControlCommandID(std::uint32_t inCommand)
{
    // Stored as a signed number, so 0xFFFFFFFF is kept as -1; GetControlCommandID casts back to
    // unsigned.
    if (mControl != nullptr)
        mControl->setProperty("command", static_cast<qlonglong>(static_cast<std::int32_t>(inCommand)));
}

std::uint32_t CXControlWrapper::GetControlCommandID() const
{
    return mControl != nullptr ? static_cast<std::uint32_t>(CXCommandActions::CommandOf(mControl.data())) : 0;
}

OSStatus CXControlWrapper::SetTextTraitsID(std::int16_t inID)
{
    if (mControl == nullptr)
        return kStatusNoErr;
    // A default QFont and QPalette remove what an earlier style set, so the widget inherits its
    // look again.
    if (inID == 0) {
        mControl->setFont(QFont());
        mControl->setPalette(QPalette());
        return kStatusNoErr;
    }
    std::unique_ptr<CAppTextTraits> style(CreateCAppTextTraitsByID(inID));
    if (!style) // no such style: the system's traits, the default font
        return kStatusNoErr;
    QFont font(QString::fromStdString(style->GetName()));
    // A size of 0 or less keeps the default point size of the new font.
    if (style->GetSize() > 0.0f)
        font.setPointSizeF(style->GetSize());
    mControl->setFont(font);
    RGBColor color;
    // The palette changes only when the style has a colour. All three roles are set because
    // labels, buttons and edit fields each take their text colour from a different one.
    if (style->GetRGBColor(&color) == kStatusNoErr) {
        QPalette palette = mControl->palette();
        const QColor qcolor = QColor::fromRgbF(color.red / 65535.0f, color.green / 65535.0f, color.blue / 65535.0f);
        palette.setColor(QPalette::WindowText, qcolor);
        palette.setColor(QPalette::ButtonText, qcolor);
        palette.setColor(QPalette::Text, qcolor);
        mControl->setPalette(palette);
    }
    // -1 is right, 1 is centred and any other number is left. Only labels and line edits are
    // aligned below.
    const Qt::Alignment align = style->GetJust() == -1 ? Qt::AlignRight
                                : style->GetJust() == 1 ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
    if (auto* label = qobject_cast<QLabel*>(mControl.data()))
        label->setAlignment(align | Qt::AlignVCenter);
    else if (auto* line = qobject_cast<QLineEdit*>(mControl.data()))
        line->setAlignment(align | Qt::AlignVCenter);
    return kStatusNoErr;
}

// The title is read from wherever the widget's class keeps its visible text; the window title
// serves for classes without one here.
std::string CXControlWrapper::GetDescriptor() const
{
    if (mControl == nullptr)
        return {};
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(mControl.data()))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(mControl.data()))
        text = label->text();
    else if (auto* line = qobject_cast<QLineEdit*>(mControl.data()))
        text = line->text();
    else if (auto* combo = qobject_cast<QComboBox*>(mControl.data()))
        text = combo->currentText();
    else
        text = mControl->windowTitle();
    return text.toStdString();
}

OSStatus CXControlWrapper::SetDescriptor(const std::string& inText)
{
    // A missing widget is reported as an error here, unlike in SetTextTraitsID, which returns no
    // error.
    if (mControl == nullptr)
        return kStatusMissingObject;
    const QString text = QString::fromStdString(inText);
    if (auto* button = qobject_cast<QAbstractButton*>(mControl.data()))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(mControl.data()))
        label->setText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(mControl.data()))
        line->setText(text);
    else
        mControl->setWindowTitle(text);
    return kStatusNoErr;
}
