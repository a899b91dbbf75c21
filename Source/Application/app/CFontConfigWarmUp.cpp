#include "CFontConfigWarmUp.h"

#include <mutex>
#include <system_error>
#include <thread>

#include <fontconfig/fontconfig.h>

#include "StSignalsHeld.h"

namespace {

std::mutex gMutex;
std::thread gReader;

} // namespace

void CFontConfigWarmUp::Start()
{
    const std::lock_guard<std::mutex> lock(gMutex);
    if (gReader.joinable())
        return;
    // The reading thread takes no signal.
    const StSignalsHeld held;
    try {
        gReader = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: fontconfig loads at the first text, as usual.
    }
}

void CFontConfigWarmUp::Wait()
{
    const std::lock_guard<std::mutex> lock(gMutex);
    if (gReader.joinable())
        gReader.join();
}
