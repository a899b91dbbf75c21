/*
 * Builds each message in one string and writes it to standard error. The level is tested before
 * formatting, so a suppressed message costs little.
 */
#include "DeveloperLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> sVerbosity{0};

const char* PrefixOf(int inLevel)
{
    switch (inLevel) {
    case -1: return "WARNING: ";
    case -2: return "ERROR: ";
    case -3: return "INTERNAL ERROR: ";
    default: return "FATAL ERROR: ";
    }
}

} // namespace

void Log_Init()
{
    sVerbosity.store(0, std::memory_order_relaxed);
}

int Log_Message(int inLevel, const char* inFormat, ...)
{
    const char* format = inFormat == nullptr ? "" : inFormat;
    const std::size_t formatLength = std::strlen(format);
    const char last = formatLength > 0 ? format[formatLength - 1] : '\0';

    if (inLevel >= 0 && inLevel > sVerbosity.load(std::memory_order_relaxed))
        return 0;

    std::string message;
    if (inLevel < 0)
        message = PrefixOf(inLevel);

    va_list args;
    va_start(args, inFormat);
    va_list copy;
    va_copy(copy, args);
    // Measuring uses up an argument list, hence the copy. For level -1, "x=%d" and 12, length is
    // 4: the string grows from 9 to 14 to fit the terminating null, then is cut to 13.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        const std::size_t start = message.size();
        message.resize(start + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(message.data() + start, static_cast<std::size_t>(length) + 1, format, args);
        message.resize(start + static_cast<std::size_t>(length));
    }
    va_end(args);

    // Judged by the format, not the text: "%s" with an argument ending in a blank still gets the
    // line feed.
    if (last != ' ' && last != '\r')
        message += '\n';
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);

    if (inLevel <= kLogExitLevel)
        std::exit(1);
    return length;
}
