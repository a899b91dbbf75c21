/*
 * Checks a length-byte string as a URL and hands it to xdg-open in a child process. LaunchURL
 * converts the address to UTF-8, filters it, spawns the opener and leaves a detached thread to
 * reap it, so the caller doesn't wait for the opener to end.
 */
#include "CInternetUtilities.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include "CAppError.h"
#include "CXString.h"
#include "StatusCodes.h"

extern char** environ;

namespace {

constexpr const char* kOpener = "xdg-open";

bool IsSafeURL(const std::string& inURL)
{
    const bool knownScheme = inURL.rfind("http://", 0) == 0 || inURL.rfind("https://", 0) == 0 ||
                             inURL.rfind("mailto:", 0) == 0;
    const bool hasControl = std::any_of(inURL.begin(), inURL.end(), [](char inChar) {
        // char may be signed: without the cast the UTF-8 bytes from 0x80 up would be negative and
        // count as below 0x20.
        const auto byte = static_cast<unsigned char>(inChar);
        return byte < 0x20 || byte == 0x7F;
    });
    return knownScheme && !hasControl;
}

} // namespace

OSStatus CInternetUtilities::LaunchURL(ConstStringPtr inURL)
{
    if (inURL == nullptr)
        return kStatusParamErr;
    const std::string url = CXString(inURL).GetUTF8();
    if (!IsSafeURL(url))
        return kStatusParamErr;

    std::string opener = kOpener;
    char* arguments[] = {opener.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    // posix_spawnp returns its error number directly, so errno isn't read.
    const int error = ::posix_spawnp(&child, kOpener, nullptr, nullptr, arguments, environ);
    if (error != 0) {
        DoErrorDebug("CInternetUtilities::LaunchURL FAILED", error);
        return error == ENOENT ? kStatusFileNotFound : kStatusIOErr;
    }
    // Collect the opener when it ends, so that it leaves no zombie behind.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    return 0;
}
