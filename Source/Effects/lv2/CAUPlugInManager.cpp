/*
 * Turns the plug-in entries of the LV2 world into two name-sorted lists, effects and instruments,
 * and answers lookups by position, by name and by component identity. Initialize sets the flag
 * that the scan requires, and the scan then fills the lists before it builds the vendor trees from
 * them. Lookup positions count from 1, and 0 stands for "None" or not found. A position holds only
 * until the next scan, which clears and refills the lists; the component description identifies a
 * plug-in across scans. The static functions create and destroy the shared manager and keep its
 * slot manager registered with the effect slots meanwhile.
 */
#include "CAUPlugInManager.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "CAUPlugIn.h"
#include "CAUPlugInSlotManager.h"
#include "CAppError.h"
#include "CLV2World.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

CAUPlugInManager* gAUPlugInManager = nullptr;
bool gMacOSXSearchAUFlag = true;

constexpr OSStatus kStatusIndexRange = 2407;

void CopyText(const char* inText, StringPtr outText)
{
    // A Pascal string keeps its length in one byte, so a text of 300 bytes is cut to its first
    // 255; no terminator is written.
    const std::size_t length = std::min<std::size_t>(std::strlen(inText), 255);
    outText[0] = static_cast<unsigned char>(length);
    std::memcpy(outText + 1, inText, length);
}

// The order of the lists: by the text, letters without regard to case.
int CompareNames(ConstStringPtr inA, ConstStringPtr inB)
{
    const std::size_t length = std::min(inA[0], inB[0]);
    // Starts at 1 because byte 0 holds the length.
    for (std::size_t i = 1; i <= length; ++i) {
        // The unsigned casts make bytes above 127 sort after ASCII, even where plain char is
        // signed.
        const int a = static_cast<unsigned char>(ASCIILower(static_cast<char>(inA[i])));
        const int b = static_cast<unsigned char>(ASCIILower(static_cast<char>(inB[i])));
        if (a != b)
            return a < b ? -1 : 1;
    }
    // When one name begins the other, the shorter comes first: "Echo" before "Echo 2".
    return inA[0] == inB[0] ? 0 : (inA[0] < inB[0] ? -1 : 1);
}

} // namespace

OSStatus CAUPlugInManager::CreateAUPlugInManagerStaticInstance()
{
    // A second call replaces the earlier manager rather than leaking it.
    DisposeAUPlugInManagerStaticInstance();
    gAUPlugInManager = new (std::nothrow) CAUPlugInManager;
    if (gAUPlugInManager == nullptr) {
        DoErrorByCode(kStatusNilPointer, 0);
        return kStatusNilPointer;
    }
    CSlotPlugInManager::SetAUPlugInManager(gAUPlugInManager->GetSlotManager());
    return 0;
}

void CAUPlugInManager::DisposeAUPlugInManagerStaticInstance()
{
    // Must come before the delete: the manager owns its slot manager, so the registration would
    // otherwise dangle. The comparison leaves a registration made by someone else in place.
    if (gAUPlugInManager != nullptr && CSlotPlugInManager::GetAUPlugInManager() == gAUPlugInManager->GetSlotManager())
        CSlotPlugInManager::SetAUPlugInManager(nullptr);
    delete gAUPlugInManager;
    gAUPlugInManager = nullptr;
}

CAUPlugInManager::CAUPlugInManager() : mSlotManager(std::make_unique<CAUPlugInSlotManager>(*this)) {}

CAUPlugInManager* CAUPlugInManager::GetAUPlugInManager()
{
    return gAUPlugInManager;
}

void CAUPlugInManager::SetMacOSXSearchAUFlag(bool inOn)
{
    gMacOSXSearchAUFlag = inOn;
}

bool CAUPlugInManager::GetMacOSXSearchAUFlag()
{
    return gMacOSXSearchAUFlag;
}

// Defined here because the header only forward-declares CSlotPlugInManager, and unique_ptr needs
// the complete type to delete it.
CAUPlugInManager::~CAUPlugInManager() = default;

OSStatus CAUPlugInManager::Initialize()
{
    // Set before the scan, which refuses to run while this is 0.
    mInitialized = 1;
    return BuildPlugInList();
}

OSStatus CAUPlugInManager::BuildPlugInList()
{
    // Cleared ahead of the checks, so each early return leaves both lists empty, not stale.
    mEffects.clear();
    mSynths.clear();
    if (!gMacOSXSearchAUFlag)
        return 0;
    if (mInitialized == 0)
        return kStatusAssertion;
    if (const OSStatus status = ResetPlugInFolders(); status != 0)
        return status;
    // Effects, then MIDI effects, then instruments, each in the world's order.
    const OSType types[] = {CLV2World::kTypeEffect, CLV2World::kTypeMusicEffect, CLV2World::kTypeInstrument};
    // One pass per type. Rows with equal names keep the order they were added in, so the order of
    // types decides such ties.
    for (OSType type : types) {
        for (const CLV2World::PlugInEntry& entry : CLV2World::Get().GetPlugIns()) {
            if (entry.description.componentType != type)
                continue;
            AUPlugInDescription row;
            row.description = entry.description;
            CopyText(entry.listName.c_str(), row.name);
            row.instrument = type == CLV2World::kTypeInstrument ? 1 : 0;
            if (row.instrument != 0)
                AddSynthSortingByName(row);
            else
                AddEffectSortingByName(row);
        }
    }
    // The trees come last because their items store row positions, which shift while rows are
    // still being inserted.
    BuildEffxPlugInFolder();
    BuildInstPlugInFolder();
    return 0;
}

void CAUPlugInManager::AddSortingByName(std::vector<AUPlugInDescription>& ioList, const AUPlugInDescription& inRow)
{
    // Finds the first row that sorts strictly after the new one, so a row with an equal name goes
    // behind those already there.
    auto position = std::find_if(ioList.begin(), ioList.end(), [&inRow](const AUPlugInDescription& inOther) {
        return CompareNames(inOther.name, inRow.name) > 0;
    });
    ioList.insert(position, inRow);
}

void CAUPlugInManager::AddEffectSortingByName(const AUPlugInDescription& inRow)
{
    AddSortingByName(mEffects, inRow);
}

void CAUPlugInManager::AddSynthSortingByName(const AUPlugInDescription& inRow)
{
    AddSortingByName(mSynths, inRow);
}

OSStatus CAUPlugInManager::GetName(const std::vector<AUPlugInDescription>& inList, std::uint32_t inIndex,
                                   LString& outName) const
{
    outName = "None";
    // With three rows, 0 succeeds with "None", 1 to 3 give a row's name and 4 fails, leaving
    // "None" in outName.
    if (inIndex > inList.size())
        return kStatusIndexRange;
    if (inIndex > 0)
        outName = inList[inIndex - 1].name;
    return 0;
}

OSStatus CAUPlugInManager::GetSynthName(std::uint32_t inIndex, LString& outName) const
{
    return GetName(mSynths, inIndex, outName);
}

OSStatus CAUPlugInManager::GetEffectName(std::uint32_t inIndex, LString& outName) const
{
    return GetName(mEffects, inIndex, outName);
}

OSStatus CAUPlugInManager::BuildFolder(const std::vector<AUPlugInDescription>& inList, CPlugInFolder* inRoot)
{
    if (inRoot == nullptr)
        return kStatusNilPointer;
    for (std::size_t p = 0; p < inList.size(); ++p) {
        Str255 vendor = {0};
        CPlugInFolder::PlugInFolderItem item;
        // Counts from 0, one less than the index the lookups take for the same row.
        item.plugInID = static_cast<std::uint32_t>(p);
        GetVendorAndPluginNames(inList[p].name, vendor, item.name);
        AddToVendorFolder(inRoot, vendor, item); // a row without a folder is left out
    }
    return 0;
}

OSStatus CAUPlugInManager::BuildEffxPlugInFolder()
{
    return BuildFolder(mEffects, mEffxRootFolder.get());
}

OSStatus CAUPlugInManager::BuildInstPlugInFolder()
{
    return BuildFolder(mSynths, mInstRootFolder.get());
}

OSStatus CAUPlugInManager::GetPlugInUniqueIDByIndex(std::int16_t inKind, std::uint32_t inIndex,
                                                    ComponentDescription* outDescription) const
{
    const std::vector<AUPlugInDescription>& list = inKind == 0 ? mEffects : mSynths;
    // Unlike the name lookups, 0 is an error here, since "None" has no description.
    if (inIndex > list.size() || inIndex == 0)
        return kStatusIndexRange;
    if (outDescription == nullptr)
        return kStatusNilPointer;
    *outDescription = list[inIndex - 1].description;
    return 0;
}

OSStatus CAUPlugInManager::GetPlugInIndexByUniqueID(std::int16_t inKind, const ComponentDescription& inDescription,
                                                    std::uint32_t* outIndex) const
{
    if (outIndex == nullptr)
        return kStatusNilPointer;
    const std::vector<AUPlugInDescription>& list = inKind == 0 ? mEffects : mSynths;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (CMacOSUtilities::CompareComponentDescription(list[i].description, inDescription, false)) {
            *outIndex = static_cast<std::uint32_t>(i + 1);
            // Here 1 means found, not an error code.
            return 1;
        }
    }
    *outIndex = 0;
    return 0;
}

CAUPlugIn* CAUPlugInManager::CreateAUPlugInInstance(std::int16_t inKind, std::uint32_t inIndex, float inSampleRate)
{
    const std::vector<AUPlugInDescription>& list = inKind == 0 ? mEffects : mSynths;
    if (inIndex == 0 || inIndex > list.size())
        return nullptr;
    auto* plugIn = new (std::nothrow) CAUPlugIn;
    if (plugIn == nullptr)
        return nullptr;
    // Load runs first; AdoptLoadedPlugIn gets its status and decides whether the caller receives
    // the host or null.
    return AdoptLoadedPlugIn(plugIn, plugIn->Load(list[inIndex - 1].description, inSampleRate, 1)) ? plugIn
                                                                                                    : nullptr;
}

void CAUPlugInManager::DisposeAUPlugInInstance(CAUPlugIn** ioPlugIn)
{
    if (ioPlugIn == nullptr || *ioPlugIn == nullptr)
        return;
    ReleasePlugIn(*ioPlugIn);
    *ioPlugIn = nullptr;
}

OSStatus CAUPlugInManager::GetVendorAndPluginNames(ConstStringPtr inFullName, StringPtr outVendor,
                                                   StringPtr outName)
{
    // Both defaults go in first, and each is overwritten only if its side of the colon has text.
    CopyText("Unknown", outVendor);
    CopyText("Untitled", outName);
    if (inFullName == nullptr)
        return 0;
    const std::size_t length = inFullName[0];
    std::size_t colon = 0;
    // Stops at the first colon, so "A: B: C" gives vendor "A" and name "B: C".
    for (std::size_t i = 1; i <= length && colon == 0; ++i)
        if (inFullName[i] == ':')
            colon = i;
    if (colon == 0)
        return 0;
    if (colon > 1) {
        outVendor[0] = static_cast<unsigned char>(colon - 1);
        std::memcpy(outVendor + 1, inFullName + 1, colon - 1);
    }
    // For "Acme: Echo" the colon is at 5, so the vendor takes 4 bytes; start moves from 6 past one
    // space to 7, and the name takes 10 - 7 + 1 = 4 bytes.
    std::size_t start = colon + 1;
    if (start <= length && inFullName[start] == ' ')
        ++start;
    if (start <= length) {
        outName[0] = static_cast<unsigned char>(length - start + 1);
        std::memcpy(outName + 1, inFullName + start, length - start + 1);
    }
    return 0;
}
