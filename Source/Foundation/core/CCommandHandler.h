#pragma once
// Interface of every object that takes commands: the application object,
// documents, windows, views and controls, and whoever an alert sheet reports
// its pressed button to. Commands are signed 32-bit codes with an untyped
// parameter whose meaning the code defines. Subclasses answer their own codes
// and hand every other code to their base class's operation.

#include <cstdint>
#include <string>

#include "MacTypes.h"
#include "StatusCodes.h"

class CCommandHandler {
public:
    virtual ~CCommandHandler() = default;

    // True when the command was taken; the base takes nothing.
    virtual bool ObeyCommand(std::int32_t /*inCommand*/, void* /*ioParam*/) { return false; }

    // The state of a command's menu item: true when this handler answered
    // for the command (the outputs are then meaningful). The base answers
    // nothing and leaves the outputs untouched. The item text is UTF-8, at
    // most 255 bytes; empty keeps the item's own text.
    virtual bool AskForCommandStatus(std::int32_t /*inCommand*/, bool& /*outEnabled*/, bool& /*outMark*/,
                                     std::string& /*outItemText*/)
    {
        return false;
    }

    // Keys: character, key code, modifier flags, keyboard type. The base does
    // not handle them (kStatusCommandNotTaken).
    virtual OSStatus HandleKeyPress(std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t)
    {
        return kStatusCommandNotTaken;
    }
    virtual OSStatus HandleKeyDown(std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t)
    {
        return kStatusCommandNotTaken;
    }
    virtual OSStatus HandleKeyUp(std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t)
    {
        return kStatusCommandNotTaken;
    }

    // An object that held this handler is going away.
    virtual OSStatus UnregisterCaller(void* /*inCaller*/) { return kStatusNoErr; }
    virtual OSStatus Activated() { return kStatusNoErr; }
    virtual OSStatus Deactivated() { return kStatusNoErr; }

    // The lock is a flag, not a counter: two locks and one unlock leave the
    // handler unlocked.
    virtual void LockCmds() { mCmdsLocked = true; }
    virtual void UnlockCmds() { mCmdsLocked = false; }
    virtual bool AreCmdsLocked() const { return mCmdsLocked; }

private:
    bool mCmdsLocked = false;
};
