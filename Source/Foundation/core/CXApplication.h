#pragma once
// The single application object: the command handler that application
// commands are posted to (the timer's tick among them). The application
// derives from it; tests and headless runs install CHeadlessApplication.
// Constructing an application makes it the single one; destroying it leaves
// the program without one.

#include <atomic>
#include <cstdint>

#include "CCommandHandler.h"
#include "MacTypes.h"

class CXApplication : public CCommandHandler {
public:
    CXApplication();
    CXApplication(const CXApplication&) = delete;
    CXApplication& operator=(const CXApplication&) = delete;
    ~CXApplication() override;

    // The application object, or null when there is none.
    static CXApplication* GetApplication();

    // Runs a command through the application's ObeyCommand: 0 when it was
    // taken, kStatusCommandNotTaken when not; with no application ('nilP') or
    // when the handler fails, the failure's code.
    static OSStatus ProcessCommandByApp(std::int32_t inCommand, void* ioParam);

private:
    static std::atomic<CXApplication*> sApplication;
};
