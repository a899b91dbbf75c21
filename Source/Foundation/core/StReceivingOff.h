#pragma once
// Keeps a receiver from hearing anything for the life of the object (a view
// setting its own controls, whose broadcasts must not come back to it), and
// lets it hear again afterwards if it heard before.

#include "CReceiver.h"

class StReceivingOff {
public:
    explicit StReceivingOff(CReceiver& inReceiver) : mReceiver(inReceiver), mWasReceiving(inReceiver.IsReceiving())
    {
        mReceiver.StopReceiving();
    }
    ~StReceivingOff()
    {
        if (mWasReceiving)
            mReceiver.StartReceiving();
    }
    StReceivingOff(const StReceivingOff&) = delete;
    StReceivingOff& operator=(const StReceivingOff&) = delete;

private:
    CReceiver& mReceiver;
    bool mWasReceiving;
};
