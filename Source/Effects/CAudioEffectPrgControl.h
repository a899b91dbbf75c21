#pragma once
// CAudioEffectPrgControl: the model behind a window's program controls. It
// holds one effect (with a reference on it), lists and names its programs,
// selects and renames them, and starts the preset and bank dialogs and the
// loading of the default bank; message 509 tells its views to reread the
// program list after a load. Main thread only.

#include <cstdint>

#include "CManager.h"
#include "FileDialogs.h"
#include "MacTypes.h"

class CAudioEffect;

// Commands of the program control (DoCommand).
constexpr std::int32_t kPrgCmdSetProgram = 503;      // std::uint32_t* index
constexpr std::int32_t kPrgCmdSetProgramName = 504;  // length-byte string
constexpr std::int32_t kPrgCmdLoadPreset = 505;      // window
constexpr std::int32_t kPrgCmdSavePreset = 506;      // window
constexpr std::int32_t kPrgCmdLoadBank = 507;        // window
constexpr std::int32_t kPrgCmdSaveBank = 508;        // window
// To the views: the programs changed, reread them.
constexpr std::int32_t kPrgMsgProgramsChanged = 509;

class CAudioEffectPrgControl : public CManager {
public:
    static constexpr std::int16_t kNoNameList = 6003;
    static constexpr std::int16_t kNoNameIndex = 12;

    CAudioEffectPrgControl() = default;
    ~CAudioEffectPrgControl() override;

    virtual bool IsAudioEffectLoaded() const;
    // Releases the old effect and takes a reference on the new one (null
    // empties the control).
    virtual void SetAudioEffect(CAudioEffect* inEffect);
    CAudioEffect* GetAudioEffect() const { return mEffect; }
    // " -" then the effect's name; -10245 without an effect.
    virtual OSStatus GetAudioEffectName(StringPtr outName) const;
    virtual std::uint32_t GetNumOfPrograms() const;
    virtual std::uint32_t GetCurrentProgram() const;
    // Without an effect the name of string list 6003 item 12 and -10245.
    virtual OSStatus GetProgramName(std::uint32_t inIndex, StringPtr outName) const;
    virtual OSStatus GetProgramName(StringPtr outName) const;
    // Through the effect's commands; -9377 without an effect.
    virtual OSStatus DoSetProgram(std::uint32_t inIndex);
    virtual OSStatus DoSetProgramName(ConstStringPtr inName);
    virtual OSStatus DoLoadDefaultBank();

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

private:
    CAudioEffect* mEffect = nullptr;
};
