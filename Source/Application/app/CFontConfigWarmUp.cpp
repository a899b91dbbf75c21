#include "CFontConfigWarmUp.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>

#include "CAppTextTraits.h"
#include "StSignalsHeld.h"

namespace {

std::mutex gMutex;
std::condition_variable gChanged;
// The reading thread. A program that ends with exit() (as Qt ends it when
// the X server goes) ends the reading before the thread goes, instead of
// aborting on a thread never joined.
struct FontReader {
    std::thread thread;
    ~FontReader() { CFontConfigWarmUp::End(); }
} gReader;
bool gFontConfigRead = false;
enum class QtState { kNotYet, kMade, kGoing } gQt = QtState::kNotYet;
// Told on the reading thread once its work is over.
void (*gWhenDone)() = nullptr;

void ReadFonts()
{
    FcInit();
    std::unique_lock<std::mutex> lock(gMutex);
    gFontConfigRead = true;
    gChanged.notify_all();
    gChanged.wait(lock, [] { return gQt != QtState::kNotYet; });
    if (gQt != QtState::kMade)
        return;
    lock.unlock();
    // Qt's list of the fonts: the process's, read once under Qt's lock,
    // which the first text on the main thread would otherwise read.
    QFontDatabase::families();
    // And the program's text styles, with whether their fonts are installed.
    CAppTextTraits::PrepareTable();
}

void Read()
{
    ReadFonts();
    if (gWhenDone != nullptr)
        gWhenDone();
}

} // namespace

void CFontConfigWarmUp::Start(void (*inWhenDone)())
{
    const std::lock_guard<std::mutex> lock(gMutex);
    if (gReader.thread.joinable())
        return;
    gWhenDone = inWhenDone;
    // The reading thread takes no signal.
    const StSignalsHeld held;
    try {
        gReader.thread = std::thread(&Read);
    } catch (const std::system_error&) {
        // No thread to spare: fontconfig loads at the first text, as usual.
    }
}

void CFontConfigWarmUp::QtApplicationMade()
{
    const std::lock_guard<std::mutex> lock(gMutex);
    if (gQt == QtState::kNotYet)
        gQt = QtState::kMade;
    gChanged.notify_all();
}

void CFontConfigWarmUp::Wait()
{
    std::unique_lock<std::mutex> lock(gMutex);
    if (gReader.thread.joinable())
        gChanged.wait(lock, [] { return gFontConfigRead; });
}

void CFontConfigWarmUp::End()
{
    std::unique_lock<std::mutex> lock(gMutex);
    if (!gReader.thread.joinable())
        return;
    if (gQt == QtState::kNotYet)
        gQt = QtState::kGoing;
    gChanged.notify_all();
    lock.unlock();
    gReader.thread.join();
}
