#pragma once
// A calendar date and time as the Mac OS Date and Time Utilities give it: year
// (e.g. 2024), month 1-12, day 1-31, hour 0-23, minute, second, and day of
// week 1 (Sunday) to 7 (Saturday), all signed 16-bit. GetDateTimeRec reads
// the present local time. Used by the undo actions and the undo history view.

#include <cstdint>
#include <ctime>

struct DateTimeRec {
    std::int16_t year = 0;
    std::int16_t month = 0;
    std::int16_t day = 0;
    std::int16_t hour = 0;
    std::int16_t minute = 0;
    std::int16_t second = 0;
    std::int16_t dayOfWeek = 0;
    friend bool operator==(const DateTimeRec&, const DateTimeRec&) = default;
};

// The local date and time of a moment (now when omitted).
inline DateTimeRec GetDateTimeRec(std::time_t inWhen = std::time(nullptr))
{
    std::tm local{};
    ::localtime_r(&inWhen, &local);
    DateTimeRec result;
    result.year = static_cast<std::int16_t>(local.tm_year + 1900);
    result.month = static_cast<std::int16_t>(local.tm_mon + 1);
    result.day = static_cast<std::int16_t>(local.tm_mday);
    result.hour = static_cast<std::int16_t>(local.tm_hour);
    result.minute = static_cast<std::int16_t>(local.tm_min);
    result.second = static_cast<std::int16_t>(local.tm_sec);
    result.dayOfWeek = static_cast<std::int16_t>(local.tm_wday + 1);
    return result;
}
