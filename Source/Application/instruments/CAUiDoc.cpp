/*
 * Adapts the plug-in instrument document to instruments from the unit manager's list. While
 * running, the instrument is known by its index in that list, but the record stores its
 * description words, and reading searches the list for them to get an index again. The plug-in's
 * URI, written as a trailer, then confirms that the words led to the same plug-in. The base class
 * does the rest of the building, writing and reading.
 */
#include "CAUiDoc.h"

#include "AppResources.h"
#include "CAudioEffectControl.h"
#include "CLV2World.h"
#include "CSlotPlugInManager.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr std::uint8_t kInstrumentList = 1;

// Gives a default description when there is no manager, the index is negative or the lookup fails.
// The reset also drops anything a failed lookup may have filled in, so callers need no status.
CSlotPlugInManager::UnitDescription DescriptionAt(std::int32_t inIndex)
{
    CSlotPlugInManager::UnitDescription description;
    CSlotPlugInManager* manager = CSlotPlugInManager::GetAUPlugInManager();
    if (manager == nullptr || inIndex < 0 ||
        manager->GetPlugInDescriptionByIndex(kInstrumentList, static_cast<std::uint32_t>(inIndex), &description) !=
            kStatusNoErr)
        description = {};
    return description;
}

} // namespace

CAUiDoc::CAUiDoc()
{
    mIDCode = kDocTypeAudioUnitInstrument;
}

CAUiDoc::~CAUiDoc() = default;

OSStatus CAUiDoc::Initialize(std::int32_t inIndex, std::uint32_t inSlots)
{
    return CPlugInInstrumentDoc::Initialize(CAudioEffectControl::kKindUnitInstrument, inIndex, inSlots);
}

OSStatus CAUiDoc::Initialize(std::int32_t inIndex, CAudioManager* inMix, std::uint32_t inSlots)
{
    return CPlugInInstrumentDoc::Initialize(CAudioEffectControl::kKindUnitInstrument, inIndex, inMix, inSlots);
}

OSStatus CAUiDoc::InitializeFromRecord(std::int32_t inIndex, std::uint32_t inSlots)
{
    return Initialize(inIndex, inSlots);
}

CXString CAUiDoc::GetTypeDescriptor()
{
    return CXString(AppResources::CopyLocalizedString("Localizable", "AudioUnit Instrument"));
}

// The name passed in is ignored: the title follows the instrument. Until there is an effect
// control, or when the instrument has no name, the default name is used.
void CAUiDoc::NameDocWindow(const std::string&)
{
    const std::string name = InstrumentName(false);
    CPlugInInstrumentDoc::NameDocWindow(GetEffectControl() == nullptr || name.empty() ? kDefaultName : name);
}

// Goes from the index to the description words and from the first three of these to the LV2 entry.
// The result is empty when no entry matches, which ReadTrailer has to allow for.
std::string CAUiDoc::InstrumentURI() const
{
    const CSlotPlugInManager::UnitDescription words = DescriptionAt(GetInstrumentIndex());
    ComponentDescription description{};
    description.componentType = words.words[0];
    description.componentSubType = words.words[1];
    description.componentManufacturer = words.words[2];
    const CLV2World::PlugInEntry* entry = CLV2World::Get().FindPlugIn(description);
    return entry != nullptr ? entry->uri : std::string();
}

// Needs an initialized document, since the slot count comes from its effect control. ReadIdentity
// takes the fields in the same order: slots first, then the words.
void CAUiDoc::WriteIdentity(CXStream& inStream)
{
    inStream << static_cast<std::uint32_t>(GetEffectControl()->GetNumOfInsertEffects());
    for (std::uint32_t word : DescriptionAt(GetInstrumentIndex()).words)
        inStream << word;
}

void CAUiDoc::ReadIdentity(CXStream& inStream, std::int32_t& outIndex, std::uint32_t& outSlots)
{
    inStream >> outSlots;
    CSlotPlugInManager::UnitDescription description;
    for (std::uint32_t& word : description.words)
        inStream >> word;
    CSlotPlugInManager* manager = CSlotPlugInManager::GetAUPlugInManager();
    if (manager == nullptr)
        LException::Throw(kErrNilPointer);
    // The index is looked up anew because the list may differ from the one in use when the record
    // was written. If the instrument is not in it, the throw leaves outIndex unset, although
    // outSlots already has its value.
    std::uint32_t index = 0;
    if (!manager->GetPlugInIndexByDescription(kInstrumentList, description, &index))
        LException::Throw(CAudioEffectControl::kStatusUnitNotInstalled);
    outIndex = static_cast<std::int32_t>(index);
}

void CAUiDoc::WriteTrailer(CXStream& inStream)
{
    inStream.WriteLongCString(InstrumentURI());
}

void CAUiDoc::ReadTrailer(CXStream& inStream, float inVersion)
{
    // An earlier record ends without a URI, so nothing is read and the match by words alone
    // stands. The tolerance keeps float rounding from turning away a record of exactly
    // kRecordVersion.
    if (inVersion < kRecordVersion - 0.0001f)
        return;
    // The comparison uses the document's present instrument index, so the instrument must be set
    // before the trailer is read. An empty stored URI is accepted, as WriteTrailer writes one when
    // it finds no entry.
    const std::string stored = inStream.ReadLongCString(kMaxURILength);
    // The identity words are made from the URI: another URI here means
    // another plug-in answered to the same words.
    if (!stored.empty() && stored != InstrumentURI())
        LException::Throw(CAudioEffectControl::kStatusUnitNotInstalled);
}

OSStatus CAUiDoc::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return WriteInstrumentRecord(inStream, outLength);
}

OSStatus CAUiDoc::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    // A record of the VST instrument's type code is read like one of this type.
    return ReadInstrumentRecord(inStream, kDocTypePlugInInstrument, outLength);
}
