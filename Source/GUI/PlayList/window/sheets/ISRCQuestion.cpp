#include "ISRCQuestion.h"

#include <cstdint>

#include "CXAlert.h"

namespace {
constexpr const char* kISRCWarning =
    "WARNING: this is an invalid ISRC code. It must be 12 characters long: 2 letters for the country code, 3 "
    "letters or digits for the owner code, 2 digits for the year of recording and 5 digits for the serial number.";
// "Keep it" is the third button; "Cancel" is the default and there is no
// cancel button, so that Escape cannot keep the code either.
constexpr std::int16_t kKeepItButton = 3;
} // namespace

bool KeepInvalidISRCCode()
{
    return DoWarningConfirmByID("CDROM Burner", kISRCWarning, 0, nullptr, "Cancel", nullptr, "Keep it") ==
           kKeepItButton;
}
