/*
 * Commands travel one path: a list calls IssueCommand, which logs the code and hands it to
 * DoCommand, and DoCommandSelf turns it into a call of the matching Do... method, whose status
 * goes back the same way. The parameter is an untyped pointer, so the command code alone decides
 * what it is cast to, and a sender must pass exactly that type. Codes that need no parameter are
 * settled first, then a null pointer is turned away, and only after that is the pointer used. The
 * frame count, playback position and command log are plain members that a test sets or reads
 * directly.
 */
#pragma once
// A stand-in for the model of an open audio file in the tests of the marker
// and region lists: it derives from both lists and CManager, answers the
// frame count and the playback position it was given, and runs every command
// the lists issue through CManager::DoCommand, whose DoCommandSelf dispatches
// the marker and region command codes back into the lists. It records the
// commands issued by the lists, in order.

#include <cstdint>
#include <vector>

#include "CManager.h"
#include "CMarkerManager.h"
#include "CRegionManager.h"
#include "StatusCodes.h"

class TestAudioFilePlayer : public CManager, public CMarkerManager, public CRegionManager {
public:
    explicit TestAudioFilePlayer(std::uint32_t inFrames, std::uint32_t inPlayback = 0)
        : mFrames(inFrames), mPlayback(inPlayback)
    {
    }

    // The code is logged before it is dispatched, so a command that fails or is refused still
    // shows up in Issued(). A command passed straight to DoCommand does not go through here and
    // leaves no trace in the log.
    OSStatus IssueCommand(std::int32_t inCommand, void* inParam) override
    {
        mIssued.push_back(inCommand);
        return DoCommand(inCommand, inParam);
    }
    std::uint32_t GetNumOfFrames() override { return mFrames; }
    std::uint32_t GetCurrentRelativePosition() override { return mPlayback; }
    // Copies nothing: it counts the calls and reports success, and a test reads the count through
    // LoopCopies().
    OSStatus LoopMarkers2AudioLoop() override
    {
        ++mLoopCopies;
        return 0;
    }

    OSStatus DoCommandSelf(std::int32_t inCommand, void* inParam) override;

    const std::vector<std::int32_t>& Issued() const { return mIssued; }
    void ClearIssued() { mIssued.clear(); }
    int LoopCopies() const { return mLoopCopies; }
    // Stores the number and does nothing else. No command is run, so markers and regions placed
    // under the old length are not adjusted by this call.
    void SetFrames(std::uint32_t inFrames) { mFrames = inFrames; }

private:
    std::uint32_t mFrames;
    std::uint32_t mPlayback;
    std::vector<std::int32_t> mIssued;
    int mLoopCopies = 0;
};

// Defined outside the class in a header, so it must be inline; otherwise two source files
// including it would each define the function and the link would fail.
inline OSStatus TestAudioFilePlayer::DoCommandSelf(std::int32_t inCommand, void* inParam)
{
    // The three helpers can be set up ahead of the null test because nothing is dereferenced until
    // one of them is called. position() passes the pointer on, while regionID() and flagByte()
    // read the value behind it.
    const auto position = [inParam] { return static_cast<std::uint32_t*>(inParam); };
    const auto regionID = [inParam] { return *static_cast<std::int16_t*>(inParam); };
    // Flags arrive as 32-bit values and only the low byte counts: 0x00000001 gives 1, but
    // 0x00000100 gives 0.
    const auto flagByte = [inParam] { return static_cast<std::uint8_t>(*static_cast<std::uint32_t*>(inParam) & 0xFF); };

    // Commands without a parameter.
    switch (inCommand) {
    case kCmdRemoveSelectedMarkers:
        return DoRemoveSelectedMarkers();
    case kCmdRemoveAllGenericMarkers:
        return DoRemoveAllGenericMrks();
    case kCmdDeselectAllMarkers:
        return DoDeselectAllMarkers();
    // Removal works by region ID, so the selection is looked up first. With no region selected the
    // answer is kStatusNothingToChange and no removal is tried.
    case kCmdRemoveSelectedRegion: {
        const CAudioRegion* selected = GetSelectedAudioRegion();
        return selected != nullptr ? DoRemoveRegion(selected->GetRegionID()) : kStatusNothingToChange;
    }
    case kCmdRemoveAllRegions:
        return DoRemoveAllRegions();
    default:
        break;
    }
    // Each case below casts or reads inParam, so null must stop here. It answers 0 as if done,
    // except for the playback position, which reports a bad argument. A code unknown to both
    // switches also ends here when its parameter is null and does not reach the base class.
    if (inParam == nullptr)
        return inCommand == kCmdUpdatePlaybackPosition ? kStatusBadArgument : 0;

    switch (inCommand) {
    case kCmdUpdatePlaybackPosition:
        return DoUpdatePlaybackPosition(position());
    case kCmdSetLoopStartMarker:
        return DoSetLoopStartMarker(position());
    case kCmdSetLoopEndMarker:
        return DoSetLoopEndMarker(position());
    case kCmdSetEditPosition:
        return DoSetEditPosition(position());
    case kCmdAddPositionMarker:
        return DoAddPositionMarker(static_cast<MarkerPositionParams*>(inParam));
    case kCmdAddGenericMarker:
        return DoAddGenericMarker(static_cast<MarkerPositionParams*>(inParam));
    case kCmdAddAudioMarker:
        return DoAddAudioMarker(static_cast<MarkerReferenceParams*>(inParam));
    case kCmdRemoveGenericMarker:
        // Marker IDs are read as 32-bit values, unlike region IDs, which are read as 16-bit ones.
        return DoRemoveGenericMarker(*static_cast<std::int32_t*>(inParam));
    case kCmdSetGenericMarkerPosition:
        return DoSetGenericMarkerPosition(static_cast<MarkerPositionParams*>(inParam));
    case kCmdSetGenericMarkerName:
        return DoSetGenericMarkerName(static_cast<MarkerNameParams*>(inParam));
    case kCmdSelectMarker:
        return DoSelectMarker(static_cast<MarkerStatusParams*>(inParam));
    case kCmdSwitchMarkerSelection:
        return DoSwitchMarkerSelection(static_cast<MarkerStatusParams*>(inParam));
    case kCmdSwitchMarkerFixed:
        return DoSwitchMarkerFixed(static_cast<MarkerStatusParams*>(inParam));
    case kCmdLockLoopMarkers:
        // Keeps the low 16 bits of a 32-bit value: 0x00010003 is passed on as 3.
        return DoLockLoopMarkers(static_cast<std::uint16_t>(*static_cast<std::uint32_t*>(inParam) & 0xFFFF));
    case kCmdActivateLoopMarkers:
        return DoActivateLoopMarkers(flagByte());
    case kCmdSetMarkerManagerDirty:
        return DoSetMarkerManagerDirty(flagByte());
    case kCmdAddRegion:
        return DoAddRegion(static_cast<AudioRegionParams*>(inParam));
    case kCmdInsertRegion:
        return DoInsertRegion(static_cast<AudioRegionParams*>(inParam));
    case kCmdRemoveRegion:
        return DoRemoveRegion(regionID());
    // Paired codes share one call from here on. The comparison supplies the flag: true for the
    // select or fix code, false for its deselect or release partner.
    case kCmdSelectRegion:
    case kCmdDeselectRegion:
        return DoSelectRegion(regionID(), inCommand == kCmdSelectRegion);
    case kCmdFixRegionLength:
    case kCmdReleaseRegionLength:
        return DoFixRegionLength(regionID(), inCommand == kCmdFixRegionLength);
    case kCmdSelectRegionStart:
    case kCmdDeselectRegionStart:
        return DoSelectRegionPoint(regionID(), kRegionPointStart, inCommand == kCmdSelectRegionStart);
    case kCmdSelectRegionEnd:
    case kCmdDeselectRegionEnd:
        return DoSelectRegionPoint(regionID(), kRegionPointEnd, inCommand == kCmdSelectRegionEnd);
    case kCmdFixRegionStart:
    case kCmdReleaseRegionStart:
        return DoFixRegionPoint(regionID(), kRegionPointStart, inCommand == kCmdFixRegionStart);
    case kCmdFixRegionEnd:
    case kCmdReleaseRegionEnd:
        return DoFixRegionPoint(regionID(), kRegionPointEnd, inCommand == kCmdFixRegionEnd);
    case kCmdSetRegionPlayOrder:
        return DoSetRegionPlayOrder(static_cast<AudioRegionValueParams*>(inParam));
    case kCmdSetRegionName:
        return DoSetRegionName(static_cast<AudioRegionParams*>(inParam));
    case kCmdSetRegionPosition:
        return DoSetRegionPosition(static_cast<AudioRegionParams*>(inParam));
    case kCmdSetRegionStart:
        return DoSetRegionStart(static_cast<AudioRegionParams*>(inParam));
    case kCmdSetRegionEnd:
        return DoSetRegionEnd(static_cast<AudioRegionParams*>(inParam));
    // A code handled by neither switch goes to the base class, so its answer for unknown commands
    // is kept.
    default:
        return CManager::DoCommandSelf(inCommand, inParam);
    }
}
