#pragma once
// The broadcaster side of the system's observer mechanism: physical audio
// files, audio drivers, generators, documents, views and the application timer
// tell their registered CReceiver objects about changes.
//
// A controller keeps two lists. The ordinary list is registered, changed and
// told on the main thread; receivers may join or leave it (even the one being
// told) during a broadcast. The IRQ list is told from an interrupt-time thread
// (the MIDI input or audio thread) by BroadcastIRQMessageToReceivers, which
// sends nothing while the controller's lock count is raised. The main thread
// raises the count around every change of a list and, for the IRQ list, also
// waits until a broadcast already under way has left before it changes the
// list, so no receiver is told after it has left and no registration is lost.
//
// Whoever puts a receiver on an IRQ list takes it off (RemoveIRQReceiver)
// before the receiver is destroyed; a destroyed receiver leaves the ordinary
// lists of its controllers by itself.

#include <atomic>
#include <cstdint>

#include "CLockable.h"
#include "MacEvents.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CReceiver;

class CController : public CLockable {
public:
    CController() = default;
    CController(const CController&) = delete;
    CController& operator=(const CController&) = delete;
    ~CController() override;

    // Same as AddReceiver.
    virtual void AddListener(CReceiver* inReceiver);
    // Same as BroadcastCommandToReceivers.
    virtual bool BroadcastCommand(const HICommandExtended& inCommand);
    // Same as BroadcastMessageToReceivers.
    virtual void BroadcastMessage(std::int32_t inMessage, void* inParam);

    // Ordinary list; a null receiver or a second registration changes nothing.
    virtual void AddReceiver(CReceiver* inReceiver);
    virtual void RemoveReceiver(CReceiver* inReceiver);
    // IRQ list (main thread).
    virtual void AddIRQReceiver(CReceiver* inReceiver);
    virtual void RemoveIRQReceiver(CReceiver* inReceiver);

    // True when at least one receiver took the command.
    virtual bool BroadcastCommandToReceivers(const HICommandExtended& inCommand);
    // Tells every receiving receiver of the ordinary list; answers are ignored.
    virtual void BroadcastMessageToReceivers(std::int32_t inMessage, void* inParam);
    // Tells receivers until one answers non-zero and answers that; else 0.
    virtual OSStatus BroadcastMessageToReceiversWErr(std::int32_t inMessage, void* inParam);
    // Interrupt-time broadcast to the IRQ list; dropped while locked.
    virtual void BroadcastIRQMessageToReceivers(std::int32_t inMessage, void* inParam);

    // In the IRQ list when inIRQ is non-zero, else in the ordinary list.
    virtual bool HasReceiver(CReceiver* inReceiver, std::uint8_t inIRQ = 0) const;

    virtual void StartBroadcasting();
    // Answers the previous state so that the caller can restore it.
    virtual bool StopBroadcasting();
    virtual bool IsBroadcasting() const;

protected:
    // Hooks for subclasses; nothing in the base.
    virtual void AddReceiverSelf(CReceiver*) {}
    virtual void RemoveReceiverSelf(CReceiver*) {}
    virtual void AddIRQReceiverSelf(CReceiver*) {}
    virtual void RemoveIRQReceiverSelf(CReceiver*) {}

private:
    TPPArray<CReceiver*> mReceivers;
    TPPArray<CReceiver*> mIRQReceivers;
    std::atomic<std::uint8_t> mBroadcasting{1};
};
