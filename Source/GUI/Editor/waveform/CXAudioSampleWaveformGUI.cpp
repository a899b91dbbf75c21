/*
 * Draws the waveform of an audio sample and turns mouse work on it into selection and transport
 * commands for that sample. Binding a sample sets the zoom and sizes the overview buffer; each
 * paint then fetches the values of its columns, or reuses the last ones while mFetchedValid holds.
 * Gestures edit a selection object and send it to the sample, while the drawn selection, kept in
 * image columns, changes when UpdateAudioSelection reads it from a message or from the sample.
 * Marker lines come from a cached list that is rebuilt when next read after being marked stale.
 */
#include "CXAudioSampleWaveformGUI.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "CAppError.h"
#include "CAudioFileFactory.h"
#include "CAudioMarker.h"
#include "CMarkerLook.h"
#include "CXAlert.h"
#include "CXApplication.h"
#include "FSRef.h"
#include "CAudioRegion.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include <QDrag>

#include "CDragFileWriter.h"
#include "CXDragMimeData.h"
#include "CSelectionDragTask.h"
#include "CXLevelRulerView.h"
#include "CXRulerCornerView.h"
#include "CXViewCreator.h"
#include "ParamBag.h"
#include "CXTimeRulerView.h"
#include "KeyModifiers.h"
#include "LException.h"
#include "StatusCodes.h"
#include "Ticks.h"
#include "WaveformCommands.h"

namespace {
// Answered both for a second binding and for a manager that is nil or no CAudioSample, so a caller
// can't tell the two apart by status.
constexpr OSStatus kStatusManagerRefused = 2400;
} // namespace

// The timer repeats the last pointer position during a gesture, so that a pointer held still
// outside the view goes on scrolling and extending the selection without any mouse event.
CXAudioSampleWaveformGUI::CXAudioSampleWaveformGUI(QWidget* inParent)
    : CXWaveformGUI(inParent)
{
    // Without tracking Qt sends moves only while a button is held, which is all the gestures need.
    setMouseTracking(false);
    setCursor(Qt::IBeamCursor);
    mAutoScrollTimer.setInterval(kAutoScrollMs);
    QObject::connect(&mAutoScrollTimer, &QTimer::timeout, [this] {
        if (mGesture.active)
            TrackPass(mGesture.last, true);
    });
}

// The view detaches while it still holds its reference, so the sample can't go away during
// SetManager(nullptr). A gesture cut off by the destruction gives back its selection object here,
// since EndGesture doesn't run.
CXAudioSampleWaveformGUI::~CXAudioSampleWaveformGUI()
{
    mAutoScrollTimer.stop();
    if (mGesture.copy != nullptr)
        mGesture.copy->Release(this);
    // Read before the manager is cleared, because the pointer is still needed for the Release
    // after it.
    CAudioSample* sample = GetSample();
    if (sample != nullptr) {
        SetManager(nullptr);
        sample->Release(this);
    }
    delete mOverview;
}

// ---- Creation -------------------------------------------------------------------------------------------

OSStatus CXAudioSampleWaveformGUI::Initialize(const ParamBag& inParams)
{
    if (const OSStatus status = CXWaveformGUI::Initialize(inParams); status != 0)
        return status;
    // An absent parameter leaves the ID as it is. An ID of 0 makes FinishCreate leave out that
    // ruler or the corner.
    mTimeRulerID = inParams.GetLong(TypeCode("C001")).value_or(mTimeRulerID);
    mLevelRulerID = inParams.GetLong(TypeCode("C002")).value_or(mLevelRulerID);
    mCornerID = inParams.GetLong(TypeCode("C003")).value_or(mCornerID);
    return 0;
}

// Replaces the placeholders of the rulers and the corner with real views once the base view
// stands. The first failure ends the creation with its status, and views made before it stay in
// place.
OSStatus CXAudioSampleWaveformGUI::FinishCreate(QWidget* inPlaceholder)
{
    if (const OSStatus status = CXWaveformGUI::FinishCreate(inPlaceholder); status != 0) {
        DoErrorDebug("CXAudioSampleWaveformGUI::FinishCreate() FAILED", status);
        return status;
    }
    setAcceptDrops(true);
    // The tag argument is a null pointer that serves only to carry the view type into the lambda;
    // its value isn't read.
    const auto inPlace = [this](OSType inSignature, std::int32_t inID, auto* inTag, OSStatus& outStatus) {
        using View = std::remove_pointer_t<decltype(inTag)>;
        QWidget* placeholder = FindControlByID(ControlID{inSignature, inID}, false);
        if (placeholder == nullptr) {
            outStatus = kStatusNilPointer;
            return static_cast<View*>(nullptr);
        }
        View* view = CXViewCreator::Create<View>(placeholder, parentWidget(), true, &outStatus);
        // A creation that fails without a status still has to give one, since the callers below
        // return outStatus and 0 would read as success.
        if (view == nullptr && outStatus == 0)
            outStatus = kStatusNilPointer;
        return view;
    };
    OSStatus status = 0;
    if (mLevelRulerID != 0) {
        auto* ruler = inPlace(CXLevelRulerView::kKind, mLevelRulerID, static_cast<CXLevelRulerView*>(nullptr), status);
        // With a nil ruler the status already comes from inPlace; otherwise the assignment in the
        // second test supplies it. The time ruler below works the same way.
        if (ruler == nullptr || (status = SetLevelRuler(ruler)) != 0) {
            DoErrorDebug("CXAudioSampleWaveformGUI::FinishCreate() FAILED", status);
            return status;
        }
    }
    if (mTimeRulerID != 0) {
        auto* ruler = inPlace(CXTimeRulerView::kKind, mTimeRulerID, static_cast<CXTimeRulerView*>(nullptr), status);
        if (ruler == nullptr || (status = SetTimeRuler(ruler)) != 0) {
            DoErrorDebug("CXAudioSampleWaveformGUI::FinishCreate() FAILED", status);
            return status;
        }
    }
    if (mCornerID != 0) {
        auto* corner = inPlace(CXRulerCornerView::kKind, mCornerID, static_cast<CXRulerCornerView*>(nullptr), status);
        if (corner == nullptr) {
            DoErrorDebug("CXAudioSampleWaveformGUI::FinishCreate() FAILED", status);
            return status;
        }
        corner->SetBackgroundColor(GetBackPlaneColor(), true);
        corner->Initialize(this);
    }
    return 0;
}

// ---- Binding ----------------------------------------------------------------------------------------

CAudioSample* CXAudioSampleWaveformGUI::GetSample() const
{
    // Null while nothing is bound and also for a manager of another type, which is why the callers
    // test the result.
    return dynamic_cast<CAudioSample*>(GetManager());
}

// Binds the sample once for the life of the view. The reference is taken only after SetManager
// succeeded, and the destructor gives it back.
OSStatus CXAudioSampleWaveformGUI::Initialize(CAudioSample* inSample)
{
    if (GetManager() != nullptr) {
        DoErrorDebug("Error: cannot re-assign manager in CXAudioSampleWaveformGUI::SetupSetManager()",
                     kStatusManagerRefused);
        return kStatusManagerRefused;
    }
    delete mOverview;
    // Has to exist before SetManager, because SetManagerSelf initialises this buffer through the
    // pointer without testing it.
    mOverview = new COverviewBuffer();
    const OSStatus status = SetManager(inSample);
    if (status != 0) {
        delete mOverview;
        mOverview = nullptr;
        return status;
    }
    inSample->AddRef(this);
    // Comes after the binding, when the zoom is set, because the playback position is turned into
    // an image column here.
    UpdateAllMarkersPosition(false);
    return 0;
}

// Checks a manager before it is bound and changes nothing itself: it must be a CAudioSample, and
// no other may be bound already.
OSStatus CXAudioSampleWaveformGUI::SetupSetManager(CManager* inManager)
{
    if (inManager == nullptr || dynamic_cast<CAudioSample*>(inManager) == nullptr) {
        DoErrorDebug("Error: cannot assign nil manager in CXAudioSampleWaveformGUI::SetupSetManager()",
                     kStatusGeneralFailure);
        return kStatusManagerRefused;
    }
    if (GetManager() != nullptr) {
        DoErrorDebug("Error: cannot re-assign manager in CXAudioSampleWaveformGUI::SetupSetManager()",
                     kStatusManagerRefused);
        return kStatusManagerRefused;
    }
    return 0;
}

// Prepares the view for a newly bound sample. The zoom has to be set before the selection is read,
// since ReadSelectionFromModel turns frames into columns with it.
OSStatus CXAudioSampleWaveformGUI::SetManagerSelf()
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kStatusNilPointer;
    const std::uint16_t channels = sample->GetNumOfChannels();
    if (mLevelRuler != nullptr)
        mLevelRuler->SetNumOfChannels(channels);
    // Values fetched earlier belong to the buffer's former contents, so the next paint must fetch
    // again.
    mFetchedValid = false;
    if (const OSStatus status = mOverview->Initialize(channels, kOverviewValues, 0, 0); status != 0) {
        DoErrorDebug("Error: cannot initializing overwiew buffer in CXAudioSampleWaveformGUI::SetManagerSelf()",
                     kStatusGeneralFailure);
        return status;
    }
    const std::uint32_t frames = sample->GetNumOfFrames();
    SetInitialZoom(frames);
    // An empty file has no columns to place a selection in, so the selection fields are reset
    // instead of being read from the sample.
    if (GetAudioFramesPerPix() == 0 || frames == 0) {
        mSelectionStartX = mSelectionEndX = mSelectionLastX = 0;
        mSelectionChannel = kChannelBoth;
        mHasSelection = false;
        return 0;
    }
    ReadSelectionFromModel();
    return 0;
}

// The items hold bare pointers to the sample's markers and must not outlive the binding. Clearing
// the stale flag as well lets GetMarkerItems answer the empty list without a rebuild.
OSStatus CXAudioSampleWaveformGUI::DetachManagerSelf()
{
    mMarkerItems.clear();
    mMarkerItemsStale = false;
    return 0;
}

// Picks the zoom at which the whole file fits the image width, rounding the division up so that
// the last frames aren't cut off. For 1,000,000 frames in 1000 pixels f is 1000, which the step
// below makes 1024. Without a width the zoom is 1; with a width and no frames it is 0.
void CXAudioSampleWaveformGUI::SetInitialZoom(std::uint32_t inFrames)
{
    const std::int64_t imageWidth = GetImageWidth();
    std::int64_t f = 1;
    if (imageWidth > 0)
        f = (static_cast<std::int64_t>(inFrames) + imageWidth - 1) / imageWidth;
    // Goes to the next higher multiple of 128, even from an exact one: 300 becomes 384, and so
    // does 256. Values up to 128 stay as they are.
    if (f > 128)
        f = (f / 128 + 1) * 128;
    // The limit is the largest multiple of 128 that a signed 32-bit value can hold, so the cast
    // can't overflow and the rounding above is kept.
    StoreFramesPerPixel(static_cast<std::int32_t>(std::min<std::int64_t>(f, 0x7FFFFF80)));
}

// Takes a ruler once; a second call is refused as long as one is set. A nil ruler is accepted
// while none is set and leaves the place free for a later call.
OSStatus CXAudioSampleWaveformGUI::SetTimeRuler(CXTimeRulerView* inRuler)
{
    if (mTimeRuler != nullptr) {
        DoErrorDebug("Error: cannot re-assign timeRuler in CXAudioSampleWaveformGUI::SetTimeRuler()",
                     kStatusBadArgument);
        return kStatusBadArgument;
    }
    mTimeRuler = inRuler;
    if (inRuler == nullptr)
        return 0;
    inRuler->SetBackgroundColor(GetBackPlaneColor(), true);
    inRuler->SetForegroundColor(GetXAxeColor(), true);
    return inRuler->Initialize(this);
}

// Works before or after a sample is bound: the channel count is set here when there is a sample,
// and by SetManagerSelf when the sample comes later. Like the time ruler it can be set only once.
OSStatus CXAudioSampleWaveformGUI::SetLevelRuler(CXLevelRulerView* inRuler)
{
    if (mLevelRuler != nullptr) {
        DoErrorDebug("Error: cannot re-assign levelRuler in CXAudioSampleWaveformGUI::SetLevelRuler()",
                     kStatusBadArgument);
        return kStatusBadArgument;
    }
    mLevelRuler = inRuler;
    if (inRuler == nullptr)
        return 0;
    inRuler->SetBackgroundColor(GetBackPlaneColor(), true);
    inRuler->SetForegroundColor(GetXAxeColor(), true);
    if (CAudioSample* sample = GetSample())
        inRuler->SetNumOfChannels(sample->GetNumOfChannels());
    inRuler->SetVZoomFactor(GetVZoomFactor());
    return inRuler->Initialize(this);
}

// Only matters at one frame per pixel. No values need dropping: line mode asks for the
// neighbouring frames too, so DrawChunk sees another range wherever there are any and fetches it.
void CXAudioSampleWaveformGUI::SetDrawSampleLines(bool inOn)
{
    if (inOn == mDrawSampleLines)
        return;
    mDrawSampleLines = inOn;
    update();
}

// Goes through the frame number: frame 22050 at 44100 Hz gives 500 ms. Positions at or left of the
// image start, a missing sample and a rate of 0 all give 0.
double CXAudioSampleWaveformGUI::ImageToMSec(double inImageX) const
{
    CAudioSample* sample = GetSample();
    if (inImageX <= 0.0 || sample == nullptr)
        return 0.0;
    const double rate = sample->GetSamplingFreq();
    if (rate <= 0.0)
        return 0.0;
    return ImageToSampleFrame(inImageX) * 1000.0 / rate;
}

// ---- Model messages ------------------------------------------------------------------------------

bool CXAudioSampleWaveformGUI::LeavesTheSamples(std::int32_t inMessage)
{
    // Messages listed here keep the fetched overview values; any other one makes the next paint
    // fetch them again. A new message left out of the list therefore costs a fetch but can't leave
    // an outdated waveform on the screen.
    switch (inMessage) {
    case kCmdUpdatePlaybackPosition:
    case kPlayerCmdSetSelection:
    case kViewCmdGestureBegins:
    case kViewCmdGestureEnds:
    case kViewCmdVZoomIn:
    case kViewCmdVZoomOut:
    case kViewCmdVFullZoomOut:
        return true;
    default:
        // ListenFromManager tests the same three ranges to find the marker messages, so a change
        // here belongs there too.
        return (inMessage >= kCmdSetLoopStartMarker && inMessage <= kCmdSetMarkerManagerDirty) ||
               (inMessage >= 2501 && inMessage <= 2507) || (inMessage >= 2520 && inMessage <= 2522);
    }
}

// Handles what the sample tells its views. The parameter is untyped, and each case casts it to the
// type that its message carries; cases that need one ignore a null parameter. Messages not handled
// here, apart from the marker ranges, go on to the base class.
void CXAudioSampleWaveformGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // Done before the switch, so that the cases that return early can't skip it.
    if (!LeavesTheSamples(inMessage))
        mFetchedValid = false;
    CAudioSample* sample = GetSample();
    switch (inMessage) {
    case kAGMsgAfterUndo:
        if (sample == nullptr)
            return;
        // The length goes first, with the selection and marker flags off, because both are read
        // again right after it.
        RefreshWaveformLength(false, false, true);
        ReadSelectionFromModel();
        UpdateAllMarkersPosition(true);
        return;
    case kPlayerMsgRedraw:
        RefreshWaveformData();
        return;
    case kViewMsgRefreshColors:
        RefreshWaveformColors();
        return;
    case kCmdUpdatePlaybackPosition:
        if (inParam != nullptr)
            UpdatePlaybackPosition(*static_cast<const std::uint32_t*>(inParam));
        return;
    case kPlayerCmdSetSelection:
        if (inParam != nullptr)
            UpdateAudioSelection(static_cast<const SelectionCmdParams*>(inParam)->selection);
        return;
    case kPlayerCmdUpdateNumOfFrames:
        RefreshWaveformLength(true, true, true);
        return;
    case kViewCmdVZoomIn:
        DoVZoomIn(2);
        return;
    case kViewCmdVZoomOut:
        DoVZoomOut(2);
        return;
    case kViewCmdVFullZoomOut:
        DoVFullZoomOut();
        return;
    case kCmdRemoveGenericMarker:
        if (inParam != nullptr)
            RemoveGenericMarkerPane(*static_cast<const std::int32_t*>(inParam));
        return;
    default:
        break;
    }
    const bool markerMessage = (inMessage >= kCmdSetLoopStartMarker && inMessage <= kCmdSetMarkerManagerDirty) ||
                               (inMessage >= 2501 && inMessage <= 2507) || (inMessage >= 2520 && inMessage <= 2522);
    if (markerMessage)
        UpdateAllMarkersPosition(true);
    else
        CXWaveformGUI::ListenFromManager(inMessage, inParam);
}

// At this level the length needs no more than a repaint, as the drawing asks the sample for its
// frame count each time. The scrolling subclass overrides it, and the two ignored flags are part
// of that interface.
OSStatus CXAudioSampleWaveformGUI::RefreshWaveformLength(bool, bool, bool inRedraw)
{
    if (inRedraw)
        update();
    return 0;
}

OSStatus CXAudioSampleWaveformGUI::RefreshWaveformData()
{
    // A repaint alone would draw the same columns again from the values already fetched.
    mFetchedValid = false;
    update();
    return 0;
}

// ---- Selection -------------------------------------------------------------------------------------------

void CXAudioSampleWaveformGUI::ReadSelectionFromModel()
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return;
    CAudioSelection* selection = sample->GetAudioSelection();
    if (selection == nullptr)
        return;
    UpdateAudioSelection(selection);
    // GetAudioSelection hands over a reference that is given back here, after the values have been
    // copied into columns.
    selection->Release(nullptr);
}

// Stores the selection as image columns and repaints only when a column or the channel changed, so
// that a drag inside one column costs no paint. A selection whose end lies before its start is
// refused and the shown one stays.
OSStatus CXAudioSampleWaveformGUI::UpdateAudioSelection(const CAudioSelection* inSelection)
{
    if (inSelection == nullptr)
        return kStatusNilPointer;
    const auto start = static_cast<std::int64_t>(SampleFrameToImage(inSelection->GetStart()));
    const auto end = static_cast<std::int64_t>(SampleFrameToImage(inSelection->GetEnd()));
    if (end < start) {
        DoErrorDebug("ERROR into CXAudioSampleWaveformGUI::UpdateAudioSelection()", kStatusAssertion);
        return kStatusAssertion;
    }
    // The end frame is not selected: the last selected column is the one
    // that holds the frame before it.
    const double endX = SampleFrameToImage(inSelection->GetEnd());
    // At 100 frames a pixel, frames 250 to 1000 give start 2 and last 9, since column 10 starts
    // with the unselected frame 1000. An end at 1050 gives ceil(10.5) - 1 = 10, as that column is
    // partly selected. The max keeps an empty selection from ending before its start.
    const std::int64_t last = std::max(start, static_cast<std::int64_t>(std::ceil(endX)) - 1);
    if (start != mSelectionStartX || end != mSelectionEndX || last != mSelectionLastX ||
        inSelection->GetChannel() != mSelectionChannel) {
        mSelectionStartX = start;
        mSelectionEndX = end;
        mSelectionLastX = last;
        mSelectionChannel = inSelection->GetChannel();
        mHasSelection = start < end;
        update();
    }
    return 0;
}

// The outputs are written in either case: 0, 0 and both channels when nothing is selected. The end
// is the column of the end frame; drawing uses mSelectionLastX for the last selected one.
bool CXAudioSampleWaveformGUI::GetImageSelection(double* outStart, double* outEnd, std::int32_t* outChannel) const
{
    *outStart = mHasSelection ? static_cast<double>(mSelectionStartX) : 0.0;
    *outEnd = mHasSelection ? static_cast<double>(mSelectionEndX) : 0.0;
    *outChannel = mHasSelection ? mSelectionChannel : kChannelBoth;
    return mHasSelection;
}

// The local positions change with each scroll, so they are worked out on demand and not stored.
// Without a selection the zeros are passed on unconverted.
bool CXAudioSampleWaveformGUI::GetLocalSelection(double* outStart, double* outEnd, std::int32_t* outChannel) const
{
    const bool has = GetImageSelection(outStart, outEnd, outChannel);
    if (has) {
        *outStart = ImageToFrameX(*outStart);
        *outEnd = ImageToFrameX(*outEnd);
    }
    return has;
}

// The place just past the last frame, not rounded to a column: 1050 frames at 100 a pixel end at
// 10.5.
double CXAudioSampleWaveformGUI::GetEndWaveImagePoint() const
{
    CAudioSample* sample = GetSample();
    return sample != nullptr ? SampleFrameToImage(sample->GetNumOfFrames()) : 0.0;
}

// An empty result tells a view without sample or zoom apart from an empty file, whose end is 0.
std::optional<double> CXAudioSampleWaveformGUI::GetAudioEndImageX() const
{
    if (GetSample() == nullptr || GetAudioFramesPerPix() <= 0)
        return std::nullopt;
    return GetEndWaveImagePoint();
}

// A band at the top picks the left channel, one at the bottom the right, and the middle both. Were
// the band 0.25 of a view 200 high, y below 50 would be left, above 150 right. Mono files give
// left, which the drawing code treats as the whole height.
std::uint16_t CXAudioSampleWaveformGUI::GetChannelSelByYCoord(double inY) const
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr || sample->GetNumOfChannels() < 2)
        return kChannelLeft;
    const double band = height() * static_cast<double>(kChannelBand);
    if (inY > height() - band)
        return kChannelRight;
    if (inY >= band)
        return kChannelBoth;
    return kChannelLeft;
}

// ---- Vertical zoom ----------------------------------------------------------------------------------

OSStatus CXAudioSampleWaveformGUI::KeepLevelRulerInStep(OSStatus inZoomStatus)
{
    // The ruler follows only a zoom that succeeded, so its scale stays the one the waveform is
    // drawn with. The status is handed through unchanged for the callers to return.
    if (inZoomStatus == 0 && mLevelRuler != nullptr) {
        mLevelRuler->SetVZoomFactor(GetVZoomFactor());
        mLevelRuler->update();
    }
    return inZoomStatus;
}

// The base class zooms first, as the argument is evaluated before the call; the ruler is then
// given the new factor. The other two vertical zooms rely on the same order.
OSStatus CXAudioSampleWaveformGUI::DoVZoomIn(std::uint32_t inFactor)
{
    return KeepLevelRulerInStep(CXWaveformGUI::DoVZoomIn(inFactor));
}

OSStatus CXAudioSampleWaveformGUI::DoVZoomOut(std::uint32_t inFactor)
{
    return KeepLevelRulerInStep(CXWaveformGUI::DoVZoomOut(inFactor));
}

OSStatus CXAudioSampleWaveformGUI::DoSetVZoomTo(float inFactor)
{
    return KeepLevelRulerInStep(CXWaveformGUI::DoSetVZoomTo(inFactor));
}

// ---- Scrolling -----------------------------------------------------------------------------------------

bool CXAudioSampleWaveformGUI::ScrollTo(std::int64_t inX, std::int64_t inY, bool inRedraw)
{
    const bool moved = CXWaveformGUI::ScrollTo(inX, inY, inRedraw);
    // Repainted after any call, also one that moved nothing.
    if (mTimeRuler != nullptr)
        mTimeRuler->update();
    return moved;
}

void CXAudioSampleWaveformGUI::ResizeImageTo(std::int64_t inWidth, std::int64_t inHeight, bool inRedraw)
{
    CXWaveformGUI::ResizeImageTo(inWidth, inHeight, inRedraw);
    if (mTimeRuler != nullptr)
        mTimeRuler->update();
}

// The width is compared in 64 bits before the cast to int, so a shift that reaches the cast fits.
// A shift of a whole view or more leaves no pixels worth moving.
void CXAudioSampleWaveformGUI::AdaptToScroll(std::int64_t inDX, std::int64_t inDY)
{
    // Blit what stays visible; Qt repaints the strip that comes in.
    if (inDY == 0 && std::llabs(inDX) < width())
        scroll(static_cast<int>(inDX), 0);
    else
        update();
}

// Scrolls faster the further the pointer is outside. At x = -3.2 the distance is 4 times
// mAutoScrollFactor; 5.7 pixels past the right edge it is -5 times the factor. A pointer inside or
// exactly on an edge gives 0 and false. The point itself is not changed.
bool CXAudioSampleWaveformGUI::ScrollByMoveMarker(QPointF& ioPoint)
{
    const double x = ioPoint.x();
    std::int64_t distance = 0;
    if (x <= 0.0)
        distance = static_cast<std::int64_t>(std::ceil(-x)) * mAutoScrollFactor;
    else if (x >= width())
        distance = -static_cast<std::int64_t>(std::floor(x - width())) * mAutoScrollFactor;
    if (distance == 0)
        return false;
    return ScrollBy(distance, 0, true);
}

bool CXAudioSampleWaveformGUI::DragTimeRulerBy(double inDistance)
{
    return ScrollBy(-static_cast<std::int64_t>(std::llround(inDistance)), 0, true);
}

// ---- Marker lines --------------------------------------------------------------------------------------

QColor CXAudioSampleWaveformGUI::MarkerLineColor(std::uint32_t inType)
{
    return CMarkerLook::LineColor(inType);
}

// Copies the markers into a flat list for drawing and hit testing. The order counts: lines are
// drawn from first to last and MarkerItemAt searches from the end, so the playback marker, added
// last, lies on top and is found first.
void CXAudioSampleWaveformGUI::RebuildMarkerItems() const
{
    // Cleared before the sample is tested, so that an unbound view settles on an empty list and
    // doesn't rebuild at each call.
    mMarkerItemsStale = false;
    mMarkerItems.clear();
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return;
    const auto add = [this](CAudioMarker* inMarker, bool inVisible) {
        if (inMarker == nullptr)
            return;
        // The position is a copy. After a marker has moved, the list is wrong until it is marked
        // stale or, for the playback marker, until UpdatePlaybackPosition corrects it.
        mMarkerItems.push_back(WaveformMarkerItem{inMarker, inMarker->GetMarkerID(), inMarker->GetMarkerType(),
                                                  inMarker->GetPosition(), inVisible});
    };
    // With the loop off its markers stay in the list but are marked invisible, which hides them
    // from MarkerItemAt.
    const bool loopOn = sample->IsAudioLoopOn();
    add(sample->GetLoopStartMarker(), loopOn);
    add(sample->GetLoopEndMarker(), loopOn);
    // Generic markers are counted from 1, so the last index is the count itself.
    for (std::uint32_t i = 1; i <= sample->GetNumOfGenericMarkers(); ++i) {
        CAudioMarker* marker = sample->GetGenericMarkerAtIndex(static_cast<std::int32_t>(i));
        add(marker, marker != nullptr && marker->IsActive() != 0);
    }
    if (CAudioRegion* region = sample->GetSelectedAudioRegion()) {
        add(region->GetRegionStartMarker(), true);
        add(region->GetRegionEndMarker(), true);
    }
    add(sample->GetEditMarker(), true);
    add(sample->GetPlaybackMarker(), true);
}

// Rebuilds only when somebody reads the list, so a run of marker messages costs one rebuild. The
// reference is to the cache itself, whose items change with the next rebuild or detach.
const std::vector<WaveformMarkerItem>& CXAudioSampleWaveformGUI::GetMarkerItems() const
{
    if (mMarkerItemsStale)
        RebuildMarkerItems();
    return mMarkerItems;
}

void CXAudioSampleWaveformGUI::UpdateAllMarkersPosition(bool inRedraw)
{
    mMarkerItemsStale = true;
    // The playback column can't wait for the lazy rebuild: UpdatePlaybackPosition compares with it
    // to find the strip to erase.
    if (const CAudioSample* sample = GetSample())
        mPlaybackImageX = std::floor(SampleFrameToImage(sample->GetPlaybackPosition()));
    if (inRedraw)
        update();
}

// Runs for each position message, so it repaints just two strips of 3 pixels, at the old and the
// new column. At 100 frames a pixel a step from frame 1000 to 1040 stays in column 10 and repaints
// nothing, though the item still gets the new frame.
void CXAudioSampleWaveformGUI::UpdatePlaybackPosition(std::uint32_t inFrame)
{
    const double oldX = mPlaybackImageX;
    mPlaybackImageX = std::floor(SampleFrameToImage(inFrame));
    // Items waiting for their rebuild take the position from the marker then.
    if (!mMarkerItemsStale) {
        for (WaveformMarkerItem& item : mMarkerItems) {
            if (item.type == kMarkerPlayback)
                item.frame = inFrame;
        }
    }
    if (oldX != mPlaybackImageX) {
        const double oldLocal = ImageToFrameX(oldX);
        const double newLocal = ImageToFrameX(mPlaybackImageX);
        // The clamp keeps a marker far outside within the range of int and its strip at the edge:
        // in a view 800 wide, local x 5000 becomes 801 and the strip starts at 800, just out of
        // sight.
        update(QRect(static_cast<int>(std::clamp(oldLocal, -1.0, width() + 1.0)) - 1, 0, 3, height()));
        update(QRect(static_cast<int>(std::clamp(newLocal, -1.0, width() + 1.0)) - 1, 0, 3, height()));
    }
}

void CXAudioSampleWaveformGUI::RemoveGenericMarkerPane(std::int32_t inMarkerID)
{
    // A stale list is rebuilt from the sample at the next draw anyway, so there is nothing to take
    // out now.
    if (mMarkerItemsStale) {
        update();
        return;
    }
    // Works on the ID kept in the item and doesn't follow its marker pointer, as the marker may
    // already be gone. Testing the type too spares a marker of another type that has the same
    // number.
    const auto removed = std::remove_if(mMarkerItems.begin(), mMarkerItems.end(), [inMarkerID](const auto& inItem) {
        return inItem.type == kMarkerGeneric && inItem.markerID == inMarkerID;
    });
    if (removed != mMarkerItems.end()) {
        mMarkerItems.erase(removed, mMarkerItems.end());
        update();
    }
}

// Rounds down in image coordinates before the scroll offset is applied, which puts the line in the
// column that holds the frame, the same one UpdatePlaybackPosition repaints.
double CXAudioSampleWaveformGUI::MarkerItemLocalX(const WaveformMarkerItem& inItem) const
{
    return ImageToFrameX(std::floor(SampleFrameToImage(inItem.frame)));
}

// Searches backwards so that of several lines within reach the one drawn on top wins. Answers -1
// when there is none; an index is good only until the list changes.
int CXAudioSampleWaveformGUI::MarkerItemAt(double inLocalX, double inSlop) const
{
    const std::vector<WaveformMarkerItem>& items = GetMarkerItems();
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        const WaveformMarkerItem& item = items[static_cast<std::size_t>(i)];
        if (item.visible && std::fabs(MarkerItemLocalX(item) - inLocalX) <= inSlop)
            return i;
    }
    return -1;
}

void CXAudioSampleWaveformGUI::DrawMarkerItems(QPainter& ioPainter, const QRect& inUpdate)
{
    for (const WaveformMarkerItem& item : GetMarkerItems()) {
        if (!ShowsMarkerItem(item))
            continue;
        const double x = MarkerItemLocalX(item);
        // Besides saving work, this keeps the position within the range of int before the cast
        // below.
        if (x < inUpdate.left() || x > inUpdate.right())
            continue;
        ioPainter.setPen(MarkerLineColor(item.type));
        const int ix = static_cast<int>(x);
        ioPainter.drawLine(ix, inUpdate.top(), ix, inUpdate.bottom());
    }
}

// ---- Drawing ---------------------------------------------------------------------------------------------

namespace {
// Shared by all views of this class and used once: the first one to paint with fetched values
// calls it.
void (*sFirstWaveformObserver)() = nullptr;
} // namespace

void CXAudioSampleWaveformGUI::SetFirstWaveformObserver(void (*inObserver)())
{
    sFirstWaveformObserver = inObserver;
}

void CXAudioSampleWaveformGUI::paintEvent(QPaintEvent* inEvent)
{
    {
        QPainter painter(this);
        DrawRect(painter, inEvent->rect());
    }
    // Stands after the block above so that the painter is closed before foreign code runs. The
    // test on mFetchedValid holds the call back while no waveform values have been fetched.
    if (sFirstWaveformObserver != nullptr && mOverview != nullptr && mFetchedValid) {
        void (*observer)() = sFirstWaveformObserver;
        // Cleared before the call, so that a paint caused by the observer doesn't call it again
        // and an observer set during the call isn't wiped out.
        sFirstWaveformObserver = nullptr;
        observer();
    }
}

void CXAudioSampleWaveformGUI::Draw(QPainter& ioPainter)
{
    DrawRect(ioPainter, rect());
}

// Fills a part without waveform and draws a line at its left edge, which marks the end of the file
// when the part follows the last column. An empty width draws nothing, so callers can pass
// computed rectangles untested.
void CXAudioSampleWaveformGUI::DrawNoWaveform(QPainter& ioPainter, const QRect& inRect)
{
    if (inRect.width() <= 0)
        return;
    ioPainter.fillRect(inRect, ToQColor(GetBackPlaneColor()));
    ioPainter.setPen(ToQColor(GetXAxeColor()));
    ioPainter.drawLine(inRect.left(), inRect.top(), inRect.left(), inRect.bottom());
}

void CXAudioSampleWaveformGUI::DrawBackPlane(QPainter& ioPainter, const QRect& inRect, bool inSelected,
                                             std::uint16_t inChannelCode)
{
    if (inRect.width() <= 0)
        return;
    const QColor back = ToQColor(GetBackPlaneColor());
    const QColor selected = ToQColor(GetSelectionBackColor());
    CAudioSample* sample = GetSample();
    // A selection in a mono file can carry the left channel's code, yet it has to cover the full
    // height.
    const bool mono = sample == nullptr || sample->GetNumOfChannels() < 2;
    if (!inSelected) {
        ioPainter.fillRect(inRect, back);
        return;
    }
    if (inChannelCode == kChannelBoth || mono) {
        ioPainter.fillRect(inRect, selected);
        return;
    }
    // Kept as a fraction so that an odd height is shared evenly between the two halves.
    const double half = inRect.top() + inRect.height() * 0.5;
    const QRectF upper(inRect.left(), inRect.top(), inRect.width(), half - inRect.top());
    const QRectF lower(inRect.left(), half, inRect.width(), inRect.top() + inRect.height() - half);
    ioPainter.fillRect(upper, inChannelCode == kChannelLeft ? selected : back);
    ioPainter.fillRect(lower, inChannelCode == kChannelLeft ? back : selected);
}

// Paints the columns of the update area over the full height. Each layer covers the one before:
// backgrounds, waveform, the empty part after the file, then the marker lines, which therefore
// stay visible over everything.
void CXAudioSampleWaveformGUI::DrawRect(QPainter& ioPainter, const QRect& inUpdate)
{
    ioPainter.setRenderHint(QPainter::Antialiasing, false);
    CAudioSample* sample = GetSample();
    const int left = inUpdate.left();
    const int right = inUpdate.right(); // inclusive
    const QRect full(left, 0, inUpdate.width(), height());
    const std::int32_t fpp = GetAudioFramesPerPix();
    if (sample == nullptr || mOverview == nullptr || fpp <= 0 || sample->GetNumOfFrames() == 0) {
        DrawNoWaveform(ioPainter, full);
        DrawMarkerItems(ioPainter, full);
        return;
    }
    // The last column that holds frames, in local coordinates.
    const double lastImageX = std::floor((static_cast<double>(sample->GetNumOfFrames()) - 1.0) / fpp);
    // The frame before the end decides the last column: 1000 frames at 100 a pixel end in column
    // 9, because 999 / 100 rounds down to 9, while 1001 frames reach column 10.
    const double lastLocal = ImageToFrameX(lastImageX);
    // The first column that holds frames: a view scrolled before the image
    // shows nothing left of it.
    const double firstLocal = ImageToFrameX(0.0);
    if (left > lastLocal || right < firstLocal) {
        DrawNoWaveform(ioPainter, full);
        DrawMarkerItems(ioPainter, full);
        return;
    }
    // The limit is applied as a double before the cast, because at a close zoom the local position
    // of a long file's end can exceed the range of int.
    const int waveRight = static_cast<int>(std::min<double>(right, lastLocal));
    const int waveLeft = static_cast<int>(std::max<double>(left, firstLocal));
    if (waveLeft > left)
        DrawNoWaveform(ioPainter, QRect(left, 0, waveLeft - left, height()));

    // Backgrounds of the unselected and selected parts.
    double selStart = 0.0;
    double selEnd = 0.0;
    std::int32_t channel = kChannelBoth;
    const bool selection = GetLocalSelection(&selStart, &selEnd, &channel);
    const QRect wave(waveLeft, 0, waveRight - waveLeft + 1, height());
    if (!selection) {
        DrawBackPlane(ioPainter, wave, false, kChannelBoth);
    } else {
        // Both ends are held to at most one column outside the waveform, which makes the three
        // rectangles below fit in each case. For columns 0 to 99 with 20 to 49 selected they are
        // 0-19, 20-49 and 50-99. A selection wholly to the right gives 100 for both ends, so the
        // first one takes all and the others are empty.
        const int s = static_cast<int>(std::clamp(std::floor(selStart), waveLeft - 1.0, waveRight + 1.0));
        const double selLast = ImageToFrameX(mSelectionLastX);
        const int f = static_cast<int>(std::clamp(std::floor(selLast), waveLeft - 1.0, waveRight + 1.0));
        DrawBackPlane(ioPainter, QRect(waveLeft, 0, std::max(0, s - waveLeft), height()), false, kChannelBoth);
        const int selLeft = std::max(s, waveLeft);
        const int selRight = std::min(f, waveRight);
        DrawBackPlane(ioPainter, QRect(selLeft, 0, std::max(0, selRight - selLeft + 1), height()), true,
                      static_cast<std::uint16_t>(channel));
        DrawBackPlane(ioPainter, QRect(selRight + 1, 0, std::max(0, waveRight - selRight), height()), false,
                      kChannelBoth);
    }

    // The waveform in chunks of at most one buffer of values, less the
    // neighbouring values fetched beside a chunk's columns.
    const int chunk = static_cast<int>(kOverviewValues) - 2;
    bool drawn = true;
    for (int from = waveLeft; from <= waveRight && drawn; from += chunk)
        drawn = DrawChunk(ioPainter, from, std::min(waveRight, from + chunk - 1), 0, height());
    // One failed fetch blanks the whole waveform part, with any chunks already drawn, so that no
    // half picture is left standing.
    if (!drawn)
        DrawNoWaveform(ioPainter, wave);
    DrawNoWaveform(ioPainter, QRect(waveRight + 1, 0, right - waveRight, height()));
    DrawMarkerItems(ioPainter, full);
}

// Draws the waveform of a run of columns over backgrounds already painted. DrawRect has to make
// sure first that there is a sample, a buffer and a zoom above 0. False means that the values
// could not be had.
bool CXAudioSampleWaveformGUI::DrawChunk(QPainter& ioPainter, int inLeft, int inRight, int inTop, int inBottom)
{
    CAudioSample* sample = GetSample();
    const std::int32_t fpp = GetAudioFramesPerPix();
    const bool lineMode = fpp == 1 && mDrawSampleLines;
    const double firstFrame = ImageToSampleFrame(static_cast<double>(FrameToImageX(inLeft)));
    std::uint32_t first = static_cast<std::uint32_t>(firstFrame);
    std::uint32_t count = static_cast<std::uint32_t>(inRight - inLeft + 1);
    // Position in the fetched arrays of the value for column inLeft: 1 when a neighbour was
    // fetched before it, otherwise 0.
    std::uint32_t index = 0;
    const std::uint32_t frames = sample->GetNumOfFrames();
    // Lines need the frame on either side. For columns showing frames 10 to 19 this asks for 12
    // values from frame 9, with index 1; at the start or end of the file the missing neighbour is
    // left out.
    if (lineMode) {
        if (first > 0) {
            --first;
            ++count;
            index = 1;
        }
        // Summed in 64 bits, as first plus count can pass the 32-bit limit near the end of a very
        // long file.
        const std::uint64_t lastFrame = static_cast<std::uint64_t>(first) + count - 1;
        if (lastFrame + 1 < frames)
            ++count;
    } else if (fpp > 1 && first >= static_cast<std::uint32_t>(fpp)) {
        // The column before the first: the first bar is joined to it.
        first -= static_cast<std::uint32_t>(fpp);
        ++count;
        index = 1;
    }
    const std::uint16_t channels = sample->GetNumOfChannels();
    if (channels < 1 || channels > 2)
        return true; // backgrounds only
    // Save As may have given the file another channel count: the values are
    // fetched into one pair of arrays per channel the file has now.
    if (mOverview->GetNumOfChannels() != channels) {
        // Cleared before the attempt, because even a failed Initialize may leave the buffer
        // without the old values.
        mFetchedValid = false;
        if (mOverview->Initialize(channels, kOverviewValues, 0, 0) != 0)
            return false;
        if (mLevelRuler != nullptr) {
            mLevelRuler->SetNumOfChannels(channels);
            mLevelRuler->update();
        }
    }
    // The frame count and the zoom belong to the key beside the range, so a file that changed
    // length or a new zoom isn't drawn with values fetched for the old one.
    const FetchedValues wanted{first, count, frames, fpp};
    if (!mFetchedValid || !(mFetched == wanted)) {
        // Stays false until the fetch has succeeded; otherwise a failure would leave a half-filled
        // buffer to be taken for good at the next paint.
        mFetchedValid = false;
        mOverview->SetFramesPerPixel(fpp);
        mOverview->SetFrom(first);
        if (count > mOverview->GetBufferLength() || sample->GetOverviews(mOverview, count) != 0)
            return false;
        mFetched = wanted;
        mFetchedValid = true;
    }

    double selStart = 0.0;
    double selEnd = 0.0;
    std::int32_t code = kChannelBoth;
    const bool selection = GetLocalSelection(&selStart, &selEnd, &code);
    const double selLast = ImageToFrameX(mSelectionLastX);
    // Takes the channel codes for left and right to be equal to the lane numbers 0 and 1. In a
    // mono file the code doesn't matter and the column alone decides.
    const auto selectedAt = [&](int inX, int inChannel) {
        if (!selection || inX < std::floor(selStart) || inX > std::floor(selLast))
            return false;
        return code == kChannelBoth || code == inChannel || channels == 1;
    };
    std::int16_t** arrays = mOverview->GetBufferArray();
    const float vzoom = GetVZoomFactor();
    const auto drawLane = [&](int inChannel, int inTop, int inBottom) {
        const double centre = (inTop + inBottom) * 0.5;
        const double scale = (inBottom - inTop) * 0.5 * vzoom;
        // inBottom lies just past the lane (the view's height, or the
        // separator row of the upper lane): values clipped at the bottom go
        // on the lane's last row, where they show, as those at the top do.
        const double lastRow = std::max(inTop, inBottom - 1);
        // In a lane from 0 to 200 at zoom 1 the centre is 100: 32767 lands on row 0, and -32767 on
        // 200, which is held to 199. The max in lastRow keeps the bounds of the clamp in order
        // even when the lane has no height.
        const auto y = [&](std::int16_t inValue) {
            const double v = std::trunc(centre - scale * inValue / 32767.0);
            return static_cast<int>(std::clamp(v, static_cast<double>(inTop), lastRow));
        };
        ioPainter.setPen(ToQColor(GetXAxeColor()));
        const int c = static_cast<int>(centre);
        ioPainter.drawLine(inLeft, c, inRight, c);
        // Each channel has two arrays, maxima before minima: channel 1 finds them at 2 and 3.
        const std::int16_t* maxima = arrays[2 * inChannel];
        const std::int16_t* minima = arrays[2 * inChannel + 1];
        // Selected and other lines are collected apart, so that each group is drawn in one call
        // with one pen. The member list is shared by the lanes and must be emptied for each.
        mLines.clear();
        std::vector<QLineF> selectedLines;
        const auto push = [&](int inX, QLineF inLine) {
            (selectedAt(inX, inChannel) ? selectedLines : mLines).push_back(inLine);
        };
        if (lineMode) {
            // Without a frame before the first one the line starts at that frame's own height and
            // runs level.
            int prevY = y(maxima[index > 0 ? index - 1 : 0]);
            std::uint32_t i = index;
            for (int x = inLeft; x <= inRight; ++x, ++i) {
                const int cy = y(maxima[i]);
                // A line belongs to the frame at its right end and takes its colour from that
                // column.
                push(x, QLineF(x - 1, prevY, x, cy));
                prevY = cy;
            }
            // Here i is the neighbour fetched after the last column. The line to it keeps the
            // trace joined at a chunk's or strip's right edge; in the view's last column
            // JoinsFramePastRightEdge decides whether it is drawn.
            if (i < count && (inRight < width() - 1 || JoinsFramePastRightEdge()))
                push(inRight, QLineF(inRight, prevY, inRight + 1, y(maxima[i])));
        } else if (fpp == 1) {
            // One dot for each frame. A column holds a single frame at this zoom, so the maxima
            // alone are read.
            std::uint32_t i = index;
            for (int x = inLeft; x <= inRight; ++x, ++i) {
                const int cy = y(maxima[i]);
                push(x, QLineF(x, cy, x, cy));
            }
        } else {
            const QRgb wave = ToQColor(GetWaveformColor()).rgba();
            const QRgb selected = ToQColor(GetSelectionColor()).rgba();
            // The bars' ends fall on the screen's own rows: on a scaled
            // screen, finer than the view's.
            const int fine = CWaveformBars::RowsPerUnit(ioPainter);
            // Gives rows in the screen's finer steps. With fine = 2 in a lane from 0 to 200
            // silence falls on 200, and the limits are 0 and 399, the last fine row of row 199.
            const auto fineY = [&](std::int16_t inValue) {
                const double v = std::floor((centre - scale * inValue / 32767.0) * fine);
                return static_cast<int>(std::clamp(v, static_cast<double>(inTop) * fine, (lastRow + 1.0) * fine - 1.0));
            };
            // A bar that misses the bar before it (a steep slope over few
            // frames a column) reaches to that bar's nearer end, so that the
            // trace stays joined; bars that overlap, as they do far out, stay
            // as they are.
            int prevTop = 0;
            int prevBottom = 0;
            // With a neighbour fetched, the first bar is joined to a column this chunk doesn't
            // draw, so no gap shows where chunks or repainted strips meet.
            bool joined = index > 0;
            if (joined) {
                prevTop = fineY(maxima[index - 1]);
                prevBottom = fineY(minima[index - 1]);
            }
            mBars.Begin(inLeft, inRight - inLeft + 1, fine);
            std::uint32_t i = index;
            for (int x = inLeft; x <= inRight; ++x, ++i) {
                const int top = fineY(maxima[i]);
                const int bottom = fineY(minima[i]);
                // If the bar before covers rows 10 to 20 and this one 30 to 40, it is drawn from
                // 20 to 40. The other way round, 30 to 40 followed by 10 to 20, it is drawn from
                // 10 to 30.
                const int from = joined ? std::min(top, prevBottom) : top;
                const int to = joined ? std::max(bottom, prevTop) : bottom;
                mBars.Set(x - inLeft, from, to, selectedAt(x, inChannel) ? selected : wave);
                // The bar's own ends are kept, not the stretched ones, so that one join doesn't
                // lengthen the bars that follow.
                prevTop = top;
                prevBottom = bottom;
                joined = true;
            }
            mBars.Draw(ioPainter);
        }
        if (!mLines.empty()) {
            ioPainter.setPen(ToQColor(GetWaveformColor()));
            ioPainter.drawLines(mLines.data(), static_cast<int>(mLines.size()));
        }
        if (!selectedLines.empty()) {
            ioPainter.setPen(ToQColor(GetSelectionColor()));
            ioPainter.drawLines(selectedLines.data(), static_cast<int>(selectedLines.size()));
        }
    };
    if (channels == 1) {
        drawLane(0, inTop, inBottom);
        return true;
    }
    // For a height of 200 the upper lane has rows 0 to 98, the separator row 99 and the lower lane
    // rows 100 to 199. The separator is drawn last, so the waveform can't cover it.
    const int h = inBottom - inTop;
    const int m = inTop + h / 2 - 1;
    drawLane(0, inTop, m);
    drawLane(1, m + 1, inBottom);
    ioPainter.setPen(ToQColor(GetXAxeColor()));
    ioPainter.drawLine(inLeft, m, inRight, m);
    return true;
}

// ---- Commands to the model ---------------------------------------------------------------------------

OSStatus CXAudioSampleWaveformGUI::SendCommand(std::int32_t inCommand, void* inParam, bool inTellCaller)
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kStatusNilPointer;
    return sample->DoCommand(GetViewID(), inCommand, inParam, 1, inTellCaller ? 1 : 0);
}

// The parameters live on the stack and point to the caller's object, so they are good only during
// the call. Gestures pass true at most once, at their start, and false for the steps that follow;
// double and triple clicks pass true.
OSStatus CXAudioSampleWaveformGUI::SendSelection(CAudioSelection& inSelection, bool inRemember)
{
    SelectionCmdParams params{&inSelection, static_cast<std::uint8_t>(inRemember ? 1 : 0)};
    return SendCommand(kPlayerCmdSetSelection, &params);
}

// A position left of the view counts as its first column. There is no such limit on the right, so
// the frame can lie past the end of the file.
double CXAudioSampleWaveformGUI::FrameAtLocalX(double inX) const
{
    return ImageToSampleFrame(static_cast<double>(FrameToImageX(std::max(inX, 0.0))));
}

// ---- Mouse -------------------------------------------------------------------------------------------------

namespace {
std::uint32_t ModifierBits(Qt::KeyboardModifiers inModifiers)
{
    // The keys held now are joined with those of the event; a key reported by either one counts.
    std::uint32_t bits = CurrentKeyModifiers();
    if (inModifiers & Qt::ShiftModifier)
        bits |= kModifierShift;
    if (inModifiers & Qt::ControlModifier)
        bits |= kModifierCtrl;
    return bits;
}

// Converting a double outside the 32-bit range would be undefined, so it is limited first. The
// length of the file isn't considered here.
std::uint32_t ClampFrame(double inFrame)
{
    return static_cast<std::uint32_t>(std::clamp(inFrame, 0.0, 4294967295.0));
}
} // namespace

void CXAudioSampleWaveformGUI::mousePressEvent(QMouseEvent* inEvent)
{
    if (inEvent->button() != Qt::LeftButton)
        return;
    // Lets mouseDoubleClickEvent recognise a press that has already been counted; the release
    // clears it.
    mButtonDown = true;
    CountClick(inEvent, 1);
}

void CXAudioSampleWaveformGUI::mouseDoubleClickEvent(QMouseEvent* inEvent)
{
    // The window system sends the second press of a double click as this
    // event, some sources after a press of their own: count each press once.
    if (inEvent->button() != Qt::LeftButton || mButtonDown)
        return;
    // Counts as at least the second click even when ContinuesClicks finds it too late or too far
    // away, because Qt has already judged it a double click.
    CountClick(inEvent, 2);
}

// Time and distance are measured from the click before, not from the first of the series, and use
// the limits of the platform that Qt reports.
bool CXAudioSampleWaveformGUI::ContinuesClicks(const QPointF& inPoint) const
{
    return mLastClick.isValid() && mLastClick.elapsed() <= QApplication::doubleClickInterval() &&
           (inPoint - mLastClickPoint).manhattanLength() <= QApplication::startDragDistance();
}

void CXAudioSampleWaveformGUI::CountClick(QMouseEvent* inEvent, int inAtLeast)
{
    const QPointF point = inEvent->position();
    const bool repeat = ContinuesClicks(point);
    // In a quick series the count goes on past 3, and such clicks do nothing. Only a pause or a
    // move to another place starts again at 1.
    mClickCount = std::max(repeat ? mClickCount + 1 : 1, inAtLeast);
    mLastClick.start();
    mLastClickPoint = point;
    const std::uint32_t modifiers = ModifierBits(inEvent->modifiers());
    switch (mClickCount) {
    case 1:
        DoSingleClick(point, modifiers);
        break;
    case 2:
        DoDoubleClick(point, modifiers);
        break;
    case 3:
        DoTripleClick(point, modifiers);
        break;
    default:
        break;
    }
}

void CXAudioSampleWaveformGUI::mouseMoveEvent(QMouseEvent* inEvent)
{
    if (mGesture.active)
        TrackPass(inEvent->position(), false);
}

void CXAudioSampleWaveformGUI::mouseReleaseEvent(QMouseEvent* inEvent)
{
    if (inEvent->button() == Qt::LeftButton)
        mButtonDown = false;
    if (!mGesture.active || inEvent->button() != Qt::LeftButton)
        return;
    // The release may lie at a point for which no move was sent, so it is tracked first.
    TrackPass(inEvent->position(), false);
    // Tested again, because TrackPass may have dragged the selection out and ended the gesture
    // itself.
    if (mGesture.active)
        FinishGesture(true);
}

// Starts a selection gesture by choosing the end that stays put. With 100 to 200 selected, a plain
// click at 50 starts anew there, Shift at 50 keeps 200, Shift at 250 keeps 100, and Shift at 120
// also keeps 200, as the nearer end is the one to move. A plain click inside the selection, or
// with none, is left pending and not yet sent to the sample.
OSStatus CXAudioSampleWaveformGUI::DoSingleClick(const QPointF& inPoint, std::uint32_t inModifiers)
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kStatusNilPointer;
    // Ends a gesture still open, because the reset below would lose its selection object without
    // releasing it.
    if (mGesture.active)
        EndGesture();
    try {
        const bool shift = (inModifiers & kModifierShift) != 0;
        const std::uint32_t click = ClampFrame(FrameAtLocalX(inPoint.x()));
        std::uint16_t channel = GetChannelSelByYCoord(inPoint.y());
        CAudioSelection* copy = LException::ThrowIfNil(sample->GetAudioSelection());
        mGesture = Gesture{};
        // Stored at once, so that EndGesture in the error path can release it.
        mGesture.copy = copy;
        mGesture.shift = shift;
        mGesture.startTicks = TickCount();
        mGesture.last = inPoint;
        mGesture.hadSelection = !copy->IsEmpty();
        const std::uint32_t start = copy->GetStart();
        const std::uint32_t end = copy->GetEnd();
        std::uint32_t anchor = click;
        if (!mGesture.hadSelection) {
            if (shift)
                anchor = sample->GetPlaybackPosition();
            else
                mGesture.pending = true;
        } else if (click < start) {
            anchor = shift ? end : click;
        } else if (click > end) {
            anchor = shift ? start : click;
        } else if (shift) {
            anchor = (click - start) <= (end - click) ? end : start;
        } else {
            mGesture.pending = true;
        }
        mGesture.anchor = anchor;
        copy->SetAudioSelection(anchor, click, channel, 1);
        mTracking = true;
        mGesture.active = true;
        if (!mGesture.pending)
            SendSelection(*copy, true);
        SendCommand(kViewCmdGestureBegins, nullptr);
        mAutoScrollTimer.start();
    } catch (const LException& inError) {
        DoErrorDebug("ERROR into CXAudioSampleWaveformGUI::DoSingleClick()", inError.GetErrorCode());
        EndGesture();
        return inError.GetErrorCode();
    }
    return 0;
}

// One step of the gesture, for a mouse move, the release or a timer tick at the last point. A step
// that changes the frames or the channel is sent to the sample and turns a pending click into a
// selection drag.
void CXAudioSampleWaveformGUI::TrackPass(QPointF inPoint, bool)
{
    CAudioSample* sample = GetSample();
    if (!mGesture.active || sample == nullptr || mGesture.copy == nullptr)
        return;
    QPointF point = inPoint;
    const bool scrolled = ScrollByMoveMarker(point);
    // A click held long enough on the selection no longer selects: the first movement after that
    // drags the audio out. Until then it just waits, and the sample's selection stays untouched.
    if (mGesture.pending && mGesture.hadSelection && TickCount() - mGesture.startTicks > kHoldToDragTicks) {
        if (point != mGesture.last) {
            DragSelectionOut();
            EndGesture();
        }
        return;
    }
    bool changed = false;
    // After a scroll the same point lies over another frame, so the frame is worked out again even
    // though x is unchanged.
    if (scrolled || point.x() != mGesture.last.x()) {
        const std::uint32_t frame = ClampFrame(FrameAtLocalX(point.x()));
        mGesture.copy->SetAudioFrame(mGesture.anchor, frame, 1);
        changed = true;
    }
    if (sample->GetNumOfChannels() >= 2) {
        const std::uint16_t channel = GetChannelSelByYCoord(point.y());
        if (channel != mGesture.copy->GetChannel()) {
            mGesture.copy->SetChannel(channel);
            changed = true;
        }
    }
    mGesture.last = point;
    if (changed) {
        SendSelection(*mGesture.copy, false);
        mGesture.pending = false;
    }
}

// Turns the gesture into its final selection: snaps the ends to zero crossings if that is switched
// on, sends the result and moves the playback position where needed.
void CXAudioSampleWaveformGUI::FinishGesture(bool)
{
    CAudioSample* sample = GetSample();
    CAudioSelection* copy = mGesture.copy;
    if (sample == nullptr || copy == nullptr) {
        EndGesture();
        return;
    }
    if (mGesture.pending && mGesture.hadSelection && TickCount() - mGesture.startTicks > kHoldToDragTicks) {
        // Held on the selection and released without moving: nothing changes.
        EndGesture();
        return;
    }
    std::uint32_t anchor = mGesture.anchor;
    // The object keeps its ends in order, so the moving end is the one that isn't the anchor: with
    // anchor 200 and a selection from 150 to 200 it is 150.
    std::uint32_t moving = copy->GetStart() == anchor ? copy->GetEnd() : copy->GetStart();
    const bool snap = CAudioFilePlayer::IsAutoZeroPositionEnabled();
    const bool forward = CAudioFilePlayer::IsAutoZeroLookingForward();
    const auto snapFrame = [&](std::uint32_t inFrame) {
        std::uint32_t found = inFrame;
        const bool ok = forward ? sample->GetNextZeroCrossing(inFrame, &found, -1)
                                : sample->GetPrevZeroCrossing(inFrame, &found, -1);
        // Where no crossing is found the end stays where the mouse left it.
        return ok ? found : inFrame;
    };
    if (anchor != moving && snap) {
        moving = snapFrame(moving);
        // With Shift the anchor is an end that was already there or the playback position, so only
        // the end just dragged may be shifted.
        if (!mGesture.shift)
            anchor = snapFrame(anchor);
    }
    copy->SetAudioFrame(anchor, moving, 1);
    SendSelection(*copy, false);
    // Tested after the snapping, which can change the length. A plain click moves the playback
    // position only if nothing was selected before; otherwise it just removes the selection.
    if (copy->IsEmpty()) {
        if (!mGesture.hadSelection) {
            std::uint32_t position = snap ? snapFrame(anchor) : anchor;
            SendCommand(kTransportCmdGoTo, &position);
            SendCommand(kTransportCmdMarkStartPosition, nullptr, false);
        }
    } else {
        const std::uint32_t playback = sample->GetPlaybackPosition();
        // Playback inside the new selection is left alone, both ends included. For 1000 to 2000 a
        // position of 500 goes to 1000, while 2000 stays.
        if (playback < copy->GetStart() || playback > copy->GetEnd()) {
            std::uint32_t position = copy->GetStart();
            SendCommand(kTransportCmdGoTo, &position);
        }
    }
    EndGesture();
}

// Ends a gesture on success and on failure alike. The state is reset before the message goes out,
// so that a receiver calling back finds no active gesture; the object is held in a local until
// then and released last.
void CXAudioSampleWaveformGUI::EndGesture()
{
    mAutoScrollTimer.stop();
    const bool wasActive = mGesture.active;
    CAudioSelection* copy = mGesture.copy;
    mGesture = Gesture{};
    mTracking = false;
    // A failure in DoSingleClick before the gesture became active sends no end message.
    if (wasActive)
        SendCommand(kViewCmdGestureEnds, nullptr);
    if (copy != nullptr)
        copy->Release(nullptr);
}

// ---- Dropped files ------------------------------------------------------------------------------------

namespace {
// The first local file of a drop; empty when there is none. A file that a
// drag of this program only promises (a selection, a region, an open
// document) is no file to open here, and asking for it would write it.
std::string DroppedPath(const QMimeData* inData)
{
    if (const auto* ours = dynamic_cast<const CXDragMimeData*>(inData); ours != nullptr && ours->HasPromisedFile())
        return {};
    const std::vector<std::string> files = CXDragMimeData::LocalFiles(inData);
    return files.empty() ? std::string() : files.front();
}
} // namespace

// Accepts files that open directly as well as those that need an import. It is asked again at each
// move of a drag.
bool CXAudioSampleWaveformGUI::ItemIsAcceptable(const std::string& inPath)
{
    if (inPath.empty())
        return false;
    const FSRef ref{inPath};
    return CAudioFileFactory::IsAudioFileFormatSupported(&ref) ||
           CAudioFileFactory::IsAudioFileFormatSupportedByImport(&ref);
}

OSStatus CXAudioSampleWaveformGUI::ReceiveDragItem(const std::string& inPath)
{
    return OpenDroppedFile(inPath);
}

OSStatus CXAudioSampleWaveformGUI::OpenDroppedFile(const std::string& inPath)
{
    if (inPath.empty())
        return kStatusDropRefused;
    FSRef ref{inPath};
    if (CAudioFileFactory::IsAudioFileFormatSupported(&ref))
        return CXApplication::ProcessCommandByApp(kAppCmdOpenAudioFile, &ref);
    // Reached only for files that can't be opened as they are. The conversion is started only
    // after the user has agreed to it.
    if (CAudioFileFactory::IsAudioFileFormatSupportedByImport(&ref)) {
        const std::int16_t answer = DoWarningConfirmByID(
            "AudioFileFactory",
            "This audio file needs to be converted to a standard audio file to work with it. Do you wish to proceed?",
            0, nullptr, kAlertDefaultText, kAlertDefaultText, nullptr);
        if (answer == kAlertStdAlertOKButton)
            CXApplication::ProcessCommandByApp(kAppCmdImportAudioFile, &ref);
    }
    return kStatusDropRefused;
}

void CXAudioSampleWaveformGUI::dragEnterEvent(QDragEnterEvent* inEvent)
{
    if (ItemIsAcceptable(DroppedPath(inEvent->mimeData())))
        inEvent->acceptProposedAction();
    else
        inEvent->ignore();
}

void CXAudioSampleWaveformGUI::dragMoveEvent(QDragMoveEvent* inEvent)
{
    if (ItemIsAcceptable(DroppedPath(inEvent->mimeData())))
        inEvent->acceptProposedAction();
    else
        inEvent->ignore();
}

void CXAudioSampleWaveformGUI::dropEvent(QDropEvent* inEvent)
{
    const std::string path = DroppedPath(inEvent->mimeData());
    if (!ItemIsAcceptable(path)) {
        inEvent->ignore();
        return;
    }
    if (ReceiveDragItem(path) == 0)
        inEvent->acceptProposedAction();
    else
        inEvent->ignore();
}

// Drags the selection out of the view. The area describes the selected part, or the whole view
// when no selection is shown; for a single channel it is cut to that half, as rows 0 to 99 or 100
// to 199 of 200.
OSStatus CXAudioSampleWaveformGUI::DragSelectionOut()
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kStatusNilPointer;
    QRect area = rect();
    double start = 0.0;
    double end = 0.0;
    std::int32_t channel = kChannelBoth;
    if (GetLocalSelection(&start, &end, &channel)) {
        area.setLeft(static_cast<int>(start));
        area.setRight(static_cast<int>(end));
    }
    // Read from the sample, because the gesture's own object already carries the channel under the
    // pointer.
    const std::uint16_t modelChannel = sample->GetAudioSelectionChannel();
    if (modelChannel == kChannelRight)
        area.setTop(area.top() + area.height() / 2);
    else if (modelChannel == kChannelLeft)
        area.setBottom(area.bottom() - area.height() / 2);
    setCursor(Qt::ClosedHandCursor);
    OSStatus status = 0;
    try {
        // The selection itself for the PlayList and the batch of this
        // program, its audio as a promised file for everyone else.
        CSelectionDragTask task(this, area, sample, sample->GetAudioFileType(),
                                [sample] { return CDragFileWriter::WriteSelection(*sample); });
        status = task.DoDrag();
    } catch (const LException& inError) {
        status = inError.GetErrorCode();
    }
    // Stands after the catch, so that the cursor comes back after an LException too.
    setCursor(Qt::IBeamCursor);
    return status == -128 ? 0 : status;
}

// Selects from the stop before the click to the stop after it. With Shift the nearer end moves and
// the other stays: with 1000 to 2000 selected, a click at 1300 keeps 2000 and looks for a stop
// backwards, one at 1800 keeps 1000 and looks forwards.
OSStatus CXAudioSampleWaveformGUI::DoDoubleClick(const QPointF& inPoint, std::uint32_t inModifiers)
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kStatusNilPointer;
    const std::uint32_t click = ClampFrame(FrameAtLocalX(inPoint.x()));
    const std::uint16_t channel = GetChannelSelByYCoord(inPoint.y());
    CAudioSelection* selection = sample->GetAudioSelection();
    if (selection == nullptr)
        return kStatusNilPointer;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    if ((inModifiers & kModifierShift) == 0) {
        from = sample->FindPreviousStop(click, false);
        to = sample->FindNextStop(click, false);
    } else {
        const std::uint32_t start = selection->GetStart();
        const std::uint32_t end = selection->GetEnd();
        if (click < start || (click <= end && click - start <= end - click)) {
            from = sample->FindPreviousStop(click, false);
            to = end;
        } else {
            from = start;
            to = sample->FindNextStop(click, false);
        }
    }
    selection->SetAudioSelection(from, to, channel, 1);
    const OSStatus status = SendSelection(*selection, true);
    // The reference from GetAudioSelection is given back only after the command, which still
    // points to the object.
    selection->Release(nullptr);
    return status;
}

OSStatus CXAudioSampleWaveformGUI::DoTripleClick(const QPointF& inPoint, std::uint32_t)
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kStatusNilPointer;
    // Covers the whole file: the end of a selection isn't part of it, so the frame count is the
    // right end. The object is a local and needs no Release.
    CAudioSelection selection(GetChannelSelByYCoord(inPoint.y()), 0, sample->GetNumOfFrames());
    return SendSelection(selection, true);
}
