/*
 * Keeps the plug-in settings in one record addressed by byte offset and moves them between that
 * record, the file and the managers that use them. CollectData copies the managers' running values
 * into the record and BroadcastData pushes the record back out. Edits made in between reach the
 * record through DoCommandSelf, or through the separate MIDI port copy, whose choice
 * CollectDataToBroadcast fetches. That call therefore has to come before BroadcastData, or a newly
 * chosen port is not applied.
 */
#include "CVELMOPlugInsPref.h"

#include "CAUPlugIn.h"
#include "CAUPlugInManager.h"
#include "CAudioGeneratorManager.h"
#include "CEditParameters.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIPortChoice.h"
#include "CVSTPlugInManager.h"
#include "FSRef.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

namespace {
constexpr std::uint32_t kSlotsOffset = 156;

// The whole path of a folder given as its parent and name (an empty name
// names the parent itself).
std::string FolderPath(const FSSpec& inFolder)
{
    // Parent "/Library" with name "VST" gives "/Library/VST". BroadcastData hands over the whole
    // path as the parent with an empty name, so collecting it later gives the same text back.
    return inFolder.name.empty() ? inFolder.parent : inFolder.parent + "/" + inFolder.name;
}
} // namespace

CVELMOPlugInsPref::CVELMOPlugInsPref() : CAppPreference(TypeCode("plpD"), kVersion, kRecordSize)
{
    Set32(144, 2048); // off-line buffer length
    Set8(148, 1);     // search the system folder
    Set8(149, 1);     // search the user's folder
    Set8(150, 1);
    Set16(152, 1);    // ask before scanning
    Set16(154, 1);    // use the plug-in database
    // The number of effect slots the mixes and new documents get.
    Set32(kSlotsOffset, CAudioGeneratorManager::kDefaultNumOfEffectSlots);
    Set16(162, 1);    // use VST plug-ins
}

std::uint32_t CVELMOPlugInsPref::LayoutBytesFor(float inStoredVersion) const
{
    // A record of version 2.51 ends at byte 152, just before the field at 152, so LoadDataFromFile
    // has to fill in that field and those behind it.
    return inStoredVersion < 2.52f ? 152 : kRecordSize;
}

OSStatus CVELMOPlugInsPref::LoadDataFromFile(CXStream* inFile)
{
    // A freshly constructed group, so what is copied from it below are the constructor's values,
    // for example 1 for the fields at 152, 154 and 162.
    CVELMOPlugInsPref running;
    float stored = 0.0f;
    const OSStatus status = ReadRecord(inFile, kVersion, stored);
    if (status != kStatusNoErr)
        return status;
    // What older layouts lack comes from the running values.
    if (stored < 2.52f) {
        Set16(152, running.Get16(152));
        Set16(154, running.Get16(154));
        Set32(kSlotsOffset, running.Get32(kSlotsOffset));
    }
    // The ranges build on each other. A 2.52 record has 154, the slot count and 162 replaced, a
    // 2.53 record the slot count and 162, and one from 2.54 up to below 4.13 just 162.
    if (stored >= 2.52f && stored < 2.53f)
        Set16(154, running.Get16(154));
    if (stored >= 2.52f && stored < 2.54f)
        Set32(kSlotsOffset, running.Get32(kSlotsOffset));
    if (stored < 4.13f)
        Set16(162, running.Get16(162));
    return kStatusNoErr;
}

OSStatus CVELMOPlugInsPref::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Each row holds the command, the offset in the record and the field's width in bytes: 4027
    // writes two bytes at 152. The widths must agree with the Set8, Set16 and Set32 calls on the
    // same offsets.
    static constexpr CommandField kFields[] = {{4022, 140, 4}, {4023, 144, 4}, {4024, 148, 1}, {4025, 149, 1},
                                               {4026, 150, 1}, {4027, 152, 2}, {4028, 154, 2}, {4030, 156, 4},
                                               {4031, 160, 1}, {4032, 162, 2}};
    if (inMessage == 4029)
        return CVSTPlugInManager::ResetPlugInDataBase();
    if (inMessage == 4021) {
        if (inParam != nullptr) {
            DoSetVSTPlugInsDir(FolderPath(*static_cast<const FSSpec*>(inParam)));
        }
        return kStatusNoErr;
    }
    OSStatus status = kStatusNoErr;
    // A true answer means the table knew the command, and status then holds its result. Other
    // commands go on to the base class.
    if (StoreCommandValue(kFields, inMessage, inParam, kStatusBadArgument, status))
        return status;
    return CAppPreference::DoCommandSelf(inMessage, inParam);
}

void CVELMOPlugInsPref::DoSetVSTPlugInsDir(const std::string& inPath)
{
    // The path is stored twice. GetVSTPlugInsDirectory, and through it BroadcastData, reads the
    // text at kVSTPathOffset, so setting the folder name alone would not change the folder that is
    // applied.
    SetFolderName(0, inPath);
    SetText(kVSTPathOffset, kVSTPathSize, inPath);
}

CVELMOPlugInsPref::~CVELMOPlugInsPref()
{
    if (mMidiIn != nullptr)
        mMidiIn->Release(this);
}

CMIDIPort* CVELMOPlugInsPref::GetMidiInPort()
{
    // The copy takes the record's device at the moment it is made. A later change of the record
    // reaches it through ResetPortChoices.
    if (mMidiIn == nullptr)
        mMidiIn = CMIDIPortChoice::Make(kMIDIPortTypeIn, Get32(kMidiInPort));
    return mMidiIn;
}

void CVELMOPlugInsPref::ResetPortChoices()
{
    if (mMidiIn != nullptr)
        mMidiIn->Reset(Get32(kMidiInPort));
}

OSStatus CVELMOPlugInsPref::CollectDataToBroadcast()
{
    std::int32_t device = -1;
    // Without a copy, or without a change on it, the record keeps its device and the -1 above is
    // not stored.
    if (mMidiIn != nullptr && mMidiIn->TakeChange(device))
        Set32(kMidiInPort, static_cast<std::uint32_t>(device));
    return kStatusNoErr;
}

OSStatus CVELMOPlugInsPref::CollectData()
{
    Set32(kMidiInPort, CMIDIInOutPortMngr::GetMIDIDefaultInPortID());
    // While the manager has no folder yet, the path already in the record stays.
    if (CVSTPlugInManager::IsVSTPlugInFolderInitialized()) {
        DoSetVSTPlugInsDir(FolderPath(CVSTPlugInManager::GetVSTPlugInFolderFSSpec()));
    }
    Set32(144, CEPrmsProcessEffx::GetDefaultBufferLength());
    Set8(148, CVSTPlugInManager::GetSearchSystemFolderFlag() ? 1 : 0);
    Set8(149, CVSTPlugInManager::GetSearchUserFolderFlag() ? 1 : 0);
    Set8(150, CAUPlugInManager::GetMacOSXSearchAUFlag() ? 1 : 0);
    Set16(152, CVSTPlugInManager::GetAskBeforeToScanVSTFlag() ? 1 : 0);
    Set16(154, CVSTPlugInManager::GetUseVST_DBFlag() ? 1 : 0);
    Set8(160, CAUPlugIn::GetAUDispatchTimeStamp() ? 1 : 0);
    Set16(162, CVSTPlugInManager::GetUseVSTFlag() ? 1 : 0);
    return kStatusNoErr;
}

OSStatus CVELMOPlugInsPref::BroadcastData()
{
    CMIDIInOutPortMngr::SetMIDIDefaultInPortID(Get32(kMidiInPort));
    const std::string folder = GetVSTPlugInsDirectory();
    // An empty path leaves the manager's present folder alone.
    if (!folder.empty()) {
        FSSpec spec;
        spec.parent = folder;
        CVSTPlugInManager::SetVSTPlugInFolderFSSpec(spec);
    }
    // A stored length of 0 would make the off-line runs loop for ever.
    if (Get32(144) != 0)
        CEPrmsProcessEffx::SetDefaultBufferLength(Get32(144));
    CVSTPlugInManager::SetSearchSystemFolderFlag(Get8(148) != 0);
    CVSTPlugInManager::SetSearchUserFolderFlag(Get8(149) != 0);
    CAUPlugInManager::SetMacOSXSearchAUFlag(Get8(150) != 0);
    // The low byte alone decides: 0x0001 is on, 0x0100 counts as off.
    CVSTPlugInManager::SetAskBeforeToScanVSTFlag((Get16(152) & 0xFF) != 0);
    CVSTPlugInManager::SetUseVST_DBFlag((Get16(154) & 0xFF) != 0);
    CAUPlugIn::SetAUDispatchTimeStamp(Get8(160) != 0);
    CVSTPlugInManager::SetUseVSTFlag((Get16(162) & 0xFF) != 0);
    return kStatusNoErr;
}
