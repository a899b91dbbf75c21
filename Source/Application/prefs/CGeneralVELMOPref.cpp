/*
 * Holds the working folders and switches in a record and copies them to and from the static
 * settings of the factory, window, generator, meter and overview classes. CollectData pulls live
 * values into the record; BroadcastData pushes the record out, then reads the folders back.
 * LoadDataFromFile takes fields that older stored versions lack from the live values. Commands and
 * SetFolderPath change the record alone, so a subsystem sees such a change no earlier than the
 * next BroadcastData.
 */
#include "CGeneralVELMOPref.h"

#include "CAppError.h"
#include "CAudioFileFactory.h"
#include "CAudioFileOverview.h"
#include "CAudioGenerator.h"
#include "CAudioGeneratorGUI.h"
#include "CXDocWindow.h"
#include "CXVMeterPeakValue.h"
#include "FileSystem.h"
#include "StatusCodes.h"

namespace {

// These 16-bit fields fill the gaps around the 70-byte folder fields: the third folder, at 140,
// ends at 210, where the first five begin. They end at 220, where the batch folder starts; it ends
// at 290, and the last field ends at 296, which is kPathsOffset.
constexpr std::uint32_t kDelOvrw = 210, kDisposeOnClose = 212, kLinkSliders = 214, kCmd4028 = 216, kKeepPeak = 218,
                        kVectorOverview = 290, kFastRebuild = 292, kPeakDetection = 294;

using Getter = OSStatus (*)(FSRef*);
using Setter = OSStatus (*)(const FSRef*);

// Indexed by Folder, so the order has to follow that enum.
constexpr Getter kGetters[] = {&CAudioFileFactory::GetTempFolderFSRef, &CAudioFileFactory::GetOvrwFolderFSRef,
                               &CAudioFileFactory::GetRecFolderFSRef, &CAudioFileFactory::GetBatchProcFolderFSRef};

OSStatus SetFolder(int inFolder, const std::string& inPath)
{
    FSSpec spec;
    spec.parent = inPath;
    spec.vRefNum = FileSystem::GetVolumeRefNum(inPath);
    switch (inFolder) {
    case CGeneralVELMOPref::kTempFolder:
        return CAudioFileFactory::SetTempFolderFSSpec(spec);
    case CGeneralVELMOPref::kOvrwFolder:
        return CAudioFileFactory::SetOvrwFolderFSSpec(spec);
    case CGeneralVELMOPref::kRecFolder:
        return CAudioFileFactory::SetRecFolderFSSpec(spec);
    default:
        return CAudioFileFactory::SetBatchProcFolderFSSpec(spec);
    }
}

} // namespace

CGeneralVELMOPref::CGeneralVELMOPref() : CAppPreference(TypeCode("gnlD"), kVersion, kRecordSize)
{
    // The record starts zeroed, so the folder paths are empty, which BroadcastData skips, until
    // they are collected or loaded.
    Set16(kLinkSliders, 1);
    Set16(kCmd4028, 2);
    Set16(kVectorOverview, CAudioFileOverview::GetUseAltivecForGraphicOvrw());
    Set16(kFastRebuild, CAudioFileOverview::GetUseFastRebuildForGraphicOvrw());
    Set16(kPeakDetection, 1);
}

std::uint32_t CGeneralVELMOPref::FolderOffset(Folder inFolder)
{
    // The batch folder starts at 220, not 210, because five switches lie between.
    static constexpr std::uint32_t kOffsets[] = {0, 70, 140, 220};
    return kOffsets[inFolder];
}

std::string CGeneralVELMOPref::GetFolderPath(Folder inFolder) const
{
    // The texts follow one another: the batch path starts at 296 + 3 * 472 = 1712 and ends at
    // 2184, exactly the record size, so a longer text or a fifth folder would not fit.
    return GetText(kPathsOffset + kPathSize * static_cast<std::uint32_t>(inFolder), kPathSize);
}

void CGeneralVELMOPref::SetFolderPath(Folder inFolder, const std::string& inPath)
{
    // Both forms are written together to stay in step; GetFolderPath reads only the text.
    SetFolderName(FolderOffset(inFolder), inPath);
    SetText(kPathsOffset + kPathSize * static_cast<std::uint32_t>(inFolder), kPathSize, inPath);
}

OSStatus CGeneralVELMOPref::CollectData()
{
    for (int folder = 0; folder < kNumFolders; ++folder) {
        FSRef ref;
        if (kGetters[folder](&ref) == kStatusNoErr)
            SetFolderPath(static_cast<Folder>(folder), ref.path);
    }
    Set16(kDelOvrw, CAudioFileFactory::GetDelOvrwFilesOnDispose());
    Set16(kDisposeOnClose, CXDocWindow::GetDisposeOnClosingWndFlag() ? 1 : 0);
    Set16(kLinkSliders, CAudioGeneratorGUI::GetLinkLRSlidersCntrlsFlag() ? 1 : 0);
    Set16(kCmd4028, 1);
    Set16(kKeepPeak, CXVMeterPeakValue::GetKeepValueOnPeak() ? 1 : 0);
    Set16(kVectorOverview, CAudioFileOverview::GetUseAltivecForGraphicOvrw());
    Set16(kFastRebuild, CAudioFileOverview::GetUseFastRebuildForGraphicOvrw());
    Set16(kPeakDetection, static_cast<std::uint16_t>(CAudioGenerator::GetVMPeakDetectionCodeID()));
    return kStatusNoErr;
}

OSStatus CGeneralVELMOPref::BroadcastData()
{
    bool refused = false;
    // The first refusal ends the loop, so later folders are not offered to the factory; an empty
    // path is passed over and does not count as a refusal.
    for (int folder = 0; folder < kNumFolders && !refused; ++folder) {
        const std::string path = GetFolderPath(static_cast<Folder>(folder));
        if (!path.empty() && SetFolder(folder, path) != kStatusNoErr)
            refused = true;
    }
    // This must come before the read-back below, which has to see any folder chosen during the
    // report.
    if (refused)
        CAppError::DoErrorByID(12008, 2, -1, 0);
    // The record keeps the folders in force: a folder the factory refused, or
    // one the user replaced when told it cannot be used, is not written to
    // the file as if it had been taken (it would be refused at every start).
    for (int folder = 0; folder < kNumFolders; ++folder) {
        FSRef ref;
        if (kGetters[folder](&ref) == kStatusNoErr && !ref.path.empty())
            SetFolderPath(static_cast<Folder>(folder), ref.path);
    }
    CAudioFileFactory::SetDelOvrwFilesOnDispose(static_cast<std::uint8_t>(Get16(kDelOvrw)));
    // Only the low byte decides: 0x0100 means off.
    CXDocWindow::SetDisposeOnClosingWndFlag((Get16(kDisposeOnClose) & 0xFF) != 0);
    CAudioGeneratorGUI::SetLinkLRSlidersCntrlsFlag((Get16(kLinkSliders) & 0xFF) != 0);
    CXVMeterPeakValue::SetKeepValueOnPeak((Get16(kKeepPeak) & 0xFF) != 0);
    CAudioFileOverview::SetUseFastRebuildForGraphicOvrw(static_cast<std::uint8_t>(Get16(kFastRebuild)));
    CAudioGenerator::SetVMPeakDetectionCodeID(static_cast<std::int16_t>(Get16(kPeakDetection)));
    return kStatusNoErr;
}

OSStatus CGeneralVELMOPref::LoadDataFromFile(CXStream* inFile)
{
    float stored = 0.0f;
    const OSStatus status = ReadRecord(inFile, kVersion, stored);
    if (status != kStatusNoErr)
        return status;
    // The three version steps add up: version 2.5 runs through them all, 3.0 only through the
    // last.
    if (stored < 2.54f) {
        for (int folder = kTempFolder; folder <= kRecFolder; ++folder) {
            FSRef ref;
            if (kGetters[folder](&ref) == kStatusNoErr)
                SetFolderPath(static_cast<Folder>(folder), ref.path);
        }
        // Runs after the loop so that the batch folder gets the recording folder just taken over.
        SetFolderPath(kBatchFolder, GetFolderPath(kRecFolder));
    }
    if (stored < 3.0f) {
        Set16(kVectorOverview, CAudioFileOverview::GetUseAltivecForGraphicOvrw());
        Set16(kFastRebuild, CAudioFileOverview::GetUseFastRebuildForGraphicOvrw());
    }
    if (stored < 3.1f)
        Set16(kPeakDetection, static_cast<std::uint16_t>(CAudioGenerator::GetVMPeakDetectionCodeID()));
    return kStatusNoErr;
}

std::uint16_t CGeneralVELMOPref::GetDisposeDocOnCloseFlag() const
{
    return Get16(kDisposeOnClose);
}

std::uint16_t CGeneralVELMOPref::GetLinkLRSlidersCntrlsFlag() const
{
    return Get16(kLinkSliders);
}

std::uint16_t CGeneralVELMOPref::GetKeepValueForPeakLevelFlag() const
{
    return Get16(kKeepPeak);
}

std::int16_t CGeneralVELMOPref::GetFastRebuildField() const
{
    return static_cast<std::int16_t>(Get16(kFastRebuild));
}

std::int16_t CGeneralVELMOPref::GetPeakDetectionCode() const
{
    return static_cast<std::int16_t>(Get16(kPeakDetection));
}

OSStatus CGeneralVELMOPref::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // A null value counts as nothing to do. This test also lets the cases below dereference
    // inParam unchecked.
    if (inMessage >= 4021 && inMessage <= 4032 && inParam == nullptr)
        return kStatusNoErr;
    switch (inMessage) {
    case 4021:
    case 4022:
    case 4023:
    case 4024: {
        const auto* ref = static_cast<const FSRef*>(inParam);
        if (ref->IsEmpty())
            return kStatusNilPointer;
        static constexpr Folder kFolders[] = {kTempFolder, kOvrwFolder, kRecFolder, kBatchFolder};
        SetFolderPath(kFolders[inMessage - 4021], ref->path);
        return kStatusNoErr;
    }
    case 4028:
        // This command points to a 16-bit value, while the other switch commands point to 32 bits.
        Set16(kCmd4028, *static_cast<const std::uint16_t*>(inParam));
        return kStatusNoErr;
    case 4025:
    case 4026:
    case 4027:
    case 4029:
    case 4030:
    case 4031:
    case 4032: {
        // Indexed from 4025, so 4029 picks entry 4, kKeepPeak. The 0 only fills the place of 4028,
        // which has its own case above; used as an offset it would hit the first folder field.
        static constexpr std::uint32_t kOffsets[] = {kDelOvrw, kDisposeOnClose, kLinkSliders, 0,
                                                     kKeepPeak, kVectorOverview, kFastRebuild, kPeakDetection};
        Set16(kOffsets[inMessage - 4025], static_cast<std::uint16_t>(*static_cast<const std::int32_t*>(inParam)));
        return kStatusNoErr;
    }
    default:
        return CAppPreference::DoCommandSelf(inMessage, inParam);
    }
}
