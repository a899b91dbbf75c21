/*
 * Keeps the ordered list of items a batch run works on, the settings for that run and the links to
 * the players whose files the items use. Requests arrive as commands in DoCommandSelf, which
 * unpacks the parameter and hands it to a Do method; several of those send further commands for
 * single items. Players report back through ListenToMessageFromController, so that closing or
 * editing a file removes or resyncs its items. Positions count from 1, and 0 stands for no item.
 * Initialize must succeed before mInitialized is set, while the list and the settings work without
 * it.
 */
#include "CBatchProcessor.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePlayer.h"
#include "CAudioInsertChain.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CBatchProcessorItem.h"
#include "CXAlert.h"
#include "CXFileUtilities.h"
#include "RoundedNumbers.h"
#include "LException.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

// Guards the text returned by DesFolder(), which all processors in the program share. GetDesFolder
// and SetDesFolder hold it for the whole copy.
std::mutex gFolderMutex;
// Shared by all processors and empty until set. While it is empty, RemoveByOwnerClosing closes no
// document and just removes the item.
CBatchProcessor::CloseOwnerDocument gCloseOwnerDocument;
// The string is a function static, so it is built on first use and does not depend on the order in
// which globals are constructed. Callers must hold gFolderMutex while they use the reference.
std::string& DesFolder()
{
    static std::string folder;
    return folder;
}

// Texts naming the channel layouts, the kept value and the qualities.
constexpr const char* kChannelTexts[] = {"", "Mono", "Left", "Right", "Stereo", "As Source"};
// Indexed by quality minus 1, see GetOutFileSRCQuality.
constexpr const char* kQualityTexts[] = {"Low", "Medium", "Good", "Better", "Best"};

} // namespace

void CBatchProcessor::SetCloseOwnerDocument(CloseOwnerDocument inClose) { gCloseOwnerDocument = std::move(inClose); }

// Sets defaults only. Buffers and the insert chain come from Initialize, so a new object can hold
// items and settings but has mInitialized unset.
CBatchProcessor::CBatchProcessor()
{
    mIDCode = CAudioGenerator::kProjectIDCode;
    mProjectVersion = 1.1f;
    DoReset();
}

// The table goes first, while the object is still whole: removing items unregisters this object
// from their players and may run the document closing hook, which calls back into this class.
CBatchProcessor::~CBatchProcessor()
{
    DoClearTable(1);
    Dispose();
}

// Sets up the folder, the buffers and the optional insert chain, in that order. Any failing step
// throws, and the handler disposes of what was already made and returns the code, so a half built
// state does not remain. The destination folder is the exception: once set it stays. The lock is
// held while Dispose takes it again, so it has to be re-entrant.
OSStatus CBatchProcessor::Initialize(const std::string& inFolder, std::uint32_t inSlots, std::uint32_t inBufferFrames,
                                     std::uint8_t inDisposeFirst)
{
    StLockableLocker locker(*this);
    if (inDisposeFirst != 0)
        Dispose();
    try {
        LException::ThrowIfError(SetDesFolder(inFolder));
        // Buffers and chain both get twice the requested frames and must agree on it: a request
        // for 4096 gives 8192 in both places.
        LException::ThrowIfError(AllocateAudioBuffers(2, 2 * inBufferFrames, 2));
        mSlots = inSlots;
        // Without a registered factory, or when it returns null, the processor still initializes,
        // just without an insert chain.
        if (CAudioInsertChain::Factory factory = CAudioInsertChain::GetFactory(); factory != nullptr) {
            SetAudioSendsManager(std::unique_ptr<CAudioInsertChain>(factory(2 * inBufferFrames, inSlots)));
            if (CAudioInsertChain* chain = GetAudioSendsManager(); chain != nullptr) {
                std::uint32_t on = 1;
                chain->DoCommand(kChainCmdTurnOn, &on);
                // The chain keeps a link back to this object, so it must not outlive it; Dispose
                // drops it through SetAudioSendsManager(nullptr).
                chain->SetChainOwner(this);
            }
        }
        mInitialized = 1;
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CBatchProcessor::Initialize failed", static_cast<OSStatus>(e.GetErrorCode()));
        Dispose();
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

// Undoes Initialize but leaves the item list and the settings alone. It also runs before a first
// Initialize and after a failed one, so each step has to cope with nothing being allocated.
void CBatchProcessor::Dispose()
{
    StLockableLocker locker(*this);
    SetAudioSendsManager(nullptr);
    DeallocateAudioBuffers();
    mInitialized = 0;
}

// ---- Items ---------------------------------------------------------------------------------------

std::uint32_t CBatchProcessor::GetTracksCount() const { return static_cast<std::uint32_t>(mItems.size()); }

// Despite its name it takes a position in the list, not the item's ID. Position 1 is mItems[0]; 0,
// negative values and positions past the end give null, which callers use as their range check.
// The pointer is good only until the item is removed.
CBatchProcessorItem* CBatchProcessor::GetItemByID(std::int32_t inPosition) const
{
    if (inPosition < 1 || static_cast<std::size_t>(inPosition) > mItems.size())
        return nullptr;
    return mItems[static_cast<std::size_t>(inPosition - 1)];
}

// The inverse of GetItemByID: 0 for an item not in the list, a value GetItemByID in turn answers
// with null.
std::int32_t CBatchProcessor::PositionOf(const CBatchProcessorItem* inItem) const
{
    const auto found = std::find(mItems.begin(), mItems.end(), inItem);
    return found == mItems.end() ? 0 : static_cast<std::int32_t>(found - mItems.begin()) + 1;
}

bool CBatchProcessor::IsItemSelected(std::int32_t inPosition) const
{
    const CBatchProcessorItem* item = GetItemByID(inPosition);
    return item != nullptr && item->IsItemSelected();
}

// Finds the selected item nearest the top. When there is none, outPosition keeps its old value, so
// callers must look at the result first.
bool CBatchProcessor::IsThereASelectedItem(std::int32_t* outPosition) const
{
    for (std::size_t n = 0; n < mItems.size(); ++n)
        if (mItems[n]->IsItemSelected()) {
            if (outPosition != nullptr)
                *outPosition = static_cast<std::int32_t>(n) + 1;
            return true;
        }
    return false;
}

std::uint32_t CBatchProcessor::GetNumOfSelectedItems() const
{
    return static_cast<std::uint32_t>(
        std::count_if(mItems.begin(), mItems.end(), [](const CBatchProcessorItem* i) { return i->IsItemSelected(); }));
}

// With items 2 and 5 selected it gives 2 and 5, and says nothing about 3 and 4 in between. Both
// outputs stay untouched when nothing is selected, and either pointer may be null.
bool CBatchProcessor::GetFirstAndLastSelectedItems(std::int32_t* outFirst, std::int32_t* outLast) const
{
    std::int32_t first = 0;
    std::int32_t last = 0;
    for (std::size_t n = 0; n < mItems.size(); ++n)
        if (mItems[n]->IsItemSelected()) {
            last = static_cast<std::int32_t>(n) + 1;
            if (first == 0)
                first = last;
        }
    if (first == 0)
        return false;
    if (outFirst != nullptr)
        *outFirst = first;
    if (outLast != nullptr)
        *outLast = last;
    return true;
}

// The text is emptied before the lookup, so a failed call leaves no old name behind. An item
// without a name gives an empty text and still succeeds.
OSStatus CBatchProcessor::GetItemName(std::int32_t inPosition, std::string* outText) const
{
    if (outText == nullptr)
        return kStatusBadArgument;
    outText->clear();
    const CBatchProcessorItem* item = GetItemByID(inPosition);
    if (item == nullptr)
        return kStatusBPNoSuchItem;
    // The item hands out a name object the caller must free, hence the unique_ptr.
    std::unique_ptr<CXString> name(item->GetAudioTrackItemName());
    if (name)
        *outText = name->GetUTF8();
    return kStatusNoErr;
}

namespace {

// The item's file, or "-" in the text and 2397.
CAudioFile* ItemFile(const CBatchProcessorItem* inItem, std::string* outText)
{
    // The dash is written first, so a caller that returns early leaves something fit to display. A
    // null text is tolerated here because the callers test it themselves afterwards.
    if (outText != nullptr)
        *outText = "-";
    return inItem == nullptr ? nullptr : inItem->GetAudioFile();
}

} // namespace

OSStatus CBatchProcessor::GetItemPathName(std::int32_t inPosition, std::string* outText) const
{
    CAudioFile* file = ItemFile(GetItemByID(inPosition), outText);
    if (file == nullptr || outText == nullptr)
        return kStatusBadArgument;
    *outText = file->GetFullPathName().GetUTF8();
    return kStatusNoErr;
}

OSStatus CBatchProcessor::GetItemFileFormat(std::int32_t inPosition, std::string* outText) const
{
    CAudioFile* file = ItemFile(GetItemByID(inPosition), outText);
    if (file == nullptr || outText == nullptr)
        return kStatusBadArgument;
    // The type code's characters; a file without one (a headerless file
    // has 0) shows nothing rather than control characters.
    const OSType type = file->GetAudioFileType();
    outText->clear();
    // Takes the four characters from the highest byte down and drops unprintable ones singly:
    // 0x41494600 gives 'A', 'I', 'F' and skips the zero, so the text is "AIF". The two limits also
    // reject bytes from 0x80 up, whether char is signed or not.
    for (const int shift : {24, 16, 8, 0}) {
        const auto character = static_cast<char>((type >> shift) & 0xFF);
        if (character >= 0x20 && character < 0x7F)
            outText->push_back(character);
    }
    return kStatusNoErr;
}

OSStatus CBatchProcessor::GetItemBitsFormat(std::int32_t inPosition, std::string* outText) const
{
    CAudioFile* file = ItemFile(GetItemByID(inPosition), outText);
    if (file == nullptr || outText == nullptr)
        return kStatusBadArgument;
    *outText = std::to_string(file->GetNumOfBitsPerSample());
    // Tells the two 32-bit kinds apart: "32f" for floating point samples, "32" for integers.
    if (file->GetNumOfBitsPerSample() == 32 && file->GetAre32BitsFloats() != 0)
        *outText += "f";
    return kStatusNoErr;
}

OSStatus CBatchProcessor::GetItemChannelsFormat(std::int32_t inPosition, std::string* outText) const
{
    const CBatchProcessorItem* item = GetItemByID(inPosition);
    CAudioFile* file = ItemFile(item, outText);
    if (file == nullptr || outText == nullptr)
        return kStatusBadArgument;
    // The item's channel code matters only for two-channel files, where code 0 shows Left, 1 Right
    // and any other Stereo. A mono file shows Mono whatever its code, and six channels show
    // "6-ch".
    const std::uint16_t channels = file->GetNumOfChannels();
    if (channels == 1)
        *outText = kChannelTexts[1];
    else if (channels == 2)
        *outText = kChannelTexts[item->GetChannelCode() == 0 ? 2 : item->GetChannelCode() == 1 ? 3 : 4];
    else
        *outText = std::to_string(channels) + "-ch";
    return kStatusNoErr;
}

// Answers -1 when there is no item or no file, a value no real rate can have; the text version
// below relies on it.
float CBatchProcessor::GetItemSampleRate(std::int32_t inPosition) const
{
    const CBatchProcessorItem* item = GetItemByID(inPosition);
    return item == nullptr || item->GetAudioFile() == nullptr ? -1.0f : item->GetAudioFile()->GetSamplingFreq();
}

OSStatus CBatchProcessor::GetItemSampleRate(std::int32_t inPosition, std::string* outText) const
{
    if (outText == nullptr)
        return kStatusBadArgument;
    *outText = "-";
    const float rate = GetItemSampleRate(inPosition);
    // Written as a negated comparison so that a NaN rate is refused along with zero and the -1 for
    // a missing file.
    if (!(rate > 0.0f))
        return kStatusBadArgument;
    // An AIFF rate need not be whole (22254.545 Hz): shown as it is.
    *outText = FormatSampleRate(rate);
    return kStatusNoErr;
}

std::uint32_t CBatchProcessor::GetItemStart(std::int32_t inPosition) const
{
    const CBatchProcessorItem* item = GetItemByID(inPosition);
    return item == nullptr ? 0 : item->GetAudioTrackItemStartFrame();
}

std::uint32_t CBatchProcessor::GetItemLength(std::int32_t inPosition) const
{
    const CBatchProcessorItem* item = GetItemByID(inPosition);
    return item == nullptr ? 0 : item->GetAudioTrackItemLength();
}

// The frame just past the item's last one. The sum is made in 64 bits because two 32-bit values
// can exceed 32 bits: start 4000000000 plus length 500000000 is 4500000000, above the limit of
// 4294967295. A missing item gives 0.
std::uint64_t CBatchProcessor::GetItemEnd(std::int32_t inPosition) const
{
    return std::uint64_t{GetItemStart(inPosition)} + GetItemLength(inPosition);
}

// ---- Settings ------------------------------------------------------------------------------------

OSStatus CBatchProcessor::GetFileFormat(BatchOutFilePrms* outPrms) const
{
    if (outPrms == nullptr)
        return kStatusBadArgument;
    *outPrms = mSettings.out;
    return kStatusNoErr;
}

std::string CBatchProcessor::GetOutFileFileFormat() const
{
    switch (mSettings.out.fileFormat) {
    case BatchOutFilePrms::kFormatAIFF:
        return "AIFF";
    case BatchOutFilePrms::kFormatWAVE:
        return "WAVE";
    case BatchOutFilePrms::kFormatSDII:
        return "SDII";
    default:
        return kChannelTexts[5];
    }
}

std::string CBatchProcessor::GetOutFileChannelsFormat() const
{
    const BatchOutFilePrms& out = mSettings.out;
    switch (out.channels) {
    // Only mono output names its source: "Mono-L" or "Mono-R" when a single side is taken, plain
    // "Mono" otherwise.
    case 1:
        return std::string(kChannelTexts[1]) +
               (out.monoSource == BatchOutFilePrms::kMonoLeft    ? "-L"
                : out.monoSource == BatchOutFilePrms::kMonoRight ? "-R"
                                                                 : "");
    case 2:
        return kChannelTexts[4];
    case BatchOutFilePrms::kKeep:
        return kChannelTexts[5];
    default:
        return std::to_string(out.channels) + "-Ch";
    }
}

std::string CBatchProcessor::GetOutFileBitsFormat() const
{
    const BatchOutFilePrms& out = mSettings.out;
    if (out.bits == BatchOutFilePrms::kKeep)
        return kChannelTexts[5];
    return std::to_string(out.bits) + (out.bits == 32 && out.float32 != 0 ? "f" : "");
}

std::string CBatchProcessor::GetOutFileSampleRate() const
{
    return mSettings.out.sampleRate == BatchOutFilePrms::kKeep ? kChannelTexts[5]
                                                               : std::to_string(mSettings.out.sampleRate);
}

std::string CBatchProcessor::GetOutFileSRCQuality() const
{
    const std::int32_t quality = mSettings.out.quality;
    // Quality 1 reads entry 0, "Low", and 4 reads entry 3, "Better". Everything outside 1 to 4,
    // including 0 and negative values, shows "Best", so the index cannot leave the table.
    return quality >= 1 && quality <= 4 ? kQualityTexts[quality - 1] : kQualityTexts[4];
}

// An ID past the table reads as off instead of reading beyond the array.
std::uint8_t CBatchProcessor::GetIsFuncOnByID(std::uint32_t inID) const
{
    return inID < kBatchSwitchCount ? mSettings.switches[inID] : 0;
}

// Returns the old value so that callers can put it back when done.
// DoAskPermissionToDisposeFileOwner reads the flag: 0 allows closing, 1 allows it only if all of
// the player's items are selected, 3 refuses, and other values ask the user.
std::int16_t CBatchProcessor::SetAlwaysAllowDisposingFlag(std::int16_t inFlag)
{
    const std::int16_t previous = mAlwaysAllowDisposing;
    mAlwaysAllowDisposing = inFlag;
    return previous;
}

std::string CBatchProcessor::GetDesFolder()
{
    std::lock_guard<std::mutex> guard(gFolderMutex);
    // The return value is copied before the guard is released, so the caller's string is
    // independent of later changes.
    return DesFolder();
}

// Changes the folder shared by all processors. On an empty path or one that is not a directory it
// alerts the user and keeps the previous folder.
OSStatus CBatchProcessor::SetDesFolder(const std::string& inFolder)
{
    std::error_code error;
    // The overload with an error code reports an unreachable path as false instead of throwing.
    if (inFolder.empty() || !std::filesystem::is_directory(inFolder, error)) {
        CXAlert::DoError("ERROR: It is impossible to assign this folder for processed files. Please check if it "
                         "exists on disk.",
                         nullptr, kStatusBPNoDestination);
        return kStatusBPNoDestination;
    }
    std::lock_guard<std::mutex> guard(gFolderMutex);
    DesFolder() = inFolder;
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoSetNormalizeTo(float inDB)
{
    mSettings.normalizeTo = inDB;
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoSetPitchChangeValue(float inRatio)
{
    // Zero, negative and NaN ratios all fail the comparison and become 1.0, which means no change.
    mPitchRatio = inRatio > 0.0f ? inRatio : 1.0f;
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoAddFileExtension(std::uint8_t inAdd)
{
    mAddFileExtension = inAdd;
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoSetFileFormat(const BatchOutFilePrms* inPrms)
{
    if (inPrms == nullptr)
        return kStatusBadArgument;
    StLockableLocker locker(*this);
    mSettings.out = *inPrms;
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoSelectItem(std::int32_t inPosition, std::uint8_t inSelect)
{
    CBatchProcessorItem* item = GetItemByID(inPosition);
    if (item == nullptr)
        return kStatusBPNoSuchItem;
    item->SetItemSelected(inSelect != 0 ? 1 : 0);
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoSelectAllItems(std::uint8_t inSelect)
{
    // Each item goes through DoCommand rather than straight to DoSelectItem, so selecting all
    // takes the same route as selecting items one by one.
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(GetTracksCount()); ++n)
        DoCommand(inSelect != 0 ? kBPCmdSelectItem : kBPCmdDeselectItem, &n);
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoReset()
{
    StLockableLocker locker(*this);
    // Puts the output format, switches, fades and normalize level back to their defaults in one
    // assignment. The pitch ratio and the extension flag lie outside mSettings and keep their
    // values, as does the item list.
    mSettings = BatchSettings{};
    DoCommand(kAGCmdClearAllSendsEffects, nullptr);
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoSetDestinationFolder(const std::string* inFolder)
{
    if (inFolder == nullptr)
        return kStatusNilPointer;
    StLockableLocker locker(*this);
    FSRef folder{*inFolder};
    // The factory is asked first; the shared folder follows only once the factory has accepted the
    // same path.
    if (CAudioFileFactory::SetBatchProcFolderFSRef(&folder) == kStatusNoErr)
        SetDesFolder(*inFolder);
    return kStatusNoErr;
}

// ---- The list -------------------------------------------------------------------------------------

bool CBatchProcessor::ItemNameAlreadyExits(const CXString& inName) const
{
    for (const CBatchProcessorItem* item : mItems) {
        std::unique_ptr<CXString> name(item->GetAudioTrackItemName());
        if (name && name->GetUTF8() == inName.GetUTF8())
            return true;
    }
    return false;
}

// Makes a name no item in the list has yet. For "Song" on channel 0 it tries "Song - L", then
// "Song - 001 - L", "Song - 002 - L" and so on up to 9998; from 1000 the counter simply grows to
// four digits. Channels other than 0 and 1 get no suffix. If all are taken, ioName is left as it
// was and an error is returned.
OSStatus CBatchProcessor::CheckDuplicateItemName(CXString* ioName, std::int32_t inChannel) const
{
    if (ioName == nullptr)
        return kStatusNilPointer;
    const std::string suffix = inChannel == 0 ? " - L" : inChannel == 1 ? " - R" : "";
    const std::string base = ioName->GetUTF8();
    if (!ItemNameAlreadyExits(CXString(base + suffix))) {
        *ioName = CXString(base + suffix);
        return kStatusNoErr;
    }
    for (int i = 1; i <= 9998; ++i) {
        char counter[16];
        std::snprintf(counter, sizeof counter, "%03d", i);
        const CXString candidate(base + " - " + counter + suffix);
        if (!ItemNameAlreadyExits(candidate)) {
            *ioName = candidate;
            return kStatusNoErr;
        }
    }
    return kStatusBadArgument;
}

// Builds an item from the request's player and selection, gives it a unique name and puts it in
// the list. ioRequest->item is the result: it is cleared at the start and set only after
// insertion, so null means nothing was added.
OSStatus CBatchProcessor::DoAddItemAt(BatchNewItem* ioRequest)
{
    StLockableLocker locker(*this);
    CBatchProcessorItem* item = nullptr;
    try {
        LException::ThrowIfNil(ioRequest);
        ioRequest->item = nullptr;
        CAudioFilePlayer* owner = LException::ThrowIfNil(ioRequest->owner);
        CAudioFile* ownerFile = LException::ThrowIfNil(owner->GetAudioFile());
        FSRef file;
        LException::ThrowIfError(ownerFile->GetSpecifier(&file));
        // A processed file is named after its item, whose name is text: a
        // file name that is not UTF-8 (legal on Linux) would give the output
        // another name than the source's. Such a file is not taken.
        if (const std::string fileName = std::filesystem::path(file.path).filename().string();
            !IsValidUTF8(fileName)) {
            const std::string message = "The file \u201C" + CXString(fileName).GetUTF8() +
                                        "\u201D cannot be added: its name is not UTF-8 text, so the processed "
                                        "file could not be named after it. Rename the file and add it again.";
            CXAlert::DoError(message.c_str(), nullptr, kStatusBadArgument);
            // The user has already seen the alert, so this status tells the caller not to show
            // another. No item exists yet at this point, so nothing has to be released.
            return kStatusAlreadyReported;
        }
        item = new CBatchProcessorItem();
        LException::ThrowIfError(item->Initialize(&file, ioRequest->selection, owner, 0, kDefaultBufferFrames));
        const std::int32_t channel = item->GetChannelCode();
        std::unique_ptr<CXString> made(item->GetAudioTrackItemName());
        CXString name = made && !made->IsEmpty() ? *made : CXString("Untitled");
        // The extension goes before the duplicate check, so "Song.wav" and "Song.aif" count as the
        // same name and the second gets a counter.
        CAudioFileFactory::RemoveExtension(&name);
        if (CheckDuplicateItemName(&name, channel) != kStatusNoErr)
            name = CXString("Untitled");
        item->DoCommand(kItemCmdSetName, &name);
        const std::int32_t count = static_cast<std::int32_t>(mItems.size());
        const std::int32_t position = ioRequest->position;
        // The new item goes in front of the one at the given position. In a list of 3, position 2
        // makes it the second item, while 0, negative values and 4 or more append it.
        if (position <= 0 || position > count)
            mItems.push_back(item);
        else
            mItems.insert(mItems.begin() + (position - 1), item);
        ioRequest->item = item;
        // Listening to the player is what lets its closing and edit messages reach this list.
        // DoRemoveItemAt ends it when the player's last item goes.
        owner->AddReceiver(this);
        return kStatusNoErr;
    } catch (const LException& e) {
        // On failure the item belongs to no one else, so it is released here.
        if (item != nullptr)
            item->Release(nullptr);
        DoErrorDebug("Error into CBatchProcessor::DoAddItemAt", static_cast<OSStatus>(e.GetErrorCode()));
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

// An invalid position counts as nothing to do and gives no error. The player itself is not closed;
// for that see RemoveByOwnerClosing.
OSStatus CBatchProcessor::DoRemoveItemAt(std::int32_t inPosition)
{
    StLockableLocker locker(*this);
    CBatchProcessorItem* item = GetItemByID(inPosition);
    if (item == nullptr)
        return kStatusNoErr;
    // Erasing comes before the search below, otherwise the item would find itself and its player
    // would look still in use. With two items from one player, removing the first keeps the
    // processor listening and removing the second stops it.
    mItems.erase(mItems.begin() + (inPosition - 1));
    CAudioFilePlayer* owner = item->GetFileOwner();
    const bool ownerStillUsed = std::any_of(mItems.begin(), mItems.end(),
                                            [owner](const CBatchProcessorItem* i) { return i->GetFileOwner() == owner; });
    if (owner != nullptr && !ownerStillUsed)
        owner->RemoveReceiver(this);
    // Released last, because the item may be gone after this and the player had to be read from it
    // first.
    item->Release(nullptr);
    return kStatusNoErr;
}

// Closes the document of the item's file through its owner; the owner asks
// for permission (171) and announces its disposal (172), which removes its
// items. The item is removed afterwards when it is still there.
OSStatus CBatchProcessor::RemoveByOwnerClosing(std::int32_t inPosition)
{
    CBatchProcessorItem* item = GetItemByID(inPosition);
    if (item == nullptr)
        return kStatusNoErr;
    // Closing may remove several items and move others up, so the item pointer cannot be used
    // afterwards. The ID is kept to recognize the item later.
    const std::int32_t id = item->GetAudioTrackItemID();
    CAudioFilePlayer* owner = item->GetFileOwner();
    OSStatus status = kStatusNoErr;
    if (owner != nullptr && gCloseOwnerDocument) {
        // Holds the player alive while its document closes, since the document may drop its own
        // reference during the call.
        owner->AddRef(nullptr);
        status = gCloseOwnerDocument(owner);
        owner->Release(nullptr);
    }
    // The position may now hold another item. If items 1 and 2 share a player and both go, the
    // former item 3 stands at position 1; its ID differs, so it stays.
    CBatchProcessorItem* still = GetItemByID(inPosition);
    if (still != nullptr && still->GetAudioTrackItemID() == id) {
        std::int32_t position = inPosition;
        DoCommand(kBPCmdRemoveItem, &position);
    }
    return status;
}

// Walks the list once from the top. The position moves on only past items that stay, because after
// a removal the next item has slid into the same place. The list size is read anew on each turn,
// as closing one player can take several items away.
OSStatus CBatchProcessor::DoRemoveSelectedItems(std::uint8_t inClose)
{
    StLockableLocker locker(*this);
    EnterRepeatedDialogCycle(kShowOncePerCycle);
    // With flag 1 a player is refused closing if any of its items is not selected, so unselected
    // items are not lost along with selected ones. In that case the selected item is removed
    // alone.
    const std::int16_t previous = SetAlwaysAllowDisposingFlag(1);
    bool met = false;
    OSStatus status = kStatusNoErr;
    std::int32_t position = 1;
    while (position <= static_cast<std::int32_t>(mItems.size())) {
        CBatchProcessorItem* item = GetItemByID(position);
        if (!item->IsItemSelected()) {
            ++position;
            continue;
        }
        met = true;
        const std::size_t before = mItems.size();
        if (inClose == 0 || item->GetFileOwner() == nullptr) {
            std::int32_t at = position;
            DoCommand(kBPCmdRemoveItem, &at);
        } else {
            RemoveByOwnerClosing(position);
        }
        if (mItems.size() >= before) {
            // Nothing was removed: move on rather than loop.
            ++position;
        }
    }
    SetAlwaysAllowDisposingFlag(previous);
    ExitRepeatedDialogCycle();
    if (!met) {
        CXAlert::DoError("There are not selected items to remove. Please select first the items you wish to remove "
                         "from the list.",
                         nullptr, kStatusAlreadyOpen);
    }
    return status;
}

// Empties the list, closing the players' documents first when asked to. Whatever the closing
// leaves behind is removed in the second loop.
OSStatus CBatchProcessor::DoClearTable(std::uint8_t inClose)
{
    StLockableLocker locker(*this);
    EnterRepeatedDialogCycle(kShowOncePerCycle);
    // Flag 0 makes DoAskPermissionToDisposeFileOwner agree without a question, as the items are
    // going away in any case.
    const std::int16_t previous = SetAlwaysAllowDisposingFlag(0);
    OSStatus status = kStatusNoErr;
    if (inClose != 0) {
        std::int32_t position = 1;
        while (position <= static_cast<std::int32_t>(mItems.size())) {
            const std::size_t before = mItems.size();
            status = RemoveByOwnerClosing(position);
            if (mItems.size() >= before)
                ++position;
        }
    }
    while (!mItems.empty()) {
        // Taking the last item each time means no other item has to move.
        std::int32_t last = static_cast<std::int32_t>(mItems.size());
        DoRemoveItemAt(last);
    }
    SetAlwaysAllowDisposingFlag(previous);
    ExitRepeatedDialogCycle();
    return status;
}

// ---- File owners -----------------------------------------------------------------------------------

OSStatus CBatchProcessor::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kPlayerMsgMayDispose:
        return DoAskPermissionToDisposeFileOwner(static_cast<CAudioFilePlayer*>(inParam));
    case kPlayerMsgWillDispose:
        return DoRemoveItemsByFileOwner(static_cast<CAudioFilePlayer*>(inParam));
    case kPlayerMsgUndoApplied:
    case kSampleMsgEditDone: {
        // A void pointer must be cast back to the type it was sent as. The edit message carries a
        // CAudioSample, so it goes through that type first and the compiler adjusts the address
        // for the base class if needed.
        auto* owner = inMessage == kSampleMsgEditDone
                          ? static_cast<CAudioFilePlayer*>(static_cast<CAudioSample*>(inParam))
                          : static_cast<CAudioFilePlayer*>(inParam);
        const OSStatus status = DoResyncItemsWFileOwner(owner);
        // DoResyncItemsWFileOwner answers kStatusAlreadyOpen even when it did its work; here that
        // counts as success.
        return status == kStatusAlreadyOpen ? kStatusNoErr : status;
    }
    // These need no action on the list. Answering them here gives consent to a coming edit and
    // keeps them from CAudioTrack.
    case kPlayerMsgRegionPointDragged:
    case kPlayerMsgRegionRemoved:
    case kPlayerMsgAllRegionsRemoved:
    case kSampleMsgMayEdit:
    case kSampleMsgWillEdit:
        return kStatusNoErr;
    default:
        return CAudioTrack::ListenToMessageFromController(inMessage, inParam);
    }
}

// Decides whether a player may close while items use it; kStatusNoErr is consent, anything else a
// refusal. A player without items here is allowed.
OSStatus CBatchProcessor::DoAskPermissionToDisposeFileOwner(CAudioFilePlayer* inOwner)
{
    switch (mAlwaysAllowDisposing) {
    case 0:
        return kStatusNoErr;
    case 3:
        return -1;
    default:
        break;
    }
    if (inOwner == nullptr)
        return kStatusNilPointer;
    EnterRepeatedDialogCycle(kShowOncePerCycle);
    OSStatus answer = kStatusNoErr;
    for (const CBatchProcessorItem* item : mItems) {
        if (item->GetFileOwner() != inOwner)
            continue;
        // All of the player's items are checked in this mode, and one unselected item is enough to
        // refuse.
        if (mAlwaysAllowDisposing == 1) {
            if (!item->IsItemSelected()) {
                answer = -1;
                break;
            }
            continue;
        }
        // The user is asked once, at the first matching item, and the answer holds for the player
        // as a whole.
        answer = ShowRepeatedDialog(-1);
        break;
    }
    ExitRepeatedDialogCycle();
    return answer;
}

OSStatus CBatchProcessor::ShowRepeatedDialogSelf()
{
    const std::int16_t button = CXAlert::DoChoice(
        "This AudioFile is used by the Batch Processor, too. Closing the AudioFile, you will remove it also from the "
        "Batch Processor. You can hide the AudioFile instead of closing it, keeping the Batch Processor as it is now.",
        nullptr, 0, "Close", "Hide", nullptr);
    if (button == kAlertStdAlertOKButton)
        return kStatusNoErr;
    // The second button, "Hide", gets its own status, so the caller can tell hiding the file from
    // a plain cancel. Both keep the player from closing.
    return button == kAlertStdAlertCancelButton ? kStatusBPHideInstead : kStatusUserCanceled;
}

OSStatus CBatchProcessor::DoRemoveItemsByFileOwner(CAudioFilePlayer* inOwner)
{
    if (inOwner == nullptr)
        return kStatusNilPointer;
    // Goes backwards so that a removal moves only positions already visited: with matches at 2 and
    // 4, item 4 goes first and item 2 is still at 2.
    for (std::int32_t position = static_cast<std::int32_t>(mItems.size()); position >= 1; --position)
        if (GetItemByID(position)->GetFileOwner() == inOwner) {
            std::int32_t at = position;
            DoCommand(kBPCmdRemoveItem, &at);
        }
    return kStatusNoErr;
}

// Brings the player's items up to date after an edit or undo and notifies the GUI once for each.
// The loop holds an iterator into mItems, so neither the resync nor a receiver of the message may
// add or remove items.
OSStatus CBatchProcessor::DoResyncItemsWFileOwner(CAudioFilePlayer* inOwner)
{
    if (inOwner == nullptr)
        return kStatusNilPointer;
    for (CBatchProcessorItem* item : mItems)
        if (item->GetFileOwner() == inOwner) {
            item->ResyncWFileOwner();
            Tell(kBPMsgResynced, nullptr);
        }
    return kStatusAlreadyOpen;
}

OSStatus CBatchProcessor::DoEditByFileOwner(CAudioFilePlayer* inOwner)
{
    return inOwner == nullptr ? kStatusNilPointer : kStatusAlreadyOpen;
}

void CBatchProcessor::Tell(std::int32_t inMessage, void* inParam) { BroadcastMessageToGUI(inMessage, inParam, 0, 0); }

// ---- Commands --------------------------------------------------------------------------------------

OSStatus CBatchProcessor::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // A missing parameter counts as 1, so clearing or removing without one also closes the
    // documents. It reads the parameter as a 32-bit integer and may be called only for commands
    // that pass one.
    auto flagOr1 = [inParam] { return inParam == nullptr ? 1 : (*static_cast<std::int32_t*>(inParam) != 0 ? 1 : 0); };
    switch (inMessage) {
    case kBPCmdClearTable:
        return DoClearTable(static_cast<std::uint8_t>(flagOr1()));
    case kBPCmdRemoveItem:
        return inParam == nullptr ? kStatusNoErr : DoRemoveItemAt(*static_cast<std::int32_t*>(inParam));
    case kBPCmdRemoveSelected:
        return DoRemoveSelectedItems(static_cast<std::uint8_t>(flagOr1()));
    case kBPCmdAddItem:
        // The status is not passed on; the sender finds the outcome in the request's item field.
        DoAddItemAt(static_cast<BatchNewItem*>(inParam));
        return kStatusNoErr;
    case kBPCmdToggleItem:
        if (inParam == nullptr)
            return kStatusNoErr;
        // Becomes a select or deselect command of its own. A position outside the list reads as
        // not selected, so it turns into a select command and fails with kStatusBPNoSuchItem.
        return DoCommand(IsItemSelected(*static_cast<std::int32_t*>(inParam)) ? kBPCmdDeselectItem : kBPCmdSelectItem,
                         inParam);
    case kBPCmdSelectItem:
    case kBPCmdDeselectItem:
        if (inParam == nullptr)
            return kStatusNoErr;
        return DoSelectItem(*static_cast<std::int32_t*>(inParam), inMessage == kBPCmdSelectItem ? 1 : 0);
    case kBPCmdSelectAll:
    case kBPCmdDeselectAll:
        return DoSelectAllItems(inMessage == kBPCmdSelectAll ? 1 : 0);
    case kBPCmdSwitchOn:
    case kBPCmdSwitchOff:
        // The ID is used as an array index, so it is checked first; an ID out of range is ignored
        // without an error.
        if (inParam != nullptr && *static_cast<std::uint32_t*>(inParam) < kBatchSwitchCount) {
            StLockableLocker locker(*this);
            mSettings.switches[*static_cast<std::uint32_t*>(inParam)] = inMessage == kBPCmdSwitchOn ? 1 : 0;
        }
        return kStatusNoErr;
    case kBPCmdReset:
        return DoReset();
    case kBPCmdSetDestination:
        return inParam == nullptr ? kStatusNoErr : DoSetDestinationFolder(static_cast<const std::string*>(inParam));
    case kBPCmdLoadPreset:
        return inParam == nullptr ? kStatusNoErr : DoLoadPreset(static_cast<const std::string*>(inParam));
    case kBPCmdAddExtension:
        if (inParam != nullptr)
            DoAddFileExtension(static_cast<std::uint8_t>(*static_cast<std::int32_t*>(inParam) & 0xFF));
        return kStatusNoErr;
    case kBPCmdRunAll:
    case kBPCmdRunSelected:
        return DoProcess(inMessage == kBPCmdRunAll ? 1 : 0);
    case kBPCmdSetNormalizeTo:
        return inParam == nullptr ? kStatusNoErr : DoSetNormalizeTo(*static_cast<float*>(inParam));
    case kBPCmdSetFades:
        if (inParam != nullptr) {
            // All four fade values change under one lock, so code that reads them under the same
            // lock cannot see a mix of old and new.
            StLockableLocker locker(*this);
            const auto* fades = static_cast<const BatchFadeMsg*>(inParam);
            mSettings.fadeIn = fades->fadeIn;
            mSettings.fadeOut = fades->fadeOut;
            mSettings.fadeInExp = fades->fadeInExp;
            mSettings.fadeOutExp = fades->fadeOutExp;
        }
        return kStatusNoErr;
    case kBPCmdSetOutFile:
        return inParam == nullptr ? kStatusNoErr : DoSetFileFormat(static_cast<const BatchOutFilePrms*>(inParam));
    case kBPCmdSetPitch:
        return inParam == nullptr ? kStatusNoErr : DoSetPitchChangeValue(*static_cast<float*>(inParam));
    default:
        return CAudioTrack::DoCommandSelf(inMessage, inParam);
    }
}
