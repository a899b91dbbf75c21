/*
 * Holds one counted reference to the preferences file between Initialize and destruction.
 * Initialize turns thrown errors into status codes, so callers never see the exception.
 */
#include "CPrefManager.h"

#include "CAppError.h"
#include "LException.h"
#include "StatusCodes.h"

CPrefManager::~CPrefManager() { ReleasePreferencesFile(); }

OSStatus CPrefManager::Initialize(const char* inFileName, OSType inSignature, const NumVersion& inVersion)
{
    try {
        // A repeated Initialize drops the earlier reference first; without this it would leak.
        ReleasePreferencesFile();
        LException::ThrowIfNil(inFileName);
        mPreferencesFile = LException::ThrowIfNil(
            CPreferencesFile::CreatePreferencesFile(inFileName, inSignature, kPreferencesCreator, inVersion));
    } catch (const LException& inException) {
        ReleasePreferencesFile();
        DoErrorDebug("Error into CPrefManager::Initialize", inException.GetErrorCode());
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CPrefManager::DoSavePreferences() { return kStatusNoErr; }

void CPrefManager::ReleasePreferencesFile()
{
    if (mPreferencesFile != nullptr)
        mPreferencesFile->Release(this);
    // Nulled so that a second release, from the destructor after a failed Initialize, does
    // nothing.
    mPreferencesFile = nullptr;
}
