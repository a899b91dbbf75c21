#include "VSTPlugInValidator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "CVSTPlugIn.h"
#include "StatusCodes.h"

namespace {

bool WriteAll(int inFd, const std::uint8_t* inBytes, std::size_t inCount)
{
    while (inCount > 0) {
        const ssize_t written = ::write(inFd, inBytes, inCount);
        if (written <= 0)
            return false;
        inBytes += written;
        inCount -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

OSStatus VSTPlugInValidator::Describe(const std::string& inPath, int inTimeoutMilliseconds,
                                      VSTPlugInDescription* outDescription)
{
    if (outDescription == nullptr)
        return kStatusNilPointer;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return kStatusValidationFailed;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return kStatusValidationFailed;
    }
    if (child == 0) {
        ::close(fds[0]);
        CVSTPlugIn scanner;
        VSTPlugInDescription description;
        if (scanner.GetPlugInInfo(inPath, &description) != 0)
            ::_exit(2);
        const auto bytes = description.ToBytes();
        ::_exit(WriteAll(fds[1], bytes.data(), bytes.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    std::array<std::uint8_t, VSTPlugInDescription::kSize> bytes{};
    std::size_t received = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMilliseconds);
    while (received < bytes.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd entry{fds[0], POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t count = ::read(fds[0], bytes.data() + received, bytes.size() - received);
        if (count <= 0)
            break;
        received += static_cast<std::size_t>(count);
    }
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == 0) {
        if (received < bytes.size())
            ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    if (received < bytes.size() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return kStatusValidationFailed;
    *outDescription = VSTPlugInDescription::FromBytes(bytes.data());
    return 0;
}
