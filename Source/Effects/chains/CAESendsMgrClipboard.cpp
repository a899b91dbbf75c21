/*
 * Keeps the single clipboard object behind a file-local pointer and, inside it, at most one
 * temporary file. CreateNewClipboardFile lets the old file go before it asks the factory for
 * another, so a failed call leaves the clipboard empty. GetAESendsMgrClip returns null before the
 * instance is created and after it is disposed of.
 */
#include "CAESendsMgrClipboard.h"

#include <new>

#include "CAudioFileFactory.h"
#include "CFile.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
CAESendsMgrClipboard* gAESendsMgrClipboard = nullptr;
}

CAESendsMgrClipboard::~CAESendsMgrClipboard()
{
    ReleaseFile();
}

void CAESendsMgrClipboard::ReleaseFile()
{
    if (mFile == nullptr)
        return;
    // A temporary file is deleted from the disk once closed and released.
    mFile->CloseDataFork();
    mFile->Release(nullptr);
    mFile = nullptr;
}

bool CAESendsMgrClipboard::IsClipboardEmpty() const
{
    return mFile == nullptr || mFile->GetLength() <= 0;
}

OSStatus CAESendsMgrClipboard::CreateNewClipboardFile()
{
    ReleaseFile();
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (factory == nullptr)
        return ToShortStatus(kStatusNilPointer);
    CFile* file = nullptr;
    const OSStatus status = factory->GetTempFile(&file, 0, 0, TypeCode("trsh"), TypeCode("trsh"));
    if (status != kStatusNoErr)
        return status;
    if (file == nullptr)
        return ToShortStatus(kStatusNilPointer);
    // Stored only after the factory has reported success and handed over a file, so mFile is
    // either null or a file that IsClipboardEmpty can ask for its length.
    mFile = file;
    return kStatusNoErr;
}

OSStatus CAESendsMgrClipboard::CreateAESendsMgrClipStaticInstance()
{
    DisposeAESendsMgrClipStaticInstance();
    gAESendsMgrClipboard = new (std::nothrow) CAESendsMgrClipboard();
    return gAESendsMgrClipboard != nullptr ? kStatusNoErr : ToShortStatus(kStatusNilPointer);
}

CAESendsMgrClipboard* CAESendsMgrClipboard::GetAESendsMgrClip()
{
    return gAESendsMgrClipboard;
}

void CAESendsMgrClipboard::DisposeAESendsMgrClipStaticInstance()
{
    delete gAESendsMgrClipboard;
    gAESendsMgrClipboard = nullptr;
}
