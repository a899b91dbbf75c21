// The editor document's marker, region, edit-marker, play-position, view and
// loop commands, and the hand-over of the file or its ranges to the PlayList
// and the batch processor (as application commands, never touching those
// documents), the sampler sends and the revert request.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "AppResources.h"
#include "BatchNewItemPrms.h"
#include "CAppSpecificChunk.h"
#include "CAudioCDROMBurner.h"
#include "CAudioCDTrackInfo.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CAudioLoop.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CMIDIInOutPortSysExMngr.h"
#include "CMidiSDSRxTxPrms.h"
#include "CFile.h"
#include "CPhysicalFile.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CXAlert.h"
#include "CXApplication.h"
#include "CXPLMarkerListToTracksDLG.h"
#include "CXMidiSDSTxDLG.h"
#include "MarkerListToTracksAnswer.h"
#include "CXAudioFileEditorWnd.h"
#include "CAudioRecorder.h"
#include "LException.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

// The first of these starts a run. ObeyMarkerCommand adds an offset to it for 2061 to 2064, so the
// run reaches 187, and 186 is sent both by 2063 and by name before a scroll. Changing one value
// alone would break that mapping.
constexpr std::int32_t kSampleCmdZoomIn = 184;
constexpr std::int32_t kSampleCmdZoomToSelection = 188;
constexpr std::int32_t kSampleCmdZoomToPlay = 186;
constexpr std::int32_t kSampleCmdScrollTo = 193;


CXString MarkerName(const CAudioMarker& inMarker)
{
    return CXString(inMarker.GetMarkerName());
}

} // namespace

// Answers whether the command was taken, not whether it did anything: a missing parameter,
// selection or loop still gives true, and false is left for IDs in neither switch. The statuses of
// the methods called here are dropped. ioSelection belongs to the caller but also serves as
// working storage, since 2019, 2066, 1653 and 1654 overwrite it with the range of the region or
// loop.
bool CAudioFileEditorDoc::ObeyMarkerCommand(std::int32_t inCommand, void* ioParam, CAudioSelection& ioSelection)
{
    CAudioSample* sample = mSample;
    // Sampler sends need no sample.
    switch (inCommand) {
    case 3011:
        DoNetworkTxMidiSDS();
        return true;
    case 3013:
        // The codes do not rise with the command IDs: 3014 passes 12 and 3015 passes 11. Keep the
        // pairs as they are when reordering the cases.
        DoNetworkTxMidiRoland(10);
        return true;
    case 3014:
        DoNetworkTxMidiRoland(12);
        return true;
    case 3015:
        DoNetworkTxMidiRoland(11);
        return true;
    case 3021:
        DoNetworkTxAkaiSCSI();
        return true;
    case 3022:
        DoNetworkTxS760SCSI();
        return true;
    case 3023:
        DoNetworkTxSMDISCSI(5);
        return true;
    case 3024:
        DoNetworkTxSMDISCSI(2);
        return true;
    case 3025:
        DoNetworkTxSMDISCSI(4);
        return true;
    case 3026:
        DoNetworkTxSMDISCSI(3);
        return true;
    case kCmdMarkerListToTracks:
        if (ioParam != nullptr) {
            // The name is passed by address out of the caller's record, so that record has to live
            // until the call returns. This overload posts the tracks at once, while 1714 takes the
            // one without arguments, which may ask first.
            const auto* answer = static_cast<const MarkerListToTracksAnswer*>(ioParam);
            DoAddMarkerListToPlayList(answer->addFirst, &answer->name);
        }
        return true;
    case 1718:
        if (ioParam != nullptr)
            DoAddTrkToPlayList(static_cast<CPLNewTrack*>(ioParam));
        return true;
    case 1664:
        if (ioParam != nullptr) {
            auto* request = static_cast<BatchNewItemPrms*>(ioParam);
            // The item field is an output: it receives the new item after the command has run, and
            // keeps its old value when the preparation fails. A null selection in the request
            // stands for the whole file.
            DoAddTrkToBatchProcessor(request->selection, &request->item);
        }
        return true;
    case 1665:
        return true;
    default:
        break;
    }

    // This list is the gate to the second switch, so a case added below must be added here too or
    // it is never reached. It is tested before the sample, so that a command foreign to this
    // method gives false even when the document has no sample.
    const auto isMarkerCommand = [](std::int32_t inID) {
        switch (inID) {
        case 2110: case 2111: case 2112: case 2113: case 2114: case 2115: case 2116: case 21010: case 21011:
        case 21012: case 2117: case 2118: case 2187: case 2151: case 2152: case 2153: case 2154: case 2155:
        case 2156: case 2157: case 2182: case 2183: case 2184: case 2185: case 2186: case 2188: case 2189:
        case 2019: case 2171: case 2172: case 2173: case 2174: case 2175: case 2176: case 2177: case 2061:
        case 2062: case 2063: case 2064: case 2065: case 2066: case 2067: case 2068: case 2070: case 2071:
        case 2073: case 2077: case 2053: case 1381: case 1701: case 1702: case 1703: case 1704: case 1712:
        case 1725: case 1714: case 1651: case 1652: case 1653: case 1654:
            return true;
        default:
            return false;
        }
    };
    if (!isMarkerCommand(inCommand))
        return false;
    // Every command here needs the sample; without it it is taken and does nothing.
    if (sample == nullptr)
        return true;

    // Read once before the switch, so each case works from the state in which the command found
    // the sample. Cases that change the selection or the loop must not expect these copies to
    // follow.
    const std::uint32_t frames = sample->GetNumOfFrames();
    const bool selection = sample->IsThereAudioSelection();
    CAudioLoop loop;
    sample->GetAudioLoop(&loop);
    const bool loopOn = sample->IsAudioLoopOn();
    // The record is a local passed by address as an untyped pointer. Its type must be the one that
    // belongs to the command ID, as the compiler cannot check it, and it is gone once the call has
    // returned.
    const auto addMarker = [sample](std::uint32_t inPosition, const unsigned char* inName = nullptr) {
        MarkerPositionParams record;
        record.position = inPosition;
        record.name = inName;
        sample->DoCommand(kCmdAddGenericMarker, &record);
    };
    // Moves the edit marker by playing a whole drag: select it, start the drag, set the position,
    // end the drag. The selection comes first and its failure stops the move, so no drag is begun
    // that would have to be closed again. The start and the end must name the same marker.
    const auto moveEditMarker = [sample](std::uint32_t inPosition) {
        MarkerStatusParams status;
        status.kind = kMarkerKindEdit;
        status.flag = 1;
        if (sample->DoCommand(kCmdSelectMarker, &status) != kStatusNoErr)
            return;
        CAudioMarker* edit = sample->GetEditMarker();
        sample->DoCommand(kPlayerCmdStartMarkerDrag, edit);
        sample->DoCommand(kCmdSetEditPosition, &inPosition);
        sample->DoCommand(kPlayerCmdEndMarkerDragSnap, edit);
    };
    const auto addRegion = [sample](std::uint32_t inStart, std::uint32_t inEnd) {
        AudioRegionParams record;
        record.start = inStart;
        record.end = inEnd;
        sample->DoCommand(kCmdAddRegion, &record);
    };
    const auto goTo = [sample](std::uint32_t inPosition) { sample->DoCommand(kTransportCmdGoTo, &inPosition); };
    // The argument order shows in DoAddTrkToPlayList: play order, whole-file flag, from, to,
    // pause, CD track, gap. The pause of -1 is the value used there for the default pause, whereas
    // the marker list passes 0 and the region list 0 or a measured gap.
    const auto postTrack = [this, sample](std::uint8_t inWhole, std::uint64_t inFrom, std::uint64_t inTo) {
        CPLNewTrackPrms request(sample, -1, inWhole, inFrom, inTo, -1, 1, 0);
        CXApplication::ProcessCommandByApp(kAppCmdAddPlayListTrack, &request);
        (void)this;
    };
    // An empty or reversed range has to be stopped here. PrepareAddTrkToBatchProcessor leaves the
    // selection null when start is not below end, so a region from 500 to 500 would otherwise
    // produce the same record as 1651, the whole file.
    const auto toBatch = [this, &ioSelection](std::uint32_t inStart, std::uint32_t inEnd, const char* inZeroText) {
        if (inEnd <= inStart) {
            DoErrorByID("AudioEditor", inZeroText, kStatusBadArgument);
            return;
        }
        ioSelection.SetAudioSelection(inStart, inEnd, kChannelBoth);
        DoAddTrkToBatchProcessor(&ioSelection, nullptr);
    };

    switch (inCommand) {
    // ---- Markers ----
    case 2110:
        addMarker(sample->GetEditPosition());
        break;
    case 2111:
    case 2112:
    case 2115:
        // The two tests exclude rather than include: 2111 fails the second and marks the start,
        // 2112 fails the first and marks the end, and 2115 passes both and adds two markers.
        if (selection) {
            if (inCommand != 2112)
                addMarker(sample->GetAudioSelectionStart());
            if (inCommand != 2111)
                addMarker(sample->GetAudioSelectionEnd());
        }
        break;
    case 2113:
    case 2114:
    case 2116:
        // The same scheme as for the selection: 2113 marks the loop start, 2114 the loop end, 2116
        // both.
        if (loopOn) {
            if (inCommand != 2114)
                addMarker(loop.GetLoopStart());
            if (inCommand != 2113)
                addMarker(loop.GetLoopEnd());
        }
        break;
    case 21011:
        if (ioParam != nullptr)
            addMarker(*static_cast<const std::uint32_t*>(ioParam));
        break;
    case 21012:
        if (ioParam != nullptr)
            AddPeakMarker(*static_cast<const std::uint32_t*>(ioParam));
        break;
    case 21010: {
        MarkerPositionParams record;
        record.channelCode = 0;
        sample->DoCommand(kCmdAddPositionMarker, &record);
        break;
    }
    case 2117:
        if (sample->GetNumOfGenericMarkers() > 0)
            sample->DoCommand(kCmdRemoveAllGenericMarkers, nullptr);
        break;
    case 2118:
        sample->DoCommand(kCmdRemoveSelectedMarkers, nullptr);
        break;
    case 2187:
        if (sample->GetNumOfGenericMarkers() > 0) {
            std::uint32_t removeFirst = 0;
            sample->DoCommand(kPlayerCmdRegionsFromMarkers, &removeFirst);
        }
        break;

    // ---- The edit marker ----
    case 2151:
        moveEditMarker(sample->GetCurrentRelativePosition());
        break;
    case 2152:
    case 2153:
        if (selection)
            moveEditMarker(inCommand == 2152 ? sample->GetAudioSelectionStart() : sample->GetAudioSelectionEnd());
        break;
    case 2154:
    case 2155:
        if (loopOn)
            moveEditMarker(inCommand == 2154 ? loop.GetLoopStart() : loop.GetLoopEnd());
        break;
    case 2156:
    case 2157: {
        // The search starts from the edit marker's own position. With no marker in the wanted
        // direction the edit marker goes to frame 0, for next as well as for previous.
        const std::uint32_t edit = sample->GetEditPosition();
        const CAudioMarker* marker = inCommand == 2156 ? sample->GetNextMarker(edit) : sample->GetPreviousMarker(edit);
        moveEditMarker(marker != nullptr ? marker->GetPosition() : 0);
        break;
    }

    // ---- Regions ----
    case 2183:
        addRegion(0, frames);
        break;
    case 2184:
        if (selection)
            addRegion(sample->GetAudioSelectionStart(), sample->GetAudioSelectionEnd());
        break;
    case 2185:
        if (loopOn)
            addRegion(loop.GetLoopStart(), loop.GetLoopEnd());
        break;
    case 2182:
        sample->DoCommand(kCmdRemoveSelectedRegion, nullptr);
        break;
    case 2188:
        if (sample->GetNumOfRegions() > 0)
            sample->DoCommand(kCmdRemoveAllRegions, nullptr);
        break;
    case 2186:
        if (sample->IsAudioRegionSelected()) {
            std::int16_t id = sample->GetSelectedAudioRegionID();
            sample->DoCommand(kCmdDeselectRegion, &id);
        }
        break;
    case 2189:
        if (ioParam != nullptr) {
            // The caller's parameter is a 32-bit number but the command takes the address of a
            // 16-bit ID, as the deselect above does. The narrowed copy is needed because passing
            // ioParam through would make the receiver's result depend on the byte order.
            auto id = static_cast<std::int16_t>(*static_cast<const std::int32_t*>(ioParam));
            sample->DoCommand(kCmdSelectRegion, &id);
        }
        break;
    case 2019:
        if (const CAudioRegion* region = sample->GetSelectedAudioRegion(); region != nullptr) {
            ioSelection.SetAudioSelection(region->GetRegionStart(), region->GetRegionEnd(), kChannelBoth);
            SendSelection(&ioSelection, 1);
        }
        break;

    // ---- Play position ----
    case 2171:
        goTo(sample->GetEditPosition());
        break;
    case 2172:
        goTo(sample->GetAudioSelectionStart());
        break;
    case 2173:
        goTo(sample->GetAudioSelectionEnd());
        break;
    case 2174:
        goTo(loop.GetLoopStart());
        break;
    case 2175:
        goTo(loop.GetLoopEnd());
        break;
    case 2176:
        sample->DoCommand(kTransportCmdGoToNextMarker, nullptr);
        break;
    case 2177:
        sample->DoCommand(kTransportCmdGoToPrevMarker, nullptr);
        break;

    // ---- Views ----
    case 2061:
    case 2062:
    case 2063:
    case 2064:
        // The offset keeps the two runs in step: 2061 sends 184, 2062 sends 185, 2063 sends 186
        // and 2064 sends 187. The four IDs must therefore stay consecutive.
        sample->DoCommand(kSampleCmdZoomIn + (inCommand - 2061), nullptr);
        break;
    case 2065:
        if (selection)
            sample->DoCommand(kSampleCmdZoomToSelection, &ioSelection);
        break;
    case 2066:
        if (loopOn) {
            // The loop borrows the zoom to a selection: its range travels in ioSelection as the
            // command's parameter, and no selection command is sent to the sample.
            ioSelection.SetAudioSelection(loop.GetLoopStart(), loop.GetLoopEnd(), kChannelBoth);
            sample->DoCommand(kSampleCmdZoomToSelection, &ioSelection);
        }
        break;
    case 2070:
    case 2071:
        // 2070 sends 189 and 2071 sends 190, which lie between the zoom to the selection at 188
        // and the 191 and 192 sent below.
        sample->DoCommand(189 + (inCommand - 2070), nullptr);
        break;
    case 2073:
        sample->DoCommand(191, nullptr);
        break;
    case 2077:
        sample->DoCommand(192, nullptr);
        break;
    case 2067:
    case 2068: {
        // The position is fetched before the zoom, and the scroll comes last so that it places the
        // view the zoom has left. Both commands share the zoom and differ only in the position
        // they scroll to.
        std::uint32_t position = inCommand == 2067 ? sample->GetCurrentRelativePosition() : sample->GetEditPosition();
        sample->DoCommand(kSampleCmdZoomToPlay, nullptr);
        sample->DoCommand(kSampleCmdScrollTo, &position);
        break;
    }

    // ---- Loop ----
    case 2053: {
        // The mode travels in the first two bytes of a 32-bit record.
        const std::int16_t mode = loopOn ? 3 : 0;
        // Zeroing the record first leaves its other two bytes defined. Copying the mode by bytes
        // puts it at the record's address on either byte order, which a plain assignment would not
        // do on a big-endian machine. loopOn still holds the state before the command: a loop
        // found on sends 3 and hides the loop window, one found off sends 0 and leaves the window
        // alone.
        std::uint32_t record = 0;
        std::memcpy(&record, &mode, sizeof mode);
        sample->DoCommand(kPlayerCmdSetLoopMode, &record);
        // Without a loop the loop window has nothing to show.
        if (loopOn)
            ShowHideLoopWnd(false);
        break;
    }
    case 1381: {
        std::uint32_t toggle = kLoopLockToggle;
        sample->DoCommand(kCmdLockLoopMarkers, &toggle);
        break;
    }

    // ---- PlayList ----
    case 1701:
        postTrack(1, 0, frames);
        break;
    case 1702:
        if (selection)
            postTrack(0, sample->GetAudioSelectionStart(), sample->GetAudioSelectionEnd());
        break;
    case 1703:
        if (const CAudioRegion* region = sample->GetSelectedAudioRegion(); region != nullptr)
            postTrack(0, region->GetRegionStart(), region->GetRegionEnd());
        break;
    case 1704:
        if (loopOn)
            postTrack(0, loop.GetLoopStart(), loop.GetLoopEnd());
        break;
    case 1712:
        DoAddRegionListToPlayList(0, 0);
        break;
    case 1725:
        // The flags ask for pauses taken from the gaps between the regions and for the disc data
        // stored with the file; 1712 posts the same regions with neither.
        DoAddRegionListToPlayList(1, 1);
        break;
    case 1714:
        DoAddMarkerListToPlayList();
        break;

    // ---- Batch processor ----
    case 1651:
        // A null selection is how the batch record says the whole file.
        DoAddTrkToBatchProcessor(nullptr, nullptr);
        break;
    case 1652:
        if (selection)
            DoAddTrkToBatchProcessor(&ioSelection, nullptr);
        break;
    case 1653:
        if (const CAudioRegion* region = sample->GetSelectedAudioRegion(); region != nullptr)
            toBatch(region->GetRegionStart(), region->GetRegionEnd(),
                    "Error: this region has zero length. Please re-assing the region start and end again and then "
                    "retry.");
        break;
    case 1654:
        if (loopOn)
            toBatch(loop.GetLoopStart(), loop.GetLoopEnd(),
                    "Error: the loop has zero length. Please re-assign the loop start and end and then retry.");
        break;
    default:
        break;
    }
    return true;
}

// ---- PlayList ----------------------------------------------------------------------------------------------------

OSStatus CAudioFileEditorDoc::DoAddTrkToPlayList(CPLNewTrack* ioRequest)
{
    // The nil checks throw, and the handler below turns the exception's code into the returned
    // status, so callers need not catch an LException themselves.
    try {
        LException::ThrowIfNil(mSample);
        LException::ThrowIfNil(ioRequest);
        const std::uint64_t frames = mSample->GetNumOfFrames();
        std::uint64_t from = 0;
        std::uint64_t to = frames;
        // Both bounds are cut to the file first and the start is then cut to the end, so a
        // reversed range becomes empty instead of wrapping. In a file of 1000 frames, 900 to 5000
        // becomes 900 to 1000, and 800 to 300 becomes 300 to 300. For a whole-file request the
        // bounds it carries are ignored.
        if (!ioRequest->IsWholeFile()) {
            from = std::min(ioRequest->GetTrackFrom(), frames);
            to = std::min(ioRequest->GetTrackTo(), frames);
            from = std::min(from, to);
        }
        const std::int64_t pause = ioRequest->GetMustUseDefaultPauseValue()
                                       ? -1
                                       : static_cast<std::int64_t>(ioRequest->GetPauseValue());
        // A second request is built instead of passing the caller's on, so that the command
        // carries this document's sample and the clipped bounds. The optional data, PQ codes and
        // CD text, is carried over below only where the caller's request has it.
        CPLNewTrackPrms request(mSample, ioRequest->GetPlayOrder(), ioRequest->IsWholeFile() ? 1 : 0, from, to, pause,
                                ioRequest->WantsCDTrack() ? 1 : 0, ioRequest->GetPrevRegionGap());
        std::string isrc;
        std::uint8_t preEmphasis = 0;
        std::uint8_t copy = 0;
        if (ioRequest->GetTrackPQCodes(&isrc, &preEmphasis, &copy) == kStatusNoErr)
            request.SetTrackPQCodes(isrc, preEmphasis, copy);
        if (const CDTextRecord* text = ioRequest->GetCDTextRecord(); text != nullptr)
            request.SetCDTextRecord(text);
        CXApplication::ProcessCommandByApp(kAppCmdAddPlayListTrack, &request);
        // The reference is an output of the command and is read as soon as the call returns, so
        // this relies on the command being carried out within the call and not queued.
        ioRequest->SetTrackRef(request.GetTrackRef());
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

OSStatus CAudioFileEditorDoc::DoAddMarkerListToPlayList()
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    // Without markers nothing is posted here, unlike in the overload with arguments, which then
    // posts the whole file as one track.
    if (mSample->GetNumOfGenericMarkers() == 0)
        return kStatusNoErr;
    // Marker indices start at 1. A first marker on frame 0 leaves no audio before it, so there is
    // nothing to ask and the tracks are posted directly; otherwise the dialog decides.
    const CAudioMarker* first = mSample->GetGenericMarkerAtIndex(1);
    if (first != nullptr && first->GetPosition() == 0)
        return DoAddMarkerListToPlayList(0, nullptr);
    return CXPLMarkerListToTracksDLG::ExecuteDialog(GetEditorWindow(), this);
}

// Cuts the file at its markers: each track runs from one marker to the next and the last one to
// the end of the file. With 1000 frames, A at 200 and B at 600, the tracks are 200 to 600 named A
// and 600 to 1000 named B, preceded by 0 to 200 if inAddFirst is set. The markers are expected in
// rising order of position.
OSStatus CAudioFileEditorDoc::DoAddMarkerListToPlayList(std::uint8_t inAddFirst, const CXString* inFirstName)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    const std::uint64_t frames = mSample->GetNumOfFrames();
    // The pause is 0 here, not the default, because the tracks are adjoining pieces of one
    // recording and a pause would break the sound between them.
    const auto post = [this](std::uint8_t inWhole, std::uint64_t inFrom, std::uint64_t inTo, const CXString* inName) {
        CPLNewTrackPrms request(mSample, -1, inWhole, inFrom, inTo, 0, 1, 0);
        if (inName != nullptr)
            request.SetTrackName(*inName);
        CXApplication::ProcessCommandByApp(kAppCmdAddPlayListTrack, &request);
    };
    const auto markers = static_cast<std::int32_t>(mSample->GetNumOfGenericMarkers());
    if (markers == 0) {
        post(1, 0, frames, nullptr);
        return kStatusNoErr;
    }
    std::uint64_t previous = 0;
    CXString previousName;
    for (std::int32_t i = 1; i <= markers; ++i) {
        const CAudioMarker* marker = mSample->GetGenericMarkerAtIndex(i);
        if (marker == nullptr)
            continue;
        const std::uint64_t position = marker->GetPosition();
        if (i == 1) {
            if (position != 0 && inAddFirst != 0) {
                // A null or an empty name from the caller both fall back to the fixed title, so
                // the opening track is never posted without a name.
                const CXString name = inFirstName != nullptr && inFirstName->GetByteLength() > 0 ? *inFirstName
                                                                                       : CXString("The Beginning");
                post(0, 0, position, &name);
            }
        } else if (position > previous) {
            post(0, previous, position, &previousName);
        }
        // These move on only after the post, because a track takes the name of the marker at its
        // start, not the one that ends it. With two markers on the same frame no empty track is
        // posted between them, and the later one names the track that follows.
        previous = position;
        previousName = MarkerName(*marker);
    }
    // A last marker on the final frame has nothing after it and gives no track.
    if (previous < frames)
        post(0, previous, frames, &previousName);
    return kStatusNoErr;
}

OSStatus CAudioFileEditorDoc::DoAddRegionListToPlayList(std::uint8_t inWithPauses, std::uint8_t inWithDiscData)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    const std::uint64_t frames = mSample->GetNumOfFrames();
    const auto regions = static_cast<std::int32_t>(mSample->GetNumOfRegions());
    // Without regions the whole file becomes one track with no pause, whatever the two flags say.
    if (regions == 0) {
        CPLNewTrackPrms request(mSample, -1, 1, 0, frames, 0, 1, 0);
        CXApplication::ProcessCommandByApp(kAppCmdAddPlayListTrack, &request);
        return kStatusNoErr;
    }
    // The chunk is owned here and freed on return. The track and disc records fetched from it
    // below are borrowed pointers, valid only while it lives.
    std::unique_ptr<CAppSpecificChunk> chunk(mSample->LoadAppChunk());
    std::uint64_t previousEnd = 0;
    for (std::int32_t i = 1; i <= regions; ++i) {
        const CAudioRegion* region = mSample->GetAudioRegionAtIndex(i);
        if (region == nullptr)
            continue;
        const std::uint64_t start = region->GetRegionStart();
        const std::uint64_t end = region->GetRegionEnd();
        // The pause is the gap since the previous region. Regions 300 to 1000 and 1500 to 3000
        // give pauses of 300 and 500, the first because previousEnd starts at 0. The comparison
        // also keeps overlapping regions from wrapping the unsigned subtraction: they get 0. It
        // has to be worked out before previousEnd moves on.
        const std::int64_t pause =
            inWithPauses != 0 && start > previousEnd ? static_cast<std::int64_t>(start - previousEnd) : 0;
        previousEnd = end;
        CPLNewTrackPrms request(mSample, -1, 0, start, end, pause, 1, 0);
        // Disc data is matched to regions by index alone, both counted from 1, so region 3 takes
        // the data of track 3 whatever their positions.
        const CAudioCDTrackInfo* track =
            inWithDiscData != 0 && chunk != nullptr ? chunk->GetDiscImageTrackInfo(static_cast<ArrayIndex>(i))
                                                    : nullptr;
        // The region's name names the track unless the disc data gives a title.
        const CXString name = region->GetRegionName();
        if (name.GetByteLength() > 0)
            request.SetTrackName(name);
        if (track != nullptr) {
            // The last argument means copy protected, as the default in the other branch shows,
            // while the track info stores copy permitted; hence the inversion, where permitted
            // gives 0 and not permitted gives 1.
            request.SetTrackPQCodes(track->GetISRC().GetUTF8().substr(0, 255), track->GetPreEmphasis(),
                                    track->GetCopyPermitted() != 0 ? 0 : 1);
            const CDTextRecord* text = track->GetCDTextRecord();
            // The record is used as it stands when it has a title, and also when neither it nor
            // the region has one, so that its other fields still reach the track.
            if (text->title.GetByteLength() > 0 || name.GetByteLength() == 0) {
                request.SetCDTextRecord(text);
            } else {
                // Works on a copy, so the region's name fills the empty title without changing the
                // record held by the chunk.
                CDTextRecord named(*text);
                named.title = name;
                request.SetCDTextRecord(&named);
            }
        } else {
            request.SetTrackPQCodes(std::string(), CPlayList::GetPLCDTrackPEDefaultValue(),
                                    CPlayList::GetPLCDTrackCopyProtectedDefault());
        }
        CXApplication::ProcessCommandByApp(kAppCmdAddPlayListTrack, &request);
    }
    // The disc's own code and text go to the burner through static setters, not with the PlayList
    // commands. An empty code or title is skipped, which leaves the burner's present value in
    // place.
    if (inWithDiscData != 0 && chunk != nullptr) {
        const CAudioCDTrackInfo* disc = chunk->GetDiscImageDiscInfo();
        if (disc != nullptr) {
            const std::string ean = disc->GetISRC().GetUTF8();
            if (!ean.empty())
                CAudioCDROMBurner::SetEAN_UPCCode(ean, true);
            const CDTextRecord* text = disc->GetCDTextRecord();
            if (text != nullptr && text->title.GetByteLength() > 0)
                CAudioCDROMBurner::SetDiscCDTextRecord(text);
        }
    }
    return kStatusNoErr;
}

// ---- Batch processor ---------------------------------------------------------------------------------------------

OSStatus CAudioFileEditorDoc::PrepareAddTrkToBatchProcessor(BatchNewItemPrms* outRecord,
                                                            const CAudioSelection* inSelection)
{
    if (mSample == nullptr || outRecord == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    // Each field gets a value here, so the null selection is a definite answer and not a leftover.
    // The item stays null until the command fills it.
    outRecord->itemID = -1;
    outRecord->player = mSample;
    outRecord->item = nullptr;
    outRecord->selection = nullptr;
    // The range is cut to the file and passed on only if something is left: in a file of 1000
    // frames, 800 to 1500 becomes 800 to 1000. The new selection keeps the channel of the given
    // one, and its single reference goes to the caller, who must release it.
    if (inSelection != nullptr) {
        const std::uint32_t frames = mSample->GetNumOfFrames();
        const std::uint32_t start = std::min(inSelection->GetStart(), frames);
        const std::uint32_t end = std::min(inSelection->GetEnd(), frames);
        if (start < end)
            outRecord->selection = new CAudioSelection(inSelection->GetChannel(), start, end);
    }
    return kStatusNoErr;
}

OSStatus CAudioFileEditorDoc::DoAddTrkToBatchProcessor(const CAudioSelection* inSelection, void** outItem)
{
    BatchNewItemPrms record;
    const OSStatus status = PrepareAddTrkToBatchProcessor(&record, inSelection);
    if (status != kStatusNoErr)
        return status;
    // The order matters: the command fills in the item, which is read next, and the selection is
    // released last. A receiver that keeps the selection beyond the call needs a reference of its
    // own.
    CXApplication::ProcessCommandByApp(kAppCmdAddBatchItem, &record);
    if (outItem != nullptr)
        *outItem = record.item;
    if (record.selection != nullptr)
        record.selection->Release(nullptr);
    return kStatusNoErr;
}

// ---- Samplers and revert -----------------------------------------------------------------------------------------

OSStatus CAudioFileEditorDoc::DoRevert()
{
    // A file deleted or moved away since it was opened leaves nothing to go
    // back to: the document keeps its sound and the user is told the file
    // is gone, by the name it had, instead of the command doing nothing.
    FSRef saved;
    if (mSample != nullptr && GetFileSpecifier(&saved) != kStatusNoErr) {
        std::string path;
        // Each step down to the original file may be missing, so each is tested. If one is, the
        // path stays empty and the message is still posted.
        if (const CAudioFile* audio = mSample->GetAudioFile(); audio != nullptr &&
                                                               audio->GetPhysicalFile() != nullptr &&
                                                               audio->GetPhysicalFile()->GetOrgFile() != nullptr)
            path = audio->GetPhysicalFile()->GetOrgFile()->GetFullPathName().GetUTF8();
        CAudioFileFactory::PostFileErrorMessage(kStatusFileNotFound, path);
        return kStatusFileNotFound;
    }
    // The document manager closes the document and opens its file again.
    CloseDocumentParams request;
    request.document = this;
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    if (manager == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    // This must stay the last step: the document may be gone when the call returns, so no member
    // should be touched after it.
    return manager->DoCommand(kAGMgrCmdRevertDocument, &request);
}

OSStatus CAudioFileEditorDoc::DoNetworkTxMidiSDS()
{
    if (mSample == nullptr)
        return kStatusNoRecordingFile;
    CMidiSDSRxTxPrms prms;
    // Without the port manager the record keeps the ports it was constructed with, and the dialog
    // still opens.
    if (CMIDIInOutPortSysExMngr* ports = CMIDIInOutPortSysExMngr::GetMIDIInOutPortSysExMngr()) {
        prms.mInPort = ports->GetMIDIInPort();
        prms.mOutPort = ports->GetMIDIOutPort();
    }
    // An answer of 0 means the user cancelled, and nothing is sent. Otherwise the same record that
    // the dialog was given goes on to the sample's send command.
    if (CXMidiSDSTxDLG::ExecuteDialog(&prms) == 0)
        return kStatusUserCanceled;
    return mSample->DoCommand(kSampleCmdMidiSDSTx, &prms);
}

// Only the Sample Dump Standard is offered from the editor: the other
// protocols answer that they are not supported and do nothing (the receives
// and the sampler classes serve them elsewhere).
OSStatus CAudioFileEditorDoc::DoNetworkTxMidiRoland(std::uint32_t)
{
    return kStatusUnsupported;
}

OSStatus CAudioFileEditorDoc::DoNetworkTxAkaiSCSI()
{
    return kStatusUnsupported;
}

OSStatus CAudioFileEditorDoc::DoNetworkTxS760SCSI()
{
    return kStatusUnsupported;
}

OSStatus CAudioFileEditorDoc::DoNetworkTxSMDISCSI(std::int16_t)
{
    return kStatusUnsupported;
}
