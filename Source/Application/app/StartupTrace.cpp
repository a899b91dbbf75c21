#include "StartupTrace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

std::atomic<bool> sOn{false};
double sStartSeconds = 0.0; // the process's start on the boot clock

double BootClockSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The process's start from /proc (field 22 of its stat line, in clock ticks
// since boot); the moment of the call when it cannot be read.
double ProcessStartSeconds()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line))
        return BootClockSeconds();
    // The command name may hold blanks: the fields after it follow its ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return BootClockSeconds();
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index)
        if (index == 22) {
            const long ticks = ::sysconf(_SC_CLK_TCK);
            return ticks > 0 ? std::strtod(field.c_str(), nullptr) / static_cast<double>(ticks) : BootClockSeconds();
        }
    return BootClockSeconds();
}

} // namespace

void StartupTrace::Init()
{
    const char* named = std::getenv("VELMORA_TRACE_STARTUP");
    const bool on = named != nullptr && *named != 0 && std::strcmp(named, "0") != 0;
    // The kernel keeps the process's start in clock ticks (10 ms here): a
    // starter that knows the moment it started the program names it (boot
    // clock seconds) in VELMORA_TRACE_T0.
    const char* given = std::getenv("VELMORA_TRACE_T0");
    if (on)
        sStartSeconds = given != nullptr && *given != 0 ? std::strtod(given, nullptr) : ProcessStartSeconds();
    sOn.store(on, std::memory_order_release);
}

bool StartupTrace::IsOn() { return sOn.load(std::memory_order_acquire); }

void StartupTrace::Mark(const char* inPhase)
{
    if (!IsOn())
        return;
    const double elapsed = (BootClockSeconds() - sStartSeconds) * 1000.0;
    // With the process's page faults and processor time so far: on a virtual
    // machine a first touch of a page costs as much as thousands of
    // instructions.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    rusage thread{};
    ::getrusage(RUSAGE_THREAD, &thread);
    const auto milliseconds = [](const rusage& inUsage) {
        return static_cast<double>(inUsage.ru_utime.tv_sec + inUsage.ru_stime.tv_sec) * 1000.0 +
               static_cast<double>(inUsage.ru_utime.tv_usec + inUsage.ru_stime.tv_usec) / 1000.0;
    };
    std::fprintf(stderr,
                 "velmora start-up %7.1f ms: %s (%ld faults, %ld on this thread; %.1f ms processor, %.1f on this "
                 "thread)\n",
                 elapsed, inPhase, usage.ru_minflt + usage.ru_majflt, thread.ru_minflt + thread.ru_majflt,
                 milliseconds(usage), milliseconds(thread));
    std::fflush(stderr);
}
