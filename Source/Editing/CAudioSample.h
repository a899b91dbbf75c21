#pragma once
// CAudioSample: the file player of an audio editor document and of the file
// dialogs' preview player. It opens its file through the file factory, takes
// over the markers and regions stored in it, renders the file into the mix on
// the audio thread (at the play speed and direction of its transport,
// converted to the output rate, low-pass filtered when slow, through its slot
// chain and channel gains, stopping or cycling at the end of its play range)
// and carries the document's edit command 195: with the receivers' consent
// (204) and under the generator lock it lets the file run the edit, then
// moves markers and regions by the change of length and tells views and
// receivers. The sampler transfers (200 to 203) run through a
// CAudioFileNetworkMngr; without its factory they answer 2394.
//
// The render path never allocates, locks, throws or logs. The frames it reads
// per cycle carry their fraction from cycle to cycle, so a 48 kHz file on a
// 44.1 kHz output advances exactly 48000 frames per 44100 output frames; a
// short read at the end of the range is followed by silence, and a request
// above the streaming buffers is rendered in pieces.

#include <cstdint>

#include "CAudioFilePlayer.h"
#include "CAudioSampleBase.h"

class CAudioFilePrms;
class CEditParameters;

constexpr std::int32_t kSampleCmdEdit = 195;          // EditCmdStruct*
constexpr std::int32_t kSampleCmdMidiSDSTx = 200;
constexpr std::int32_t kSampleCmdMidiSDSRx = 201;
constexpr std::int32_t kSampleCmdScsiTx = 202;
constexpr std::int32_t kSampleCmdMidiRolandTx = 203;
constexpr std::int32_t kSampleMsgEditDone = 177;      // CAudioSample*
constexpr std::int32_t kSampleMsgMayEdit = 204;       // EditMsgParams*
constexpr std::int32_t kSampleMsgWillEdit = 205;      // EditMsgParams*

class CAudioSample : public CAudioFilePlayer, public CAudioSampleBase {
public:
    // The edit command's record.
    struct EditCmdStruct {
        std::int32_t opCode = 0;
        CEditParameters* prms = nullptr;
    };
    // The record of messages 204 and 205.
    struct EditMsgParams {
        EditCmdStruct* command = nullptr;
        CAudioSample* sample = nullptr;
    };

    static constexpr std::uint32_t kEditorBufferFrames = 8192;

    CAudioSample() = default;
    ~CAudioSample() override;

    // Installs the factory of the engine's preview player.
    static void InstallFactory();

    // ---- CAudioSampleBase ----------------------------------------------------
    CTransportUser* GetTransportUser() override { return this; }
    OSStatus Initialize(const FSRef& inFile, std::uint8_t inFlag, std::int16_t inMode, std::uint32_t inSlots,
                        std::uint32_t inBufferFrames, std::uint8_t inFlag2, const CAudioFilePrms* inPrms) override;
    bool Release(void* inCaller) override { return CReferenceable::Release(inCaller); }
    using CAudioFilePlayer::Initialize;

    // ---- Rendering (audio thread) ------------------------------------------------
    OSStatus FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                              std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                              float inSampleRate) override;

    // ---- Edits -----------------------------------------------------------------------
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoPause() override;
    virtual bool IsRamBased() const { return mRamBased != 0; }
    virtual bool IsEditable() const;
    // A new selection the caller releases: the current one when not empty,
    // else the whole file.
    virtual CAudioSelection* GetAudioSelectionToEdit() const;
    virtual OSStatus AskPermissionToEdit(EditCmdStruct* inCommand);
    virtual OSStatus BroadcastItWillEdit(EditCmdStruct* inCommand);
    virtual OSStatus DoEdit(std::int32_t inOpCode, CEditParameters* inPrms);
    virtual OSStatus DoTrim(CEditParameters* inPrms);

private:
    // Commands 200 to 203 through a sampler transfer manager.
    OSStatus DoTransfer(std::int32_t inCommand, void* inPrms);
    // Whether another program rewrote the disk file in place while the sound
    // still reads samples from it (see CPhysicalFileSaver): those samples are
    // no longer the ones shown, so no edit takes them for the sound's own;
    // the user is told, by the file's name.
    bool RefuseEditOfChangedFile();
    // After a failed edit: whether the file changed all the same (its length,
    // or its own flags of changed samples and parameters).
    bool FailedEditChangedFile(std::uint32_t inFramesBefore);

    std::uint8_t mRamBased = 0;
};
