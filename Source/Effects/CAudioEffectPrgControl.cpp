/*
 * Stands between a window's program controls and one effect: queries and commands are passed on to
 * the effect, and fixed answers are given when there is none. SetAudioEffect is where the held
 * effect and its reference change. Commands arrive at DoCommandSelf, which sorts them to the
 * setters or to the effect's dialogs, and the views are told to reread the programs after loading.
 */
#include "CAudioEffectPrgControl.h"

#include "CAudioEffect.h"
#include "CAudioEffectPrg.h"
#include "CResourceUtilities.h"
#include "DeveloperLog.h"
#include "StatusCodes.h"

namespace {

// Shared answer of both GetProgramName overloads without an effect; a null outName is tolerated
// and the status stays the same.
OSStatus NoEffectName(StringPtr outName)
{
    if (outName != nullptr)
        CResourceUtilities::GetStringByID(CAudioEffectPrgControl::kNoNameList, CAudioEffectPrgControl::kNoNameIndex,
                                          outName);
    return kStatusMissingObject;
}

} // namespace

CAudioEffectPrgControl::~CAudioEffectPrgControl()
{
    // Gives back the reference still held. In a destructor the virtual call runs this class's
    // version, not an override further down.
    SetAudioEffect(nullptr);
}

bool CAudioEffectPrgControl::IsAudioEffectLoaded() const
{
    return mEffect != nullptr;
}

void CAudioEffectPrgControl::SetAudioEffect(CAudioEffect* inEffect)
{
    // Setting the same effect again must not touch its references; the control holds one for as
    // long as it keeps the effect.
    if (inEffect == mEffect)
        return;
    // The new effect is referenced before the old one is released, so it is already held when the
    // release runs.
    if (inEffect != nullptr)
        inEffect->AddRef(this);
    if (mEffect != nullptr)
        mEffect->Release(this);
    mEffect = inEffect;
}

OSStatus CAudioEffectPrgControl::GetAudioEffectName(StringPtr outName) const
{
    if (outName == nullptr)
        return kStatusNilPointer;
    // Writes the length byte and " -" first, so outName is a valid string even when there is no
    // effect to ask.
    outName[0] = 2;
    outName[1] = ' ';
    outName[2] = '-';
    if (mEffect == nullptr)
        return kStatusMissingObject;
    return mEffect->GetEffectName(outName);
}

std::uint32_t CAudioEffectPrgControl::GetNumOfPrograms() const
{
    return mEffect != nullptr ? mEffect->GetNumOfPrograms() : 0;
}

std::uint32_t CAudioEffectPrgControl::GetCurrentProgram() const
{
    return mEffect != nullptr ? mEffect->GetCurrentProgram() : 0;
}

OSStatus CAudioEffectPrgControl::GetProgramName(std::uint32_t inIndex, StringPtr outName) const
{
    return mEffect != nullptr ? mEffect->GetProgramName(inIndex, outName) : NoEffectName(outName);
}

OSStatus CAudioEffectPrgControl::GetProgramName(StringPtr outName) const
{
    return mEffect != nullptr ? mEffect->GetProgramName(outName) : NoEffectName(outName);
}

OSStatus CAudioEffectPrgControl::DoSetProgram(std::uint32_t inIndex)
{
    if (mEffect == nullptr)
        return kStatusFxForeignEffect;
    // The command takes a pointer to the index; the parameter is a local copy that lives until the
    // call returns.
    return mEffect->DoCommand(kEffCmdSetCurrentProgram, &inIndex);
}

OSStatus CAudioEffectPrgControl::DoSetProgramName(ConstStringPtr inName)
{
    if (mEffect == nullptr)
        return kStatusFxForeignEffect;
    return mEffect->DoCommand(kEffCmdSetProgramName, const_cast<unsigned char*>(inName));
}

OSStatus CAudioEffectPrgControl::DoLoadDefaultBank()
{
    if (mEffect == nullptr)
        return kStatusFxForeignEffect;
    mEffect->DoLoadDefaultBank();
    // Sent after the load, so the views read the new programs and not the old ones.
    BroadcastMessageToGUI(kPrgMsgProgramsChanged, nullptr, 0, 0);
    return 0;
}

OSStatus CAudioEffectPrgControl::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kPrgCmdSetProgram:
    case kPrgCmdSetProgramName:
        // Both commands read through the pointer, so null is logged and refused before the cast.
        if (inParam == nullptr) {
            Log_Message(-1, "invalid parameter in CAudioEffectPrgControl::DoCommandSelf()!");
            return kStatusBadArgument;
        }
        if (inMessage == kPrgCmdSetProgram)
            DoSetProgram(*static_cast<const std::uint32_t*>(inParam));
        else
            DoSetProgramName(static_cast<ConstStringPtr>(inParam));
        return 0;
    case kPrgCmdLoadPreset:
    case kPrgCmdLoadBank: {
        // Without an effect the load commands answer 0 and send no message; the save commands
        // below answer 0 as well.
        if (mEffect == nullptr)
            return 0;
        const OSStatus status = inMessage == kPrgCmdLoadPreset ? mEffect->DoLoadPreset(inParam)
                                                               : mEffect->DoLoadBank(inParam);
        // Sent whatever the status is, so the views also reread after a load that failed.
        BroadcastMessageToGUI(kPrgMsgProgramsChanged, nullptr, 0, 0);
        return status;
    }
    case kPrgCmdSavePreset:
        return mEffect != nullptr ? mEffect->DoSavePreset(inParam, nullptr) : 0;
    case kPrgCmdSaveBank:
        return mEffect != nullptr ? mEffect->DoSaveBank(inParam, nullptr) : 0;
    default:
        return CManager::DoCommandSelf(inMessage, inParam);
    }
}
