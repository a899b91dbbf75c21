/*
 * Plays a stretch of an audio file, kept as a start and a length in frames, as an item with its
 * own ID, name and comment. The length and trim methods fit their request to the file and then
 * store it through DoSetItemLocation, which refuses a stretch outside the file; ReadProjectData
 * clamps the stored values and sets them directly. Commands reach these methods through
 * DoCommandSelf. The fade methods hold no fade here: they answer kStatusUnsupported or neutral
 * values.
 */
#include "CAudioTrackItem.h"

#include <algorithm>
#include <new>

#include "CAppError.h"
#include "CAudioInsertChain.h"
#include "CXFileUtilities.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// The next ID to hand out, shared by all items. Being atomic, it gives two items made at the same
// moment different IDs.
std::atomic<std::int32_t> gAudioTrackItemIDSeed{1};
constexpr OSStatus kStatusNoString = -10245;

} // namespace

CAudioTrackItem::CAudioTrackItem() : mItemID(gAudioTrackItemIDSeed.fetch_add(1)) {}

CAudioTrackItem::~CAudioTrackItem() = default;

// Tells the next ID without reserving it; an item created in between takes it.
std::int32_t CAudioTrackItem::GetItemIDSeed()
{
    return gAudioTrackItemIDSeed.load();
}

// A null file reference is an error like any other here: it throws into the handler, which
// disposes of what was set up, unlocks and returns the code. The lock is released before the error
// is reported. The stretch to play is not set in this method.
OSStatus CAudioTrackItem::Initialize(const FSRef* inFile, std::uint32_t inSlots, std::uint32_t inBufferFrames)
{
    Lock();
    try {
        LException::ThrowIfNil(inFile);
        CAudioFile* file = nullptr;
        LException::ThrowIfError(CAudioFile::CreateAudioFile(&file, inFile, 0, 3, 0, nullptr));
        LException::ThrowIfNil(file);
        SetAudioFile(file);
        LException::ThrowIfError(CAudioFilePlayer::Initialize(inSlots, inBufferFrames, 0));
        const CXString name = CXFileUtilities::FSRefGetName(*inFile);
        // A file reference that yields no name leaves the item's present name alone.
        if (!name.IsEmpty())
            mName = name;
        Unlock();
        return kStatusNoErr;
    } catch (const LException& e) {
        Dispose();
        Unlock();
        CAppError::DoErrorDebug("Error into CAudioTrackItem::Initialize", static_cast<OSStatus>(e.GetErrorCode()));
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

// ---- Fades ---------------------------------------------------------------------------------------

OSStatus CAudioTrackItem::GetItemFade(std::int32_t, CAudioTrackItemFadePrms*) { return kStatusUnsupported; }
std::uint32_t CAudioTrackItem::GetItemFadeLength(std::int32_t) { return 0; }
std::uint32_t CAudioTrackItem::GetItemFadeMaxLength(std::int32_t) { return 0; }
float CAudioTrackItem::GetItemFadeCurveExp(std::int32_t) { return 1.0f; }
OSStatus CAudioTrackItem::DoSetItemFadeLength(std::int32_t, std::uint32_t) { return kStatusUnsupported; }
OSStatus CAudioTrackItem::DoSetItemFadeCurveByExp(std::int32_t, float) { return kStatusUnsupported; }
OSStatus CAudioTrackItem::DoSetItemFadeCurve(std::int32_t, const EnvelopeFadePrms*) { return kStatusUnsupported; }
OSStatus CAudioTrackItem::DoSetItemFadeControlPoint(std::int32_t, const void*) { return kStatusUnsupported; }
OSStatus CAudioTrackItem::DoResetItemFadeLength(std::int32_t) { return kStatusUnsupported; }

// Sets the length first and stops if that is refused, so no curve is applied to a fade whose
// length was not accepted.
OSStatus CAudioTrackItem::DoSetItemFade(const CAudioTrackItemFadePrms* inFade)
{
    if (inFade == nullptr)
        return kStatusNilPointer;
    if (const OSStatus status = DoSetItemFadeLength(inFade->GetFadeID(), inFade->GetFadeLength());
        status != kStatusNoErr)
        return status;
    EnvelopeFadePrms curve;
    inFade->GetFadeCurve(&curve);
    return DoSetItemFadeCurve(inFade->GetFadeID(), &curve);
}

// ---- Fields --------------------------------------------------------------------------------------

CXString* CAudioTrackItem::GetAudioTrackItemName() const
{
    return new (std::nothrow) CXString(mName);
}

CXString* CAudioTrackItem::GetAudioTrackItemComment() const
{
    return new (std::nothrow) CXString(mComment);
}

// Gives the item a chosen ID and lifts the counter above it, so that items created later cannot
// receive the same one. With the counter at 5, ID 9 moves it to 10, while ID 3 leaves it at 5.
// Whether an existing item already has the ID is not checked, so that is up to the caller.
OSStatus CAudioTrackItem::DoForceAudioTrackItemID(std::int32_t inID)
{
    mItemID = inID;
    std::int32_t seed = gAudioTrackItemIDSeed.load();
    // A failed exchange reloads seed, so the condition is tested against the current counter; the
    // loop ends without a write once another thread has raised it past inID.
    while (inID >= seed && !gAudioTrackItemIDSeed.compare_exchange_weak(seed, inID + 1)) {
    }
    return kStatusNoErr;
}

OSStatus CAudioTrackItem::DoSetAudioTrackItemName(const CXString* inName)
{
    if (inName == nullptr)
        return kStatusNoString;
    mName = *inName;
    return kStatusNoErr;
}

OSStatus CAudioTrackItem::DoSetAudioTrackItemComment(const CXString* inComment)
{
    if (inComment == nullptr)
        return kStatusNoString;
    mComment = *inComment;
    return kStatusNoErr;
}

// ---- Location ------------------------------------------------------------------------------------

std::uint32_t CAudioTrackItem::FileFrames()
{
    return mAudioFile != nullptr ? mAudioFile->GetNumOfFrames() : 0;
}

// Accepts the stretch whole or leaves the old one untouched; nothing is shortened here.
OSStatus CAudioTrackItem::DoSetItemLocation(std::uint32_t inStart, std::uint32_t inLength)
{
    const std::uint64_t frames = FileFrames();
    // The sum is made in 64 bits because it can exceed 32: start 4000000000 plus length 500000000
    // would wrap to 205032704 and pass as a valid end.
    if (inStart > frames || std::uint64_t{inStart} + inLength > frames)
        return kStatusBadArgument;
    mStart = inStart;
    mLength = inLength;
    return kStatusNoErr;
}

// Shortens a request that runs past the file instead of refusing it: in a file of 1000 frames with
// the start at 800, asking for 500 gives 200. An unchanged length returns early.
OSStatus CAudioTrackItem::DoSetItemLength(std::uint32_t inLength)
{
    const std::uint32_t frames = FileFrames();
    std::uint32_t length = inLength;
    if (std::uint64_t{mStart} + length > frames)
        length = frames > mStart ? frames - mStart : 0;
    if (length == mLength)
        return kStatusNoErr;
    return DoSetItemLocation(mStart, length);
}

// Moves the start while the end stays in place, so start and length change by opposite amounts. On
// success ioFrames returns the distance really moved. With start 300 and length 1000, a request of
// -500 gives start 0, length 1300 and -300 in ioFrames; a request of 1500 stops at 1000 and leaves
// an empty item.
OSStatus CAudioTrackItem::DoTrimItemStart(std::int32_t* ioFrames)
{
    if (ioFrames == nullptr || *ioFrames == 0)
        return kStatusNoErr;
    // Widened to 64 bits so that negating the lowest 32-bit value does not overflow.
    const std::int64_t d = *ioFrames;
    std::uint32_t moved = 0;
    OSStatus status = kStatusNoErr;
    if (d < 0) {
        moved = static_cast<std::uint32_t>(std::min<std::int64_t>(-d, mStart));
        status = DoSetItemLocation(mStart - moved, mLength + moved);
        if (status == kStatusNoErr)
            *ioFrames = -static_cast<std::int32_t>(moved);
    } else {
        moved = static_cast<std::uint32_t>(std::min<std::int64_t>(d, mLength));
        status = DoSetItemLocation(mStart + moved, mLength - moved);
        if (status == kStatusNoErr)
            *ioFrames = static_cast<std::int32_t>(moved);
    }
    return status;
}

// Moves the end while the start stays. Shrinking stops at length 0, and growing stops at the end
// of the file: start 200 and length 700 in a file of 1000 frames leave room for 100, so a request
// of 250 reports 100 back.
OSStatus CAudioTrackItem::DoTrimItemEnd(std::int32_t* ioFrames)
{
    if (ioFrames == nullptr || *ioFrames == 0)
        return kStatusNoErr;
    const std::int64_t d = *ioFrames;
    OSStatus status = kStatusNoErr;
    if (d < 0) {
        const auto cut = static_cast<std::uint32_t>(std::min<std::int64_t>(-d, mLength));
        status = DoSetItemLocation(mStart, mLength - cut);
        if (status == kStatusNoErr)
            *ioFrames = -static_cast<std::int32_t>(cut);
    } else {
        const std::int64_t end = std::int64_t{mStart} + mLength;
        // Clamped at 0 for a stretch that ends beyond the file, as can happen with no file loaded;
        // a negative room would turn into a huge unsigned growth.
        const std::int64_t room = std::max<std::int64_t>(0, std::int64_t{FileFrames()} - end);
        const auto grow = static_cast<std::uint32_t>(std::min(d, room));
        status = DoSetItemLocation(mStart, mLength + grow);
        if (status == kStatusNoErr)
            *ioFrames = static_cast<std::int32_t>(grow);
    }
    return status;
}

// ---- Transport and commands ----------------------------------------------------------------------

OSStatus CAudioTrackItem::DoStop(std::uint8_t)
{
    CAudioFilePlayer::DoStop(0);
    std::uint32_t start = mStart;
    DoCommand(kTransportCmdGoTo, &start);
    return kStatusNoErr;
}

OSStatus CAudioTrackItem::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // One null check serves the whole range of item commands, so the cases below dereference
    // inParam freely. It compares command numbers: a new command outside these bounds has to check
    // its own parameter, and one inside them cannot work without a parameter.
    if (inMessage >= kItemCmdSetName && inMessage <= kItemCmdResetFadeLength && inParam == nullptr)
        return kStatusNoErr;
    switch (inMessage) {
    case kItemCmdSetName:
        // The result can be dropped because null, the one input this method refuses, was already
        // caught above.
        DoSetAudioTrackItemName(static_cast<const CXString*>(inParam));
        return kStatusNoErr;
    case kItemCmdSetComment:
        DoSetAudioTrackItemComment(static_cast<const CXString*>(inParam));
        return kStatusNoErr;
    case kItemCmdSetFade:
        return DoSetItemFade(static_cast<const CAudioTrackItemFadePrms*>(inParam));
    case kItemCmdSetFadeLength: {
        const auto* fade = static_cast<const CAudioTrackItemFadePrms*>(inParam);
        return DoSetItemFadeLength(fade->GetFadeID(), fade->GetFadeLength());
    }
    case kItemCmdSetFadeCurve: {
        const auto* fade = static_cast<const CAudioTrackItemFadePrms*>(inParam);
        EnvelopeFadePrms curve;
        fade->GetFadeCurve(&curve);
        return DoSetItemFadeCurve(fade->GetFadeID(), &curve);
    }
    case kItemCmdSetLength:
        return DoSetItemLength(*static_cast<std::uint32_t*>(inParam));
    case kItemCmdSetLocation: {
        // The parameter is an array of two values, the start followed by the length.
        const auto* location = static_cast<const std::uint32_t*>(inParam);
        return DoSetItemLocation(location[0], location[1]);
    }
    case kItemCmdTrimStart:
        return DoTrimItemStart(static_cast<std::int32_t*>(inParam));
    case kItemCmdTrimEnd:
        return DoTrimItemEnd(static_cast<std::int32_t*>(inParam));
    case kItemCmdResetFadeLength:
        return DoResetItemFadeLength(static_cast<std::int32_t>(*static_cast<std::uint32_t*>(inParam)));
    default:
        return CAudioFilePlayer::DoCommandSelf(inMessage, inParam);
    }
}

// ---- Project data --------------------------------------------------------------------------------

OSStatus CAudioTrackItem::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioFilePlayer::WriteProjectData(inStream, nullptr));
        Str255 name{};
        mName.GetPString(name); // Mac Roman, '?' for what it lacks
        *inStream << static_cast<ConstStringPtr>(name) << static_cast<int>(mItemID) << mStart << mLength << mSelected;
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        CAppError::DoErrorDebug("Error into CAudioTrackItem::WriteProjectData", static_cast<OSStatus>(e.GetErrorCode()));
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

OSStatus CAudioTrackItem::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioFilePlayer::ReadProjectData(inStream, nullptr));
        Str255 name{};
        *inStream >> name;
        mName = CXString(static_cast<ConstStringPtr>(name));
        // Read only to move the stream past it; the fields behind it would be misread otherwise.
        int storedID = 0;
        *inStream >> storedID; // the item keeps its own ID
        std::uint32_t itemStart = 0;
        std::uint32_t itemLength = 0;
        *inStream >> itemStart >> itemLength >> mSelected;
        // A stored range is kept within the file the item plays.
        if (mAudioFile != nullptr) {
            // The start is limited first so that the subtraction cannot wrap. In a file of 1000
            // frames, a stored 900 with length 300 becomes 900 with 100, and a stored start of
            // 1200 becomes 1000 with length 0. Without a file the stored values are kept as they
            // are.
            const std::uint32_t frames = FileFrames();
            itemStart = std::min(itemStart, frames);
            itemLength = std::min(itemLength, frames - itemStart);
        }
        mStart = itemStart;
        mLength = itemLength;
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        CAppError::DoErrorDebug("Error into CAudioTrackItem::ReadProjectData", static_cast<OSStatus>(e.GetErrorCode()));
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}
