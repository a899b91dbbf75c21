/*
 * Runs audio through an ordered list of effect slots, where the output of one slot is the input of
 * the next, and lets the main thread edit that list while the audio thread reads it. An edit
 * copies the published list, changes the copy and hands it to PublishSlots, which deletes removed
 * slots only after the old list is out of use. The list holds bare pointers, yet the chain owns
 * the slots behind them. Stored data is read in two passes: ReadChain first builds complete slots
 * apart from the chain and then swaps them in, and presets, the clipboard and project data share
 * that path. Positions count from 1, and component 0 stands for the chain itself or for what
 * GetComponentZero answers.
 */
#include "CAudioExtSendsMgr.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "AtomicReplace.h"
#include "CAESendsMgrClipboard.h"
#include "CAppError.h"
#include "CAudioEffectControl.h"
#include "CAudioRenderEpoch.h"
#include "CFile.h"
#include "CManagerGUI.h"
#include "CMIDIInPort.h"
#include "CNumericalUtilities.h"
#include "CTimePoller.h"
#include "CXAlert.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

constexpr const char* kAppErrors = "AppErrors";
constexpr const char* kSlotCountAlert =
    "Error: the number of effx slots to restore is not compatible. Only a certain number of them will be restored.";
constexpr const char* kPresetLoadAlert =
    "Sorry, an error happened loading this preset. The file could be not compatible or corrupted.";
constexpr const char* kPresetSaveAlert =
    "Sorry, an error happened saving this preset. A preset file that was there before is left as it was.";
constexpr const char* kCopyAlert = "Sorry, it was not possible to copy this preset into the effx clipboard.";
constexpr const char* kEmptyClipboardAlert =
    "Sorry, the effx clipboard is empty. You need to copy an effx into the effx clipboard before to paste it.";
constexpr const char* kPasteAlert = "Sorry, it was not possible to paste the effx clipboard into this object.";

// Bytes a slot record needs at least: its length field.
constexpr std::int64_t kSlotRecordMinimum = 4;

// Above zero, ReadChain shows no alert for plug-ins that are not installed. It is a count and not
// a flag so that nested StQuietRead scopes work: the inner one ending leaves the outer one in
// force. Being per thread, it does not silence reads on another thread.
thread_local int gQuietReads = 0;
// Where the chain being read comes from, the outermost first.
thread_local std::vector<std::string> gReadOrigins;

// After a plug-in slot's record the chain writes the plug-in's name, so that
// a later read can name a plug-in that is no longer installed: the name's
// bytes (Mac Roman, as the slot answers it), their count in one byte, then
// this tag (and the chain's pad byte when the record is odd). A record
// without it (an older file) ends with the slot's on flag, 0 or 1, never the
// tag.
constexpr OSType kSlotNameTag = TypeCode("slNm");
// One count byte plus the four bytes of the tag; the name itself comes before them and is not
// counted here.
constexpr std::int64_t kSlotNameTrailer = 5;

// A slot whose plug-in is not installed: its 1-based place and the name
// stored with it, in UTF-8 (empty when the record has none).
struct MissingPlugIn {
    std::uint32_t slot = 0;
    std::string name;
};

// The plug-in name at the end of the slot record that ends at inEnd (its
// first byte at inBegin; the chain pads an odd record with a zero byte), or
// "" when there is none. Moves the marker.
std::string ReadSlotName(CXStream* inStream, std::int64_t inBegin, std::int64_t inEnd)
{
    // The trailer is searched for from the end of the record, first as if there were no pad byte,
    // then one byte earlier. A name of 4 bytes takes 4 + 1 + 4 = 9 bytes; if a zero follows as
    // padding, the first try reads the tag shifted by one byte and fails, and the second finds it.
    for (const std::int64_t pad : {0, 1}) {
        const std::int64_t end = inEnd - pad;
        // A record too short for count and tag has no name. This also keeps the marker from moving
        // back into the length field or the record before.
        if (end - inBegin < kSlotNameTrailer ||
            inStream->SetMarker(end - kSlotNameTrailer, CXStream::kFromStart) != kStatusNoErr)
            return {};
        int tag = 0;
        std::uint8_t count = 0;
        *inStream >> count >> tag;
        if (static_cast<OSType>(tag) != kSlotNameTag)
            continue;
        // The count comes from the data, so it is checked against the start of the record before
        // the name is read: a count of 200 in a record of 50 bytes gives an empty name.
        if (end - kSlotNameTrailer - count < inBegin ||
            inStream->SetMarker(end - kSlotNameTrailer - count, CXStream::kFromStart) != kStatusNoErr)
            return {};
        std::string name(count, '\0');
        inStream->ReadBlock(name.data(), count);
        return MacRomanToUTF8(name);
    }
    return {};
}

// The name trailer after the record of a slot that holds a plug-in.
void WriteSlotName(CXStream* inStream, const CAudioEffectControl& inSlot)
{
    // Built-in effects and empty slots get no trailer, because only a plug-in can be absent when
    // the record is read again.
    const std::int32_t kind = inSlot.GetAudioEffectType();
    if (kind != CAudioEffectControl::kKindVSTEffect && kind != CAudioEffectControl::kKindVSTInstrument &&
        kind != CAudioEffectControl::kKindUnitEffect && kind != CAudioEffectControl::kKindUnitInstrument)
        return;
    // When the slot cannot give its name, a count of 0 and the tag are still written. The reader
    // then finds a valid trailer with an empty name, and the message names just the slot.
    Str255 name{};
    if (inSlot.GetAudioEffectName(name) != kStatusNoErr)
        name[0] = 0;
    // The count follows the name instead of preceding it, because ReadSlotName knows only where
    // the record ends and works backwards from there.
    inStream->WriteBlock(name + 1, name[0]);
    *inStream << static_cast<unsigned char>(name[0]) << static_cast<int>(kSlotNameTag);
}

// The message for the slots left empty: which plug-ins, in which slots, of
// which file, project or preset.
std::string MissingPlugInMessage(const std::vector<MissingPlugIn>& inMissing)
{
    // The origins are joined from the innermost to the outermost, so pushing A and then B gives "
    // B A". Each gets its own leading space, and with no origins the sentence still closes up
    // correctly.
    std::string where;
    for (auto origin = gReadOrigins.rbegin(); origin != gReadOrigins.rend(); ++origin)
        where += " " + *origin;
    // With one plug-in, an empty name drops out together with its quotes and space: "The plug-in
    // of effect slot 2 is not installed on this computer."
    if (inMissing.size() == 1) {
        const MissingPlugIn& missing = inMissing.front();
        return "The plug-in " + (missing.name.empty() ? "" : "\u201C" + missing.name + "\u201D ") + "of effect slot " +
               std::to_string(missing.slot) + where + " is not installed on this computer.";
    }
    std::string slots;
    for (std::size_t i = 0; i < inMissing.size(); ++i) {
        // The last entry is joined with "and", those before it with commas: slots 1, 3 and 4 give
        // "1, 3 and 4". At i = 2 of three entries i + 1 equals the size, which selects "and".
        if (i > 0)
            slots += i + 1 == inMissing.size() ? " and " : ", ";
        slots += std::to_string(inMissing[i].slot);
        if (!inMissing[i].name.empty())
            slots += " (\u201C" + inMissing[i].name + "\u201D)";
    }
    return "The plug-ins of effect slots " + slots + where + " are not installed on this computer.";
}

OSStatus Short(std::int32_t inCode)
{
    return ToShortStatus(inCode);
}

} // namespace

// The list is tied to the same guard that the audio methods enter through StRealTimeReader. That
// shared guard is how Collect knows about cycles that may still hold an old list.
CAudioExtSendsMgr::CAudioExtSendsMgr() : mSlots(CAudioRenderEpoch::GetGuard())
{
    mIDCode = kChainIDCode;
}

// The order matters: the chain is switched off and locked before its slots are deleted and its
// buffers freed. DetachAllAudioEffects and FreeBuffers take the lock again inside this one, so the
// lock has to nest.
CAudioExtSendsMgr::~CAudioExtSendsMgr()
{
    mOn.store(0);
    Lock(); // stays raised: the audio thread passes the chain over from here on
    DetachAllAudioEffects();
    FreeBuffers();
}

// Works on a chain without buffers too. The frame count goes to 0 with them, which makes
// ProcessAudioBuffers answer kStatusBuffersNotReady when it would need them and BringBuffersIn do
// nothing.
void CAudioExtSendsMgr::FreeBuffers()
{
    StLockableLocker locker(*this);
    for (int c = 0; c < 2; ++c) {
        mWork[c].reset();
        mScratch[c].reset();
    }
    mBufferFrames = 0;
}

// The buffers come before the slots because MakeSlot sizes each slot by mBufferFrames. Calling
// this again replaces both the buffers and every slot, so pointers to earlier slots become
// invalid.
OSStatus CAudioExtSendsMgr::Initialize(std::uint32_t inFrames, std::uint32_t inSlots, std::uint8_t inMayAddRemove)
{
    StLockableLocker locker(*this);
    FreeBuffers();
    if (inFrames != 0) {
        const auto make = mBuffersInUseAtOnce ? MakeZeroedFloatsInUse : MakeZeroedFloats;
        for (int c = 0; c < 2; ++c) {
            mWork[c] = make(inFrames);
            mScratch[c] = make(inFrames);
            // One missing buffer fails the whole set, so the chain holds either all four or none.
            // The slots have not been touched at this point.
            if (!mWork[c] || !mScratch[c]) {
                FreeBuffers();
                return kStatusMemFull;
            }
        }
        mBufferFrames = inFrames;
    }
    // Buffers from the in-use variant count as brought in already; for the others BringBuffersIn
    // still has to write to them once.
    mBuffersIn = mBuffersInUseAtOnce;
    const OSStatus status = SetNumOfAudioEffectControls(inSlots, 0);
    if (status != kStatusNoErr)
        return status;
    SetCanAddRemoveEffxSlot(inMayAddRemove);
    return kStatusNoErr;
}

// Writes zeros to every sample once, so that the memory is backed by real pages before the audio
// thread uses it. A second call returns early, since it would wipe samples for no gain; the lock
// keeps processing away while the zeros are written.
void CAudioExtSendsMgr::BringBuffersIn()
{
    StLockableLocker locker(*this);
    if (mBuffersIn || mBufferFrames == 0)
        return;
    for (int c = 0; c < 2; ++c) {
        std::fill_n(mWork[c].get(), mBufferFrames, 0.0f);
        std::fill_n(mScratch[c].get(), mBufferFrames, 0.0f);
    }
    mBuffersIn = true;
}

// Makes a slot without a chain of its own, with buffers as long as the chain's. A failed
// Initialize becomes an exception and the half-made slot is freed with its pointer, so callers
// must catch LException as well as bad_alloc.
std::unique_ptr<CAudioEffectControl> CAudioExtSendsMgr::MakeSlot() const
{
    auto slot = std::make_unique<CAudioEffectControl>();
    LException::ThrowIfError(slot->Initialize(0, mBufferFrames));
    return slot;
}

// Puts a new list in force and deletes the slots that left it. The three steps must keep this
// order: deleting before Collect could pull a slot away from under a cycle that still walks the
// old list. No slot in inFreed may also be in inNext, and the callers hold the chain's lock.
void CAudioExtSendsMgr::PublishSlots(std::unique_ptr<SlotList> inNext, std::vector<CAudioEffectControl*> inFreed)
{
    mSlots.Publish(std::move(inNext));
    mSlots.Collect(); // no audio cycle still walks the old list
    for (CAudioEffectControl* slot : inFreed)
        delete slot;
}

// Replaces all slots by inCount new, empty ones. The old slots are deleted before the new ones are
// made, so an error here leaves an empty chain and not the former one. A count of 0 is valid and
// publishes an empty list.
OSStatus CAudioExtSendsMgr::SetNumOfAudioEffectControls(std::uint32_t inCount, std::uint8_t inNotify)
{
    if (!mSlots.Get().empty())
        DetachAllAudioEffects();
    StLockableLocker locker(*this);
    // Owns the new slots until the list is published; an exception while making the fifth frees
    // the first four.
    std::vector<std::unique_ptr<CAudioEffectControl>> made;
    try {
        for (std::uint32_t i = 0; i < inCount; ++i)
            made.push_back(MakeSlot());
        auto next = std::make_unique<SlotList>();
        next->reserve(inCount);
        for (auto& slot : made)
            next->push_back(slot.get());
        mSlots.Publish(std::move(next));
    } catch (const LException& e) {
        return Short(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    // Ownership passes to the chain here, after publishing can no longer fail. Slots of a failed
    // attempt are therefore never registered with the poller.
    for (auto& slot : made)
        CTimePoller::AddReceiverToTimePoller(slot.release());
    if (inNotify != 0) {
        std::uint32_t count = inCount;
        BroadcastMessageToGUI(kChainMsgSlotCount, &count, 0, 0);
    }
    return kStatusNoErr;
}

// Positions start at 1: in a chain of 3 slots, 3 gives the last slot, while 0 and 4 give null. The
// pointer stays valid until the slot is removed, detached or replaced by a read.
CAudioEffectControl* CAudioExtSendsMgr::GetEffectControl(std::uint32_t inPosition) const
{
    const SlotList& slots = mSlots.Get();
    return inPosition >= 1 && inPosition <= slots.size() ? slots[inPosition - 1] : nullptr;
}

std::uint32_t CAudioExtSendsMgr::GetNumOfAudioEffectControls() const
{
    return static_cast<std::uint32_t>(mSlots.Get().size());
}

// Component 0 is not a slot and gives null, as do negative numbers, which are turned away before
// the cast would make them large positions.
CAudioEffectControl* CAudioExtSendsMgr::SlotAt(std::int32_t inComponent) const
{
    return inComponent >= 1 ? GetEffectControl(static_cast<std::uint32_t>(inComponent)) : nullptr;
}

// Answering this makes the chain its own component 0. ProcessAudioBuffers and IsAMixsChain compare
// the answer with this to decide whether the chain applies its own gain and meters.
CAudioGenerator* CAudioExtSendsMgr::GetComponentZero()
{
    return this;
}

const CAudioGenerator* CAudioExtSendsMgr::GetComponentZero() const
{
    return this;
}

// ---- Slots -----------------------------------------------------------------------------------

OSStatus CAudioExtSendsMgr::DoAddEffectControl(std::uint32_t inPosition)
{
    StLockableLocker locker(*this);
    const SlotList& slots = mSlots.Get();
    // One position past the end is allowed and appends: a chain of 3 slots takes 1 to 4.
    if (inPosition < 1 || inPosition > slots.size() + 1)
        return kStatusBadArgument;
    try {
        // The slot is made and inserted into a copy before anything is published, so running out
        // of memory here leaves the chain as it was.
        std::unique_ptr<CAudioEffectControl> slot = MakeSlot();
        auto next = mSlots.Copy();
        next->insert(next->begin() + static_cast<std::ptrdiff_t>(inPosition - 1), slot.get());
        PublishSlots(std::move(next), {});
        CTimePoller::AddReceiverToTimePoller(slot.release());
    } catch (const LException& e) {
        return Short(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

// The slot is deleted, not handed back, and the slots after it move up by one position.
OSStatus CAudioExtSendsMgr::DoRemoveEffectControl(std::uint32_t inPosition)
{
    StLockableLocker locker(*this);
    const SlotList& slots = mSlots.Get();
    if (inPosition < 1 || inPosition > slots.size())
        return kStatusBadArgument;
    try {
        CAudioEffectControl* slot = slots[inPosition - 1];
        std::uint32_t off = 0;
        // Switching the slot off first makes cycles that still hold the old list skip it, since
        // ProcessAudioBuffers passes over slots that are off.
        slot->DoCommand(kAGCmdTurnOn, &off);
        auto next = mSlots.Copy();
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(inPosition - 1));
        PublishSlots(std::move(next), {slot});
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

// inTo is the position the slot has afterwards, counted with the slot already taken out. Moving 1
// to 3 in A B C D leaves B C D and inserts A at index 2, giving B C A D; moving 4 to 2 gives A D B
// C. No slot is freed, so pointers stay valid.
OSStatus CAudioExtSendsMgr::DoMoveEffectControl(std::uint32_t inFrom, std::uint32_t inTo)
{
    StLockableLocker locker(*this);
    const SlotList& slots = mSlots.Get();
    if (inFrom < 1 || inFrom > slots.size() || inTo < 1 || inTo > slots.size())
        return kStatusBadArgument;
    try {
        auto next = mSlots.Copy();
        CAudioEffectControl* slot = (*next)[inFrom - 1];
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(inFrom - 1));
        next->insert(next->begin() + static_cast<std::ptrdiff_t>(inTo - 1), slot);
        PublishSlots(std::move(next), {});
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

// On success the chain owns the slot and will delete it; on kStatusMemFull the caller still does.
// Null counts as success and changes nothing. A slot may be in the list once only, because
// DetachAllAudioEffects deletes one object per entry.
OSStatus CAudioExtSendsMgr::AttachAudioEffect(CAudioEffectControl* inSlot)
{
    if (inSlot == nullptr)
        return kStatusNoErr;
    StLockableLocker locker(*this);
    try {
        auto next = mSlots.Copy();
        next->push_back(inSlot);
        PublishSlots(std::move(next), {});
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    // The slot is switched on after it has been published, and only if that succeeded.
    std::uint32_t on = 1;
    inSlot->DoCommand(kAGCmdTurnOn, &on);
    return kStatusNoErr;
}

// Finds the slot by its pointer and, despite the name, deletes it: the caller must not use inSlot
// after a success. Null or a slot of another chain gives kStatusNotInChain and is left alone.
OSStatus CAudioExtSendsMgr::DetachAudioEffect(CAudioEffectControl* inSlot)
{
    StLockableLocker locker(*this);
    const SlotList& slots = mSlots.Get();
    const auto found = std::find(slots.begin(), slots.end(), inSlot);
    if (inSlot == nullptr || found == slots.end())
        return kStatusNotInChain;
    try {
        std::uint32_t off = 0;
        inSlot->DoCommand(kAGCmdTurnOn, &off);
        auto next = mSlots.Copy();
        // Searched again, because the iterator found belongs to the published list and is not
        // valid for the copy.
        next->erase(std::find(next->begin(), next->end(), inSlot));
        PublishSlots(std::move(next), {inSlot});
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

OSStatus CAudioExtSendsMgr::DetachAllAudioEffects()
{
    StLockableLocker locker(*this);
    // The pointers are copied out first, since the list they come from is retired once the empty
    // one is published.
    std::vector<CAudioEffectControl*> freed = mSlots.Get();
    PublishSlots(std::make_unique<SlotList>(), std::move(freed));
    return kStatusNoErr;
}

OSStatus CAudioExtSendsMgr::DoClearAllEffects()
{
    {
        StLockableLocker locker(*this);
        // The slots themselves stay, so positions and pointers remain valid; their effects go and
        // their settings return to defaults. The chain's own reset follows after the lock has been
        // released.
        for (CAudioEffectControl* slot : mSlots.Get()) {
            slot->DoCommand(kSlotCmdDisposeEffect, nullptr);
            slot->DoCommand(kAGCmdResetToDefaults, nullptr);
        }
    }
    DoCommand(kAGCmdResetToDefaults, nullptr);
    return kStatusNoErr;
}

// ---- Queries ---------------------------------------------------------------------------------

bool CAudioExtSendsMgr::WillProcessAudioBuffers()
{
    // A locked chain is being changed, so it reports no work for now instead of waiting.
    if (IsLocked())
        return false;
    StRealTimeReader cycle(CAudioRenderEpoch::GetGuard());
    // Read gives the audio side's view of the list and needs the cycle opened above to keep that
    // list alive; the main thread's methods use Get.
    for (CAudioEffectControl* slot : mSlots.Read())
        if (slot != nullptr && slot->IsAudioGeneratorOn())
            return true;
    // A chain without an owner (a mix's) carries its own output gain and
    // meters (its window's master strip), heard and shown even while no slot
    // is on.
    return IsAMixsChain();
}

// An empty chain answers false, in line with ProcessAudioBuffers, which copies its input through
// without gain or meter levels when there are no slots. In WillProcessAudioBuffers the open cycle
// covers this Read.
bool CAudioExtSendsMgr::IsAMixsChain() { return GetComponentZero() == this && !mSlots.Read().empty(); }

void* CAudioExtSendsMgr::GetMIDIInPort(std::uint32_t inPosition) const
{
    CAudioEffectControl* slot = GetEffectControl(inPosition);
    return slot != nullptr ? static_cast<void*>(slot->CAudioIOProcessor::GetMIDIInPort()) : nullptr;
}

// The slots run one after another, so their delays add up. Slots that are off are left out because
// the audio passes them by: 64 and 128 from slots that are on and 512 from one that is off give
// 192.
std::uint32_t CAudioExtSendsMgr::GetIOLatency() const
{
    std::uint32_t latency = 0;
    for (CAudioEffectControl* slot : mSlots.Get())
        if (slot->IsAudioGeneratorOn())
            latency += slot->GetIOLatency();
    return latency;
}

// Unlike the latency, this also asks slots that are switched off, so such a slot can still hold
// the chain to real time.
bool CAudioExtSendsMgr::MustRenderRealTimeOnly() const
{
    const SlotList& slots = mSlots.Get();
    return std::any_of(slots.begin(), slots.end(), [](CAudioEffectControl* s) { return s->MustRenderRealTimeOnly(); });
}

// ---- Mixer components ------------------------------------------------------------------------

OSStatus CAudioExtSendsMgr::DoSetMixerComponentSndChGain(std::int32_t inComponent, const SetGainMsg* inGain,
                                                         std::uint16_t inChannel)
{
    // Channel 0 means left and every other value right. The choice matters for slots and for a
    // component 0 outside the chain, which are reached by command.
    const std::int32_t command = inChannel == 0 ? kAGCmdSetGainLeft : kAGCmdSetGainRight;
    if (inComponent == 0) {
        CAudioGenerator* zero = GetComponentZero();
        if (zero == this)
            return DoSetChannelGain(inGain, inChannel);
        // DoCommand takes a pointer to non-const data; the cast only fits the message to that
        // parameter.
        return zero->DoCommand(command, const_cast<SetGainMsg*>(inGain));
    }
    CAudioEffectControl* slot = SlotAt(inComponent);
    if (slot == nullptr)
        return kStatusBadComponent;
    return slot->DoCommand(command, const_cast<SetGainMsg*>(inGain));
}

OSStatus CAudioExtSendsMgr::GetMixerComponentSndChGain(std::int32_t inComponent, SetGainMsg* outGain,
                                                       std::uint16_t inChannel) const
{
    // Passing null for outGain turns the call into a test of whether the component exists.
    const CAudioGenerator* generator = inComponent == 0 ? GetComponentZero() : SlotAt(inComponent);
    if (generator == nullptr || inComponent < 0)
        return kStatusBadComponent;
    if (outGain != nullptr)
        outGain->gain = generator->GetChannelGain(inChannel);
    return kStatusNoErr;
}

OSStatus CAudioExtSendsMgr::DoSetMixerComponentRetGain(std::int32_t inComponent, const SetGainMsg* inGain0,
                                                       const SetGainMsg* inGain1)
{
    // Here component 0 is this chain even when GetComponentZero answers another object, unlike the
    // send gain above. With such an object, the send gain of component 0 goes to it and the return
    // gain stays on the chain.
    CAudioGenerator* target = inComponent == 0 ? static_cast<CAudioGenerator*>(this) : SlotAt(inComponent);
    if (target == nullptr || inComponent < 0)
        return kStatusBadComponent;
    // The results are dropped, so a gain that was already set, which answers 2399, still counts as
    // success.
    target->DoCommand(kAGCmdSetGainLeft, const_cast<SetGainMsg*>(inGain0));
    target->DoCommand(kAGCmdSetGainRight, const_cast<SetGainMsg*>(inGain1));
    return kStatusNoErr;
}

OSStatus CAudioExtSendsMgr::GetMixerComponentRetGain(std::int32_t inComponent, float* outGain0,
                                                     float* outGain1) const
{
    const CAudioGenerator* target = inComponent == 0 ? static_cast<const CAudioGenerator*>(this) : SlotAt(inComponent);
    if (target == nullptr || inComponent < 0)
        return kStatusBadComponent;
    return target->GetChannelGain(outGain0, outGain1);
}

// Component 0 is refused because the monitor flag belongs to slots.
OSStatus CAudioExtSendsMgr::DoSetMixerComponentVMeterMon(std::int32_t inComponent, std::int16_t inFlag)
{
    CAudioEffectControl* slot = SlotAt(inComponent);
    if (slot == nullptr)
        return kStatusBadComponent;
    // Reduced to 0 or 1 because ProcessAudioBuffers compares the flag with 1: a flag of 2 passed
    // on as it is would stop the meters instead of starting them.
    std::int32_t flag = inFlag != 0 ? 1 : 0;
    slot->DoCommand(kSlotCmdSetVMeterMonitor, &flag);
    slot->DoCommand(kAGCmdDischargeVMeters, nullptr);
    return kStatusNoErr;
}

OSStatus CAudioExtSendsMgr::GetMixerComponentVMeterMon(std::int32_t inComponent, std::int16_t* outFlag) const
{
    CAudioEffectControl* slot = SlotAt(inComponent);
    if (slot == nullptr)
        return kStatusBadComponent;
    if (outFlag != nullptr)
        *outFlag = static_cast<std::int16_t>(slot->GetVMeterMonitorFlag());
    return kStatusNoErr;
}

// Binds a view to the object behind a component. Component 0 follows GetComponentZero, so the view
// shows the same object that the send gain changes.
OSStatus CAudioExtSendsMgr::SetAEControlToManagerGUI(std::int32_t inComponent, CManagerGUI* inView)
{
    if (inView == nullptr)
        return kStatusBadArgument;
    if (inComponent == 0)
        return inView->SetManager(GetComponentZero());
    CAudioEffectControl* slot = SlotAt(inComponent);
    if (slot == nullptr)
        return kStatusBadComponent;
    return inView->SetManager(slot);
}

// ---- Generator and processor hooks -----------------------------------------------------------

OSStatus CAudioExtSendsMgr::DoTurnOn(std::uint8_t inOn)
{
    // The chain's history stays when it is switched off.
    return CAudioGenerator::DoTurnOn(inOn);
}

OSStatus CAudioExtSendsMgr::DoClearProcessorHistorySelf()
{
    StLockableLocker locker(*this);
    // Slots that are off get the command too, so none starts with old history when it is switched
    // on later.
    for (CAudioEffectControl* slot : mSlots.Get())
        slot->DoCommand(kAIOPCmdClearHistory, nullptr);
    return kStatusNoErr;
}

OSStatus CAudioExtSendsMgr::DoSetSampleRate(std::uint32_t inRate)
{
    StLockableLocker locker(*this);
    for (CAudioEffectControl* slot : mSlots.Get()) {
        // A fresh copy for every slot, because the command hands over a writable pointer: a slot
        // that changed the value would otherwise alter the rate for those after it.
        std::uint32_t rate = inRate;
        slot->DoCommand(kAIOPCmdSetSampleRate, &rate);
    }
    return kStatusNoErr;
}

OSStatus CAudioExtSendsMgr::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // These commands read their parameter without a further test, so null is refused here. The
    // commands for presets and slots treat null as nothing to do and answer kStatusNoErr instead.
    switch (inMessage) {
    case kChainCmdSetSndChGain:
    case kChainCmdSetSndChGainLeft:
    case kChainCmdSetSndChGainRight:
    case kChainCmdSetRetGain:
    case kChainCmdSetVMeterMon:
    case kChainCmdSetDryChannel:
        if (inParam == nullptr)
            return kStatusBadArgument;
        break;
    default:
        break;
    }
    switch (inMessage) {
    case kChainCmdSetSndChGain: {
        const auto* msg = static_cast<const ComponentGainsMsg*>(inParam);
        // Both channels are set; an unchanged channel (2399) does not stop the other.
        const OSStatus left = DoSetMixerComponentSndChGain(msg->component, &msg->gain0, 0);
        const OSStatus right = DoSetMixerComponentSndChGain(msg->component, &msg->gain1, 1);
        if (left == kStatusBadComponent)
            return left;
        return left == kStatusNoErr ? right : (right == kStatusNoErr ? right : left);
    }
    case kChainCmdSetSndChGainLeft: {
        const auto* msg = static_cast<const ComponentGainMsg*>(inParam);
        return DoSetMixerComponentSndChGain(msg->component, &msg->gain, 0);
    }
    case kChainCmdSetSndChGainRight: {
        // The left and right commands carry different messages: left takes a ComponentGainMsg with
        // one gain, right a ComponentGainsMsg from which gain1 is used. Senders must keep to this,
        // as ReadChain does when it updates the views.
        const auto* msg = static_cast<const ComponentGainsMsg*>(inParam);
        return DoSetMixerComponentSndChGain(msg->component, &msg->gain1, 1);
    }
    case kChainCmdSetRetGain: {
        const auto* msg = static_cast<const ComponentGainsMsg*>(inParam);
        return DoSetMixerComponentRetGain(msg->component, &msg->gain0, &msg->gain1);
    }
    case kChainCmdSetVMeterMon: {
        const auto* msg = static_cast<const ComponentFlagMsg*>(inParam);
        return DoSetMixerComponentVMeterMon(msg->component, msg->flag);
    }
    case kChainCmdSetDryChannel:
        // Only the low byte is kept, so 1 is stored as 1 and 256 as 0. Project data reduces the
        // value further, to 0 or 1.
        mDryChannel = static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(inParam) & 0xFFu);
        return kStatusNoErr;
    case kChainCmdClearAll:
    case kChainCmdClearAllToo:
        DoClearAllEffects();
        return kStatusNoErr;
    case kChainCmdLoadPreset:
        return inParam == nullptr ? kStatusNoErr : DoLoadPreset(static_cast<const char*>(inParam));
    case kChainCmdSavePreset:
        return inParam == nullptr ? kStatusNoErr : DoSavePreset(static_cast<const char*>(inParam));
    case kChainCmdCopyPreset:
        return DoCopyPreset();
    case kChainCmdPastePreset:
        return DoPastePreset();
    case kChainCmdAddSlot:
        return inParam == nullptr ? kStatusNoErr : DoAddEffectControl(*static_cast<const std::uint32_t*>(inParam));
    case kChainCmdRemoveSlot:
        return inParam == nullptr ? kStatusNoErr
                                  : DoRemoveEffectControl(*static_cast<const std::uint32_t*>(inParam));
    case kChainCmdMoveSlot:
        if (inParam == nullptr)
            return kStatusNoErr;
        // The parameter is an array of two positions, from and then to.
        return DoMoveEffectControl(static_cast<const std::uint32_t*>(inParam)[0],
                                   static_cast<const std::uint32_t*>(inParam)[1]);
    default:
        return CAudioIOProcessor::DoCommandSelf(inMessage, inParam);
    }
}

// ---- Audio -----------------------------------------------------------------------------------

OSStatus CAudioExtSendsMgr::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                                std::uint16_t inChannels, std::uint32_t inFrames,
                                                std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                                std::uint8_t inAsync)
{
    if (inFrames == 0)
        return kStatusNoErr;
    // The meters are dropped to nothing on this path as well, so they do not keep showing the
    // level of an earlier cycle.
    if (inInput == nullptr || outOutput == nullptr || outProduced == nullptr) {
        SetLastVMeterLevels(nullptr, 0, 0);
        if (outProduced != nullptr)
            *outProduced = 0;
        return Short(kStatusNilPointer);
    }
    // The work buffers exist for two channels; a request for more is processed for the first two.
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, 2);
    // Keeps the cycle registered until the method returns, so Collect waits for it before any slot
    // in the list is deleted. All use of the slots has to stay within this scope.
    StRealTimeReader cycle(CAudioRenderEpoch::GetGuard());
    // With nothing to run, the input goes straight to the output, added to it or replacing it as
    // inAdd asks. The chain's own buffers are not used, so inFrames may exceed their size and the
    // full count is reported as produced.
    if (!IsAudioGeneratorOn() || IsLocked() || mSlots.Read().empty()) {
        CNumericalUtilities::CopyBufferArray(inInput, outOutput, channels, inFrames, inAdd);
        SetLastVMeterLevels(nullptr, 0, 0);
        *outProduced = inFrames;
        return kStatusNoErr;
    }
    // Testing the work buffers is enough, as Initialize keeps them only together with the scratch
    // buffers. The output is not written on this path.
    if (mBufferFrames == 0 || !mWork[0] || !mWork[1])
        return kStatusBuffersNotReady;
    // A request longer than the buffers is cut: 1024 frames with buffers of 512 produce 512, and
    // the caller learns this from outProduced.
    const std::uint32_t frames = std::min(inFrames, mBufferFrames);
    float* work[2] = {mWork[0].get(), mWork[1].get()};
    float* scratch[2] = {mScratch[0].get(), mScratch[1].get()};
    // The slots work on a copy, so the caller's input stays unchanged. It always overwrites the
    // work buffer; inAdd applies only to the last copy into the output.
    CNumericalUtilities::CopyBufferArray(inInput, work, channels, frames, 0);
    for (CAudioEffectControl* slot : mSlots.Read()) {
        if (slot == nullptr || !slot->IsAudioGeneratorOn())
            continue;
        // Starts at 0 so that a slot that refuses, for instance because it is locked, counts as
        // having produced nothing. The work buffer then still holds the signal from before it, and
        // the next slot continues from there.
        std::uint32_t produced = 0;
        if (inAsync != 0)
            slot->ProcessAudioBuffersASync(inPosition, work, scratch, channels, frames, frames, &produced, 0,
                                           inSampleRate);
        else
            slot->ProcessAudioBuffersSync(inPosition, work, scratch, channels, frames, frames, &produced, 0,
                                          inSampleRate);
        // Guards the copies below: a slot that reports more than it was asked for would make them
        // run past the buffers.
        produced = std::min(produced, frames);
        if (produced == 0)
            continue; // the slot is passed over for this cycle
        // The slot's output becomes the input of the next slot, while scratch is free to be
        // written again.
        std::memcpy(work[0], scratch[0], sizeof(float) * produced);
        if (channels == 2)
            std::memcpy(work[1], scratch[1], sizeof(float) * produced);
        float g0 = 1.0f;
        float g1 = 1.0f;
        // The slot's gain acts on its output, after the effect. The common case of 1.0 on both
        // sides skips the multiplication.
        slot->GetChannelGain(&g0, &g1);
        if (channels == 2) {
            if (g0 != 1.0f || g1 != 1.0f)
                CNumericalUtilities::ApplyGainToStereoBuffer(work[0], work[1], produced, g0, g1);
        } else if (g0 != 1.0f) {
            CNumericalUtilities::ApplyGainToMonoBuffer(work[0], produced, g0);
        }
        // Measured after the gain, so the meter shows what the next slot receives.
        if (slot->GetVMeterMonitorFlag() == 1)
            slot->SetLastVMeterLevels(work, channels, produced);
    }
    // Component 0 of a chain without an owner is the chain itself: its gain
    // and meters (the master strip's) act on the chain's output.
    if (GetComponentZero() == this) {
        // This acts on all frames and not on what a slot produced, because the signal passes
        // through even when every slot was skipped.
        float g0 = 1.0f;
        float g1 = 1.0f;
        GetChannelGain(&g0, &g1);
        if (channels == 2) {
            if (g0 != 1.0f || g1 != 1.0f)
                CNumericalUtilities::ApplyGainToStereoBuffer(work[0], work[1], frames, g0, g1);
        } else if (g0 != 1.0f) {
            CNumericalUtilities::ApplyGainToMonoBuffer(work[0], frames, g0);
        }
        SetLastVMeterLevels(work, channels, frames);
    }
    CNumericalUtilities::CopyBufferArray(work, outOutput, channels, frames, inAdd);
    *outProduced = frames;
    return kStatusNoErr;
}

// ---- Project data ----------------------------------------------------------------------------

OSStatus CAudioExtSendsMgr::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return Short(kStatusNilPointer);
    // Writing changes nothing and the slot list changes only on this thread,
    // so the chain keeps sounding while it is saved.
    try {
        // The order is the processor's part, ID code, version, dry flag and slot count, then for
        // each slot a length and its record. ReadChain takes the fields in exactly this order, so
        // a change here needs the same change there and a new version.
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioIOProcessor::WriteProjectData(inStream, nullptr));
        const SlotList& slots = mSlots.Get();
        *inStream << static_cast<int>(kChainIDCode) << kChainProjectVersion << static_cast<int>(mDryChannel ? 1 : 0)
                  << static_cast<unsigned int>(slots.size());
        for (CAudioEffectControl* slot : slots) {
            // The length is not known yet, so a zero holds its place. It is filled in after the
            // record and the name trailer are written, so it covers both and a reader can step
            // over the whole slot.
            const std::int64_t lengthAt = inStream->GetMarker();
            *inStream << static_cast<unsigned int>(0);
            LException::ThrowIfError(slot->WriteProjectData(inStream, nullptr));
            WriteSlotName(inStream, *slot);
            LException::ThrowIfError(inStream->UpdateChunkLength(lengthAt, 1));
        }
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        // What was written up to the error stays in the stream. The callers here deal with that:
        // DoSavePreset abandons its temporary and DoCopyPreset starts the clipboard file afresh.
        DoErrorDebug("Error into CAudioExtSendsMgr::WriteProjectData", e.GetErrorCode());
        return Short(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

// Silences just the alert about absent plug-ins; the one about a slot count that does not fit is
// still shown.
CAudioExtSendsMgr::StQuietRead::StQuietRead() { ++gQuietReads; }

CAudioExtSendsMgr::StQuietRead::~StQuietRead() { --gQuietReads; }

// The text is a phrase that can stand inside the sentence, such as "in the preset" with a name.
// Objects of this type must end in reverse order of their making, as local variables do, because
// the destructor removes the last entry.
CAudioExtSendsMgr::StReadOrigin::StReadOrigin(std::string inWhere) { gReadOrigins.push_back(std::move(inWhere)); }

CAudioExtSendsMgr::StReadOrigin::~StReadOrigin() { gReadOrigins.pop_back(); }

// Adds a promise about the stream to ReadChain: after a failure the marker is back where it was,
// wherever the reading stopped.
OSStatus CAudioExtSendsMgr::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return Short(kStatusNilPointer);
    const std::int64_t start = inStream->GetMarker();
    const OSStatus status = ReadChain(inStream, outLength);
    if (status != kStatusNoErr) {
        inStream->SetMarker(start, CXStream::kFromStart);
        DoErrorDebug("Error into CAudioExtSendsMgr::ReadProjectData", status);
    }
    return status;
}

// Every return with an error comes before the swap, so a failed read changes neither the slots nor
// the settings of the chain. Plug-ins that are not installed do not count as failure: their slots
// are left empty and the answer is kStatusNoErr.
OSStatus CAudioExtSendsMgr::ReadChain(CXStream* inStream, std::uint32_t* outLength)
{
    const std::int64_t start = inStream->GetMarker();
    std::vector<std::unique_ptr<CAudioEffectControl>> read;
    std::vector<MissingPlugIn> missing;
    OSStatus missingStatus = kStatusNoErr;
    int dry = 1;
    std::uint32_t stored = 0;
    const std::uint32_t current = GetNumOfAudioEffectControls();
    bool rebuild = false;
    try {
        // The processor's part, checked on an object apart.
        {
            // The base class reads straight into its object, so a throwaway chain takes the first
            // pass. This proves the data readable and moves the marker past it. The call names the
            // base class because the virtual one would lead back into this method.
            std::unique_ptr<CAudioExtSendsMgr> scratch(new CAudioExtSendsMgr());
            LException::ThrowIfError(scratch->CAudioIOProcessor::ReadProjectData(inStream, nullptr));
        }
        int idCode = 0;
        float version = 0.0f;
        *inStream >> idCode;
        if (static_cast<OSType>(idCode) != kChainIDCode)
            return kStatusWrongKind;
        *inStream >> version;
        if (version != kChainProjectVersion)
            return kStatusWrongVersion;
        unsigned int count = 0;
        *inStream >> dry >> count;
        stored = count;
        const std::int64_t left = inStream->GetLength() - inStream->GetMarker();
        // Checked before any slot is made, so a damaged count cannot start a huge allocation:
        // 1,000,000 slots would need at least 4,000,000 bytes. The product is formed in 64 bits,
        // where it cannot overflow.
        if (static_cast<std::int64_t>(stored) * kSlotRecordMinimum > left)
            return kStatusEndOfFile;
        // The chain takes over the stored count if it equals its own or if slots may be added and
        // removed. Otherwise its size is fixed: with 4 slots, a record of 6 fills 4 and raises the
        // alert, and a record of 2 fills 2 and leaves the others to be emptied.
        rebuild = stored == current || mMayAddRemove != 0;
        const std::uint32_t toRead = rebuild ? stored : std::min(stored, current);
        if (!rebuild && stored > current)
            DoErrorByID(kAppErrors, kSlotCountAlert, kStatusBadArgument);
        // Runs over all stored slots and not just those wanted, so that the marker ends behind the
        // whole chain and the caller can read on from there.
        for (std::uint32_t i = 0; i < stored; ++i) {
            const std::int64_t at = inStream->GetMarker();
            unsigned int length = 0;
            *inStream >> length;
            if (static_cast<std::int64_t>(length) > inStream->GetLength() - inStream->GetMarker())
                return kStatusEndOfFile;
            if (i < toRead) {
                std::unique_ptr<CAudioEffectControl> slot = MakeSlot();
                const OSStatus status = slot->ReadRecordInPlace(inStream);
                // Only these two results are tolerated; any other error of a slot ends the whole
                // read.
                if (status == CAudioEffectControl::kStatusVSTNotInstalled ||
                    status == CAudioEffectControl::kStatusUnitNotInstalled) {
                    // The plug-in is gone from this machine: an empty slot in its place.
                    slot = MakeSlot();
                    missing.push_back({i + 1, ReadSlotName(inStream, at + 4, at + 4 + length)});
                    missingStatus = status;
                } else {
                    LException::ThrowIfError(status);
                }
                read.push_back(std::move(slot));
            }
            // The next record is found from the stored length, not from where the slot stopped
            // reading. This skips the name trailer, a pad byte and whatever an unfinished slot
            // left: with at = 100 and length = 60 the marker goes to 164.
            LException::ThrowIfError(inStream->SetMarker(at + 4 + length, CXStream::kFromStart));
        }
    } catch (const LException& e) {
        return Short(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    const std::int64_t end = inStream->GetMarker();

    // Everything was read: swap it in.
    {
        StLockableLocker locker(*this);
        // The same bytes are read a second time, now into this chain. The result needs no test
        // because the first pass succeeded on them, and the marker then returns to the end of the
        // chain.
        inStream->SetMarker(start, CXStream::kFromStart);
        CAudioIOProcessor::ReadProjectData(inStream, nullptr);
        inStream->SetMarker(end, CXStream::kFromStart);
        mDryChannel = static_cast<std::uint8_t>(dry & 0xFF);
        const SlotList& old = mSlots.Get();
        auto next = std::make_unique<SlotList>();
        std::vector<CAudioEffectControl*> freed;
        // Both lists must be complete before PublishSlots, because old refers to the list that
        // call retires.
        std::vector<CAudioEffectControl*> kept;
        for (auto& slot : read)
            next->push_back(slot.get());
        for (std::size_t i = 0; i < old.size(); ++i) {
            // In a fixed chain of 4 with 2 records read, the new list is the two read slots
            // followed by old slots 3 and 4, while old slots 1 and 2 are freed. When rebuilding,
            // all old slots are freed.
            if (!rebuild && i >= read.size()) {
                next->push_back(old[i]);
                kept.push_back(old[i]);
            } else {
                freed.push_back(old[i]);
            }
        }
        PublishSlots(std::move(next), std::move(freed));
        // A fixed chain keeps the slots the data does not fill, emptied: what
        // was read replaces every effect of the chain.
        for (CAudioEffectControl* slot : kept) {
            slot->DoCommand(kSlotCmdDisposeEffect, nullptr);
            slot->DoCommand(kAGCmdResetToDefaults, nullptr);
        }
        for (auto& slot : read)
            CTimePoller::AddReceiverToTimePoller(slot.release());
    }
    // A fixed chain keeps its number of slots, so its views need no message about the count.
    if (rebuild) {
        std::uint32_t count = stored;
        BroadcastMessageToGUI(kChainMsgSlotCount, &count, 0, 0);
    }
    // The views follow every slot, the emptied ones too.
    const std::uint32_t slotCount = GetNumOfAudioEffectControls();
    for (std::uint32_t i = 1; i <= slotCount; ++i) {
        CAudioEffectControl* slot = GetEffectControl(i);
        ComponentGainsMsg gains;
        gains.component = static_cast<std::int32_t>(i);
        if (GetMixerComponentSndChGain(gains.component, &gains.gain0, 0) == kStatusNoErr) {
            // The left message holds a single gain, whereas the right one below sends the full
            // structure with gain1 filled in, matching what DoCommandSelf expects for the two
            // commands.
            ComponentGainMsg left{gains.component, gains.gain0};
            BroadcastMessageToGUI(kChainCmdSetSndChGainLeft, &left, 0, 0);
        }
        if (GetMixerComponentSndChGain(gains.component, &gains.gain1, 1) == kStatusNoErr)
            BroadcastMessageToGUI(kChainCmdSetSndChGainRight, &gains, 0, 0);
        ComponentFlagMsg flag{gains.component, static_cast<std::int16_t>(slot->GetVMeterMonitorFlag())};
        BroadcastMessageToGUI(kChainCmdSetVMeterMon, &flag, 0, 0);
    }
    BroadcastMessageToGUI(kChainMsgChanged, nullptr, 0, 0);
    // Comes last, when the chain and its views are already up to date, so the alert describes a
    // finished read. With several absent plug-ins, missingStatus is that of the last one.
    if (!missing.empty() && gQuietReads == 0) {
        const bool one = missing.size() == 1;
        const std::string message = MissingPlugInMessage(missing);
        CXAlert::DoError(message.c_str(),
                         one ? "The slot is left empty; the other effects are loaded."
                             : "The slots are left empty; the other effects are loaded.",
                         missingStatus);
    }
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(end - start);
    return kStatusNoErr;
}

// ---- Presets and the clipboard ---------------------------------------------------------------

OSStatus CAudioExtSendsMgr::DoSavePreset(const std::string& inPath)
{
    if (inPath.empty())
        return Short(kStatusNilPointer);
    // Written into a temporary beside the preset and renamed over it only
    // when complete, so a failed save leaves an existing preset as it was.
    AtomicReplace save(inPath);
    FileInfo info;
    info.fileType = TypeCode("Efx ");
    info.fileCreator = TypeCode("Velm");
    OSStatus status = save.Begin(&info);
    if (status != kStatusNoErr)
        return status;
    {
        // The file is closed and released within this block, before the temporary is renamed over
        // the preset.
        FSRef ref;
        ref.path = save.GetTempPath();
        CFile* file = new CFile(ref);
        status = file->OpenDataFork(3);
        if (status == kStatusNoErr) {
            status = WriteProjectData(file, nullptr);
            file->CloseDataFork();
        }
        file->Release(nullptr);
    }
    // The rename happens only after a complete write. Its own result replaces status, so a failed
    // rename raises the alert below as well.
    if (status == kStatusNoErr)
        status = save.Commit();
    else
        save.Abandon();
    if (status != kStatusNoErr)
        DoErrorByID(kAppErrors, kPresetSaveAlert, status);
    return status;
}

OSStatus CAudioExtSendsMgr::DoLoadPreset(const std::string& inPath)
{
    OSStatus status = kStatusNoErr;
    // Each way to fail only sets status, so all of them end at the one alert below.
    if (inPath.empty()) {
        status = Short(kStatusNilPointer);
    } else if (!FileSystem::Exists(inPath) || FileSystem::IsFolder(inPath)) {
        status = Short(kStatusAssertion);
    } else {
        FSRef ref;
        ref.path = inPath;
        CFile* file = new CFile(ref);
        status = file->OpenDataFork(1);
        if (status == kStatusNoErr) {
            file->SetMarker(0, CXStream::kFromStart);
            // Lives just as long as the read, so an alert about absent plug-ins can name this
            // preset and later reads do not mention it.
            const StReadOrigin origin("in the preset \u201C" + FileSystem::GetName(inPath) + "\u201D");
            status = ReadProjectData(file, nullptr);
            file->CloseDataFork();
        }
        file->Release(nullptr);
    }
    if (status != kStatusNoErr)
        DoErrorByID(kAppErrors, kPresetLoadAlert, status);
    return status;
}

OSStatus CAudioExtSendsMgr::DoCopyPreset()
{
    CAESendsMgrClipboard* clipboard = CAESendsMgrClipboard::GetAESendsMgrClip();
    if (clipboard == nullptr) {
        DoErrorDebug("CAudioExtSendsMgr::DoCopyPreset: no clipboard", 0);
        return kStatusNoErr;
    }
    // The previous clipboard content is given up here, before it is known whether the copy will
    // succeed.
    OSStatus status = clipboard->CreateNewClipboardFile();
    CFile* file = status == kStatusNoErr ? clipboard->GetClipboardFile() : nullptr;
    if (status == kStatusNoErr && file == nullptr)
        status = Short(kStatusNilPointer);
    if (status == kStatusNoErr) {
        file->SetMarker(0, CXStream::kFromStart);
        status = WriteProjectData(file, nullptr);
        // Ends the file right behind the chain, so nothing can follow the data just written.
        if (status == kStatusNoErr)
            file->SetLength(file->GetMarker());
    }
    if (status != kStatusNoErr) {
        clipboard->CreateNewClipboardFile(); // no half-written copy stays
        DoErrorByID(kAppErrors, kCopyAlert, status);
    }
    return status;
}

OSStatus CAudioExtSendsMgr::DoPastePreset()
{
    CAESendsMgrClipboard* clipboard = CAESendsMgrClipboard::GetAESendsMgrClip();
    if (clipboard == nullptr) {
        DoErrorDebug("CAudioExtSendsMgr::DoPastePreset: no clipboard", 0);
        return kStatusNoErr;
    }
    // An empty clipboard is reported to the user but is no error for the caller, and the chain
    // stays unchanged.
    if (clipboard->IsClipboardEmpty()) {
        DoErrorByID(kAppErrors, kEmptyClipboardAlert, kStatusNoErr);
        return kStatusNoErr;
    }
    CFile* file = clipboard->GetClipboardFile();
    OSStatus status = file == nullptr ? Short(kStatusNilPointer) : kStatusNoErr;
    if (status == kStatusNoErr) {
        // Copying and pasting both leave the marker behind the data; going back to the start lets
        // the same clipboard be pasted repeatedly.
        file->SetMarker(0, CXStream::kFromStart);
        // Replaces the effects of the whole chain and does not append to them. In a chain of fixed
        // size the slot count is handled as for any other read, and a failure leaves the chain as
        // it was.
        status = ReadProjectData(file, nullptr);
    }
    if (status != kStatusNoErr)
        DoErrorByID(kAppErrors, kPasteAlert, status);
    return status;
}
