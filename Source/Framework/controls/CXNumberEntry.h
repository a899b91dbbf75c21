#pragma once
// The small number-entry dialogs the numeric fields open on a double click:
// a whole number, a floating-point number or a time in milliseconds, shown
// with its top-left corner at a point of the screen. Each answers true with
// the entered value when the user confirms and false (value untouched) when
// the user cancels. The dialog library installs its dialogs here; until then
// (and in tests that do not replace them) a plain one-line dialog run through
// the modal runner serves: its text is read as the number its leading
// characters make ("12abc" gives 12, no digits give 0).

#include <cstdint>
#include <functional>
#include <string>

#include <QPoint>

class CXNumberEntry {
public:
    using IntegerDialog = std::function<bool(std::int32_t& ioValue, const QPoint& inCorner)>;
    using FloatingDialog = std::function<bool(double& ioValue, const QPoint& inCorner)>;
    using TimeDialog = std::function<bool(std::int32_t& ioMilliseconds, const QPoint& inCorner)>;

    // An empty function returns to the plain dialog.
    static void SetIntegerDialog(IntegerDialog inDialog);
    static void SetFloatingDialog(FloatingDialog inDialog);
    static void SetTimeDialog(TimeDialog inDialog);

    static bool EnterInteger(std::int32_t& ioValue, const QPoint& inCorner);
    static bool EnterFloating(double& ioValue, const QPoint& inCorner);
    static bool EnterTime(std::int32_t& ioMilliseconds, const QPoint& inCorner);

    // The plain dialog: true with the confirmed text.
    static bool EnterText(std::string& ioText, const QPoint& inCorner);
    // The number the leading characters of a text make (0 without digits);
    // whole numbers are limited to the 32-bit range.
    static std::int32_t LeadingInteger(const std::string& inText);
    static double LeadingDouble(const std::string& inText);
};
