/*
 * Publishes the current application through a static pointer and runs commands on it.
 * ProcessCommandByApp reads the pointer afresh for each command and turns both a missing
 * application and an exception into a status.
 */
#include "CXApplication.h"

#include <new>

#include "CAppError.h"
#include "LException.h"
#include "StatusCodes.h"

std::atomic<CXApplication*> CXApplication::sApplication{nullptr};

CXApplication::CXApplication()
{
    sApplication.store(this);
}

CXApplication::~CXApplication()
{
    CXApplication* expected = this;
    // Clears the pointer only while it still names this object: if B was constructed after A,
    // destroying A leaves B installed.
    sApplication.compare_exchange_strong(expected, nullptr);
}

CXApplication* CXApplication::GetApplication()
{
    return sApplication.load();
}

OSStatus CXApplication::ProcessCommandByApp(std::int32_t inCommand, void* ioParam)
{
    static constexpr const char* kFailure = "CXApplication::ProcessCommandByApp() failed";
    try {
        // A missing application becomes an LException and so takes the same path as a failure in
        // the handler.
        CXApplication* application = LException::ThrowIfNil(GetApplication());
        return application->ObeyCommand(inCommand, ioParam) ? kStatusNoErr : kStatusCommandNotTaken;
    } catch (const LException& inException) {
        DoErrorDebug(kFailure, inException.GetErrorCode());
        return inException.GetErrorCode();
    } catch (const std::bad_alloc&) {
        // The work done for a command (the timer's tick) must never end the
        // event loop: every failure is answered as a status.
        DoErrorDebug(kFailure, kStatusMemFull);
        return kStatusMemFull;
    } catch (...) {
        DoErrorDebug(kFailure, kStatusGeneralFailure);
        return kStatusGeneralFailure;
    }
}
