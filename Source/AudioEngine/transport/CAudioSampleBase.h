#pragma once
// What the preview player of the open dialogs needs of the file player it
// drives: a transport user (switched on and off, played and stopped through
// DoCommand, locked while it reopens, attached to a mix) that opens a file
// and is shared by reference. The editing subsystem's audio sample provides
// it and installs its factory; until a factory is installed the preview
// player has no sample and answers 'nilP'.

#include <cstdint>

#include "FSRef.h"
#include "MacTypes.h"

class CAudioFilePrms;
class CTransportUser;

class CAudioSampleBase {
public:
    // A new sample holding one reference for the caller, or null.
    using Factory = CAudioSampleBase* (*)();

    virtual ~CAudioSampleBase() = default;

    static Factory GetFactory();
    // Installs the factory; answers the previous one.
    static Factory SetFactory(Factory inFactory);
    // A sample from the installed factory, or null.
    static CAudioSampleBase* CreateSample();

    // The sample as the generator the mix pulls.
    virtual CTransportUser* GetTransportUser() = 0;
    // Opens the file into the sample (flag, mode, effect slots, streaming
    // buffer frames, flag, file parameters or null); answers a status.
    virtual OSStatus Initialize(const FSRef& inFile, std::uint8_t inFlag, std::int16_t inMode, std::uint32_t inSlots,
                                std::uint32_t inBufferFrames, std::uint8_t inFlag2, const CAudioFilePrms* inPrms) = 0;
    // Drops the caller's reference; the last one deletes the sample.
    virtual bool Release(void* inCaller) = 0;
};
