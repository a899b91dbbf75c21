/*
 * Holds the application's copied audio as a player on a temporary file, and connects the editing
 * services to the layers that ask for them. A copy goes through FillClipboardWith, which makes an
 * empty file, has the source's processor export the selection into it, lets InstallFile swap it in
 * and then brings the markers over. Until that swap the old content stays untouched, and the
 * filling call owns the new references; afterwards the clipboard does. The instance must exist
 * before the installed services can fill it.
 */
#include "CAudioFileClipboard.h"

#include <algorithm>
#include <new>

#include "AudioFileReadStatus.h"
#include "CAppError.h"
#include "CAudioDriverRouter.h"
#include "CAudioEditServices.h"
#include "CAudioFileFactory.h"
#include "CAudioFileProcessor.h"
#include "CAudioFilePrms.h"
#include "CAudioRecorder.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "COffLineEffectRunner.h"
#include "CPhysicalFile.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

CAudioFileClipboard* gAudioFileClipboard = nullptr;
std::uint8_t gClipboardUsesAlsoMarkerData = 1;

class CEditingServices final : public CAudioEditServices {
public:
    OSStatus RunEffect(CAudioFileProcessor* inProcessor, std::int32_t inCode, CAFProcessorOpPrms* inBlock,
                       std::uint32_t* outFrames) override
    {
        return RunOffLineEffect(inProcessor, inCode, inBlock, outFrames);
    }
    OSStatus FillClipboard(CAudioFile* inSource, CAudioSelection* inSelection, CMarkerManager* inMarkers) override
    {
        // Looked up on each call, so an instance that was disposed or made anew is noticed;
        // without one the copy answers the nil pointer status.
        CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
        if (clipboard == nullptr)
            return ToShortStatus(kErrNilPointer);
        return clipboard->FillClipboardWith(inSource, inSelection, inMarkers);
    }
};

// Lives as long as the program, because the services are installed by address.
CEditingServices gEditingServices;

} // namespace

void InstallEditingServices()
{
    CAudioSample::InstallFactory();
    CAudioEditServices::Set(&gEditingServices);
    // New files and the names of recordings take the format and resolution
    // chosen for recordings, and the rate of the audio driver's output.
    CAudioFileFactory::SetNewRecSettingsSources(&CAudioRecorder::GetNewRecAudioFileFormat,
                                                &CAudioRecorder::GetNewRecSampleResolution);
    CAudioFileFactory::SetOutSampleRateSource(&CAudioDriverRouter::sGetAudioDriverOutSampleRate);
}

CAudioFileClipboard::~CAudioFileClipboard()
{
    // Only the physical file is released here. The audio file goes with Dispose, which the base
    // destructor calls afterwards.
    if (mPhysicalFile != nullptr)
        mPhysicalFile->Release(nullptr);
    mPhysicalFile = nullptr;
}

OSStatus CAudioFileClipboard::CreateAudioFileClipStaticInstance()
{
    DisposeAudioFileClipStaticInstance();
    gAudioFileClipboard = new (std::nothrow) CAudioFileClipboard();
    if (gAudioFileClipboard == nullptr) {
        const OSStatus status = ToShortStatus(kErrNilPointer);
        DoErrorDebug("CAudioFileClipboard::CreateAudioFileClipStaticInstance FAILED!!", status);
        return status;
    }
    return kStatusNoErr;
}

CAudioFileClipboard* CAudioFileClipboard::GetAudioFileClipboard()
{
    return gAudioFileClipboard;
}

void CAudioFileClipboard::DisposeAudioFileClipStaticInstance()
{
    if (gAudioFileClipboard != nullptr)
        gAudioFileClipboard->Release(nullptr);
    gAudioFileClipboard = nullptr;
}

std::uint8_t CAudioFileClipboard::GetClipboardUsesAlsoMarkerData()
{
    return gClipboardUsesAlsoMarkerData;
}

void CAudioFileClipboard::SetClipboardUsesAlsoMarkerData(std::uint8_t inOn)
{
    gClipboardUsesAlsoMarkerData = inOn;
}

OSStatus CAudioFileClipboard::CreateNewClipboardFile(const CAudioFilePrms* inPrms, CPhysicalFile** outPhysical,
                                                     CAudioFile** outFile)
{
    *outPhysical = nullptr;
    *outFile = nullptr;
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (factory == nullptr)
        return ToShortStatus(kErrNilPointer);
    // Works on a copy, so the caller's parameters keep their frame count while the new file starts
    // with 0 frames.
    CAudioFilePrms prms(*inPrms);
    prms.SetNumOfFrames(0);
    CPhysicalFile* physical = nullptr;
    OSStatus status = factory->GetTempPhysicalFile(&physical, &prms, 0, 0, 0, 0);
    if (status != kStatusNoErr || physical == nullptr) {
        DoErrorDebug("Error in CAudioFileClipboard::CreateNewClipboardFile()", status);
        return status != kStatusNoErr ? status : ToShortStatus(kErrNilPointer);
    }
    CAudioFile* file = nullptr;
    status = factory->GetAudioFileFromPhFile(&file, physical, CAudioFileFactory::kPropertiesShared);
    if (status != kStatusNoErr || file == nullptr) {
        // The caller gets both objects or neither, so the physical file made above must go when
        // the audio file fails.
        physical->Release(nullptr);
        DoErrorDebug("Error in CAudioFileClipboard::CreateNewClipboardFile()", status);
        return status != kStatusNoErr ? status : ToShortStatus(kErrNilPointer);
    }
    *outPhysical = physical;
    *outFile = file;
    return kStatusNoErr;
}

void CAudioFileClipboard::InstallFile(CPhysicalFile* inPhysical, CAudioFile* inFile)
{
    // Takes over the caller's references to both objects. The lock keeps rendering away while the
    // old file is released and the new one set.
    Lock();
    if (IsInitialized()) {
        if (mAudioFile != nullptr)
            mAudioFile->Release(nullptr);
        SetAudioFile(inFile);
        DoUpdateCycleMode();
    } else {
        SetAudioFile(inFile);
        // The last argument is 0 because disposing first would release the file that was set one
        // line above.
        Initialize(0, kBufferFrames, 0);
    }
    if (mPhysicalFile != nullptr)
        mPhysicalFile->Release(nullptr);
    mPhysicalFile = inPhysical;
    Unlock();
}

OSStatus CAudioFileClipboard::FillClipboardWith(CAudioFile* inSource, CAudioSelection* inSelection,
                                                CMarkerManager* inMarkers)
{
    if (inSource == nullptr || inSelection == nullptr)
        return ToShortStatus(kErrNilPointer);
    if (inSelection->GetSelectionLength() == 0)
        return kStatusNoErr;
    CPhysicalFile* physical = nullptr;
    CAudioFile* file = nullptr;
    CAudioFilePrms* prms = nullptr;
    try {
        const std::uint16_t channels = inSource->GetNumOfChannels();
        if (channels == 0)
            LException::Throw(kErrAssertion);
        prms = LException::ThrowIfNil(inSource->GetAudioFilePrms());
        std::uint16_t copied = channels;
        if (inSelection->GetChannel() == kChannelLeft) {
            copied = 1;
        } else if (inSelection->GetChannel() == kChannelRight) {
            // A mono source has no right channel to copy, so this is refused before any file is
            // made.
            if (channels < 2)
                LException::Throw(kStatusChannelCountDiffers);
            copied = 1;
        }
        prms->SetNumOfChannels(copied);
        prms->SetFileType(kAudioFileTypeAIFF);
        prms->SetByteOrder(1);
        LException::ThrowIfError(CreateNewClipboardFile(prms, &physical, &file));
        std::uint32_t written = 0;
        CAudioFileProcessor* processor = LException::ThrowIfNil(inSource->GetProcessor());
        LException::ThrowIfError(processor->DoExport(inSource, inSelection, file, &written, 0, 0, 0));
        // The file was made with 0 frames; how many the export really wrote is known only now.
        prms->SetNumOfFrames(written);
        LException::ThrowIfError(file->SetAudioFilePrms(prms));
        prms->Release(nullptr);
        prms = nullptr;
        // Only a complete copy replaces what the clipboard held.
        InstallFile(physical, file);
        // Both references belong to the clipboard from here on. Clearing them keeps the handler
        // below from releasing them a second time if a later call throws.
        physical = nullptr;
        file = nullptr;
        // The old markers belong to the replaced audio, so they go even when marker copying is
        // switched off.
        DoCommand(kCmdRemoveAllGenericMarkers, nullptr);
        // Marker positions move so that the selection's start becomes 0: with a start of 5000, a
        // marker at 5200 lands on 200.
        if (gClipboardUsesAlsoMarkerData != 0 && inMarkers != nullptr)
            ImportGenericMarkerList(inMarkers, inSelection->GetStart(), inSelection->GetEnd(),
                                    -static_cast<std::int32_t>(inSelection->GetStart()));
        return kStatusNoErr;
    } catch (const LException& e) {
        if (prms != nullptr)
            prms->Release(nullptr);
        if (file != nullptr)
            file->Release(nullptr);
        if (physical != nullptr)
            physical->Release(nullptr);
        DoErrorDebug("Error in CAudioFileClipboard::FillClipboardWith()", e.GetErrorCode());
        return ToShortStatus(e.GetErrorCode());
    }
}
