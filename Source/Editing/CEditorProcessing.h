#pragma once
// CEditorProcessing: the edits an editor document makes on its sample that
// insert silence, convert the rate or run an effect, each one named undo step
// in the document's history: silence insertion, sample-rate conversion, and the two phases of an off-line effect (prepare: loop and
// play range set for the preview; confirm or cancel: the edit, then loop
// and play range back as they were). The document makes the effects and the
// sheets; this class holds what happens to the sample. Main thread only.
//
// Failures: every operation answers its status; a failure the user should
// hear of goes to the alert hook with its own code.

#include <cstdint>
#include <functional>
#include <string>

#include "MacTypes.h"

class CAEPreviewer;
class CAudioEffect;
class CAudioSample;
class CAudioSelection;
class CEditParameters;
class CEPrmsProcessEffx;
class CUndoRedoManager;

// A sample that may not be edited (read-only file, locked).
constexpr OSStatus kStatusSampleNotEditable = 2410;

class CEditorProcessing {
public:
    // The record that travels from the preparation of an off-line effect
    // through its sheet to the confirmation or the cancel.
    struct ProcessEfxMsg {
        std::int32_t kind = 0;          // 0 built-in, 1 VST, 2 LV2
        std::int32_t effectID = 0;
        std::string title;              // the undo step's name; cleared once used
        std::uint8_t loopSwitchedOff = 0;
        std::int16_t savedLoopMode = 3; // 3: no loop
        std::uint32_t cycleWasOn = 0;
        CEPrmsProcessEffx* prms = nullptr; // one reference held by the message
        CAudioSelection* selection = nullptr; // the record's selection; one reference held
        ProcessEfxMsg() = default;
        ProcessEfxMsg(const ProcessEfxMsg& inOther);
        ProcessEfxMsg& operator=(const ProcessEfxMsg& inOther);
        ~ProcessEfxMsg();
    };

    // inUndo may be null: then nothing is recorded.
    CEditorProcessing(CAudioSample* inSample, CUndoRedoManager* inUndo);

    // The alert with a code; without it, no alert.
    void SetAlertHook(std::function<void(OSStatus)> inHook) { mAlert = std::move(inHook); }

    // ---- Silence and rate -------------------------------------------------------
    // inLength zero frames at inFrame, "Insert Silence"; length 0: 'asrt'
    // and nothing changes.
    OSStatus InsertSilence(std::uint32_t inFrame, std::uint32_t inLength);
    // The whole file converted to inRate ("Resample"): quality 1 linear,
    // 2 to 4 windowed sinc of rising steepness, others the steepest. Rate 0:
    // 'asrt'; the file's own rate: 0, nothing changes.
    OSStatus Resample(std::uint32_t inRate, std::int32_t inQuality);

    // ---- Off-line effects -------------------------------------------------------
    // First phase for a made effect: pauses, takes the selection to edit
    // (a mono file's selection gets channel code 2), switches the loop off
    // for an effect that cannot work on one and the play range on, makes the
    // record (when inPrms is null) and the previewer (when inPreviewer is
    // null), activated, and fills outMsg. An inverted play range answers
    // 2397 before anything changes. outPreviewer gets one reference.
    OSStatus PrepareEffect(CAudioEffect* inEffect, std::int32_t inKind, std::int32_t inID, const std::string& inTitle,
                           std::int32_t inProcessorKind, CEPrmsProcessEffx* inPrms, CAEPreviewer* inPreviewer,
                           ProcessEfxMsg* outMsg, CAEPreviewer** outPreviewer);
    // Second phase: one undo step under the message's title around the
    // effect's edit (inAfter runs inside it after a successful edit); the
    // loop and the play range are put back on every exit.
    OSStatus ConfirmEffect(ProcessEfxMsg* ioMsg, const std::function<void()>& inAfter = {});
    // The loop and the play range back as they were; the file is untouched.
    OSStatus CancelEffect(ProcessEfxMsg* ioMsg);

    // ---- Shared ---------------------------------------------------------------------
    // One named undo step around the sample's edit command; inAfter runs
    // inside the step after a successful edit. Answers the edit's status.
    OSStatus EditWithUndo(const std::string& inUndoName, std::int32_t inOpCode, CEditParameters* inPrms,
                          const std::function<void()>& inAfter = {});
    // Sets the sample's selection (command 157).
    OSStatus SetSelection(std::uint16_t inChannel, std::uint32_t inStart, std::uint32_t inEnd);

private:
    OSStatus Alerted(OSStatus inStatus);
    void RestoreLoopAndCycle(const ProcessEfxMsg& inMsg);
    // Switches the loop off for an open sheet, or back on after it.
    void SetLoopModeForSheet(std::int16_t inMode);
    void PauseIfPlaying();

    CAudioSample* mSample;
    CUndoRedoManager* mUndo;
    std::function<void(OSStatus)> mAlert;
};
