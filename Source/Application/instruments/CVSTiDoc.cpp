/*
 * Narrows the shared instrument document to VST plug-ins by passing their slot kind to the base
 * class. In a project the plug-in is known by its unique ID, which reading turns back into a list
 * index before the base class builds the document.
 */
#include "CVSTiDoc.h"

#include "AppResources.h"
#include "CAudioEffectControl.h"
#include "CSlotPlugInManager.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

CVSTiDoc::CVSTiDoc() = default;

CVSTiDoc::~CVSTiDoc() = default;

OSStatus CVSTiDoc::Initialize(std::int32_t inIndex, std::uint32_t inSlots)
{
    return CPlugInInstrumentDoc::Initialize(CAudioEffectControl::kKindVSTInstrument, inIndex, inSlots);
}

OSStatus CVSTiDoc::Initialize(std::int32_t inIndex, CAudioManager* inMix, std::uint32_t inSlots)
{
    return CPlugInInstrumentDoc::Initialize(CAudioEffectControl::kKindVSTInstrument, inIndex, inMix, inSlots);
}

OSStatus CVSTiDoc::InitializeFromRecord(std::int32_t inIndex, std::uint32_t inSlots)
{
    // Takes the overload without a mix, so a document read from a project plays into the generator
    // manager's current mix.
    return Initialize(inIndex, inSlots);
}

CXString CVSTiDoc::GetTypeDescriptor()
{
    return CXString(AppResources::CopyLocalizedString("Localizable", "VSTi Instrument"));
}

void CVSTiDoc::NameDocWindow(const std::string&)
{
    const std::string name = InstrumentName(true);
    // The name is also empty when the slot cannot supply one, and the default title serves then as
    // well.
    CPlugInInstrumentDoc::NameDocWindow(GetEffectControl() == nullptr || name.empty() ? kDefaultName : name);
}

void CVSTiDoc::WriteIdentity(CXStream& inStream)
{
    // The slot is not tested here because WriteInstrumentRecord has already refused a null one.
    // The ID goes before the insert count, the order in which ReadIdentity takes them.
    inStream << static_cast<std::int32_t>(GetEffectControl()->GetAudioEffectID())
             << static_cast<std::uint32_t>(GetEffectControl()->GetNumOfInsertEffects());
}

void CVSTiDoc::ReadIdentity(CXStream& inStream, std::int32_t& outIndex, std::uint32_t& outSlots)
{
    std::int32_t uniqueID = 0;
    inStream >> uniqueID >> outSlots;
    CSlotPlugInManager* manager = CSlotPlugInManager::GetVSTPlugInManager();
    if (manager == nullptr)
        LException::Throw(kErrNilPointer);
    std::uint32_t index = 0;
    // The index is looked up afresh because list positions can change between runs: a plug-in
    // saved while at 3 may now be at 5. An ID that is not found stops the reading before anything
    // is built.
    if (!manager->GetPlugInIndexByUniqueID(1, uniqueID, &index))
        LException::Throw(CAudioEffectControl::kStatusVSTNotInstalled);
    outIndex = static_cast<std::int32_t>(index);
}

OSStatus CVSTiDoc::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return WriteInstrumentRecord(inStream, outLength);
}

OSStatus CVSTiDoc::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return ReadInstrumentRecord(inStream, 0, outLength);
}
