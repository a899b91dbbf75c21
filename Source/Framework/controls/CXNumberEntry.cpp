/*
 * Lets the user type a number in a modal dialog. The numeric entry methods first try a replacement
 * dialog kept in static storage shared by the whole program; otherwise they format the value as
 * text, run the plain dialog and parse the answer. On that plain path the caller's variable is
 * written only after the user confirms.
 */
#include "CXNumberEntry.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ModalRunner.h"

namespace {
CXNumberEntry::IntegerDialog sInteger;
CXNumberEntry::FloatingDialog sFloating;
CXNumberEntry::TimeDialog sTime;
} // namespace

void CXNumberEntry::SetIntegerDialog(IntegerDialog inDialog)
{
    sInteger = std::move(inDialog);
}

void CXNumberEntry::SetFloatingDialog(FloatingDialog inDialog)
{
    sFloating = std::move(inDialog);
}

void CXNumberEntry::SetTimeDialog(TimeDialog inDialog)
{
    sTime = std::move(inDialog);
}

std::int32_t CXNumberEntry::LeadingInteger(const std::string& inText)
{
    errno = 0;
    // strtoll saturates at the limits of long long, so even a digit string too long for that type
    // ends in the clamps below: "3000000000" gives 2147483647.
    const long long value = std::strtoll(inText.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

double CXNumberEntry::LeadingDouble(const std::string& inText)
{
    const double value = std::strtod(inText.c_str(), nullptr);
    // strtod also accepts "inf" and "nan" and returns infinity for "1e999"; all of these become 0.
    return std::isfinite(value) ? value : 0.0;
}

bool CXNumberEntry::EnterText(std::string& ioText, const QPoint& inCorner)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QLineEdit(QString::fromStdString(ioText), &dialog);
    field->setObjectName("entry");
    field->setMaxLength(255);
    field->selectAll();
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.move(inCorner);
    // The false answer makes the numeric callers return before they parse anything.
    if (ModalRunner::Get().RunAppModal(dialog) != QDialog::Accepted)
        return false;
    ioText = field->text().toStdString();
    return true;
}

bool CXNumberEntry::EnterInteger(std::int32_t& ioValue, const QPoint& inCorner)
{
    if (sInteger)
        return sInteger(ioValue, inCorner);
    std::string text = std::to_string(ioValue);
    if (!EnterText(text, inCorner))
        return false;
    ioValue = LeadingInteger(text);
    return true;
}

bool CXNumberEntry::EnterFloating(double& ioValue, const QPoint& inCorner)
{
    if (sFloating)
        return sFloating(ioValue, inCorner);
    char buffer[64];
    // %f writes six decimals, so 0.5 is offered as 0.500000.
    std::snprintf(buffer, sizeof buffer, "%f", ioValue);
    std::string text = buffer;
    if (!EnterText(text, inCorner))
        return false;
    ioValue = LeadingDouble(text);
    return true;
}

bool CXNumberEntry::EnterTime(std::int32_t& ioMilliseconds, const QPoint& inCorner)
{
    if (sTime)
        return sTime(ioMilliseconds, inCorner);
    // Without a time dialog the milliseconds are entered as a whole number, so an installed
    // integer dialog serves here too.
    return EnterInteger(ioMilliseconds, inCorner);
}
