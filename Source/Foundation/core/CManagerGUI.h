#pragma once
// Base of the views of a model (CManager): binds to one model at a time, gets
// a view ID from it and receives the model's notifications in
// ListenFromManager. Being a CTimePollReceiver, a view can also take the
// application timer's ticks when it registers with the timer.
// Main thread only.

#include <cstdint>

#include "CTimePollReceiver.h"
#include "MacTypes.h"

class CManager;

class CManagerGUI : public CTimePollReceiver {
public:
    CManagerGUI() = default;
    // Unregisters from the bound model.
    ~CManagerGUI() override;

    // Binds to inManager (null: unbinds): asks SetupSetManager first (non-zero
    // refuses and is answered), unregisters from the old model, registers with
    // the new one and answers SetManagerSelf.
    OSStatus SetManager(CManager* inManager);
    // The model is going away: DetachManagerSelf, then unbound without
    // unregistering. Answers the hook's status.
    OSStatus DetachManager();

    // A notification from the model; the base ignores it.
    virtual void ListenFromManager(std::int32_t inMessage, const void* inParam);

    CManager* GetManager() const { return mManager; }
    std::uint32_t GetViewID() const { return mViewID; }

protected:
    // Non-zero refuses the binding to inManager.
    virtual OSStatus SetupSetManager(CManager* inManager);
    // After the binding.
    virtual OSStatus SetManagerSelf();
    // Before the model lets go.
    virtual OSStatus DetachManagerSelf();

private:
    std::uint32_t mViewID = 0;
    CManager* mManager = nullptr;
};
