#pragma once
// The one shared broadcaster of the peak lights' reset (message 1100): the
// first light creates it, every light holds one reference and listens to
// it, and the last light to go deletes it.

#include <cstdint>

#include "CController.h"

constexpr std::int32_t kMsgAllPeakLightsOff = 1100;

class CXVMeterPeakManager : public CController {
public:
    // The shared instance with one more reference (made when there is none).
    static CXVMeterPeakManager* Acquire();
    // Gives a reference back; the last one deletes the instance.
    static void Release(CXVMeterPeakManager* inManager);
    // The shared instance, or null.
    static CXVMeterPeakManager* Get();

    void TurnAllPeaksOff() { BroadcastMessageToReceivers(kMsgAllPeakLightsOff, nullptr); }

private:
    CXVMeterPeakManager() = default;
    std::int32_t mReferences = 0;
};
