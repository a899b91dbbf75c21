#pragma once
// The listener side of the system's observer mechanism: audio files,
// generators, managers and views receive messages and commands from the
// CController objects they are registered with. A receiver remembers its
// controllers so that each side can leave the other: a destroyed receiver
// leaves every controller it is still registered with.
//
// Registration goes through the controller (AddReceiver, RemoveReceiver,
// AddIRQReceiver, RemoveIRQReceiver); AddController and RemoveController are
// the controller's half of that bookkeeping.

#include <atomic>
#include <cstdint>

#include "MacEvents.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CController;

class CReceiver {
public:
    // Receiving on; registers with inController's ordinary list when given.
    explicit CReceiver(CController* inController = nullptr);
    CReceiver(const CReceiver&) = delete;
    CReceiver& operator=(const CReceiver&) = delete;
    virtual ~CReceiver();

    // The base ignores the message and answers 0.
    virtual OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam);
    // True when the command was taken; the base answers false.
    virtual bool ListenToCommandFromController(const HICommandExtended& inCommand);

    // Called by the controller's registration operations.
    void AddController(CController* inController);
    void RemoveController(CController* inController);

    bool IsReceiving() const { return mReceiving.load(); }
    void StartReceiving() { mReceiving.store(1); }
    void StopReceiving() { mReceiving.store(0); }

    // The controllers this receiver is registered with, in either list (a
    // controller appears once per list).
    const TPPArray<CController*>& GetControllers() const { return mControllers; }

protected:
    virtual void AddControllerSelf(CController*) {}
    virtual void RemoveControllerSelf(CController*) {}

private:
    TPPArray<CController*> mControllers;
    std::atomic<std::uint8_t> mReceiving{1}; // read by interrupt-time broadcasts
};
