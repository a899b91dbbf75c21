/*
 * Shows the loop's seam as two waveforms side by side: the loop end fills the left half and the
 * loop start the right, so the picture reads across the join as playback does. FinishCreate builds
 * both views and their nudge buttons and moves the halves into this view; Initialize then gives
 * both the same sample and adds the zoom buttons. Each half's nudge buttons report only to their
 * own waveform, while the zoom buttons report to both. AdjustLRContainers keeps the halves
 * touching whenever the size changes.
 */
#include "CXWaveLoopView.h"

#include <QResizeEvent>

#include "CAppError.h"
#include "CAudioSample.h"
#include "CXAudioSampleLoopGUI.h"
#include "CXButton.h"
#include "CXColorCaption.h"
#include "CXPressButton.h"
#include "CXRulerCornerView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

namespace {

// The three messages of one nudge button, which the waveform view handles as opening, repeating
// and closing one move.
struct NudgeMessages {
    std::int32_t first;
    std::int32_t press;
    std::int32_t value;
};
// The same three codes for the same button of either half.
constexpr NudgeMessages kNudges[6] = {{1102, 1100, 1104}, {1103, 1101, 1105}, {1108, 1106, 1110},
                                      {1109, 1107, 1111}, {1114, 1112, 1116}, {1115, 1113, 1117}};
// First control ID of each half's six buttons. These are IDs to search for and not messages,
// although the number ranges overlap.
constexpr std::int32_t kLeftButtons = 1100;
constexpr std::int32_t kRightButtons = 1110;
constexpr std::int32_t kZoomIn = 1200;
constexpr std::int32_t kZoomOut = 1201;
// The corner and the caption are both optional parts of the window.
constexpr ControlID kCornerID{TypeCode("asCR"), 2200};
constexpr ControlID kCaptionID{TypeCode("Ccap"), 2100};

ControlID HalfID(std::int32_t inID)
{
    return {CXWaveLoopView::kKind, inID};
}

} // namespace

CXWaveLoopView::CXWaveLoopView(QWidget* inParent) : CXView(inParent) {}

OSStatus CXWaveLoopView::FinishCreate(QWidget* inPlaceholder)
{
    OSStatus status = kStatusNoErr;
    try {
        // Each failure below is thrown as an OSStatus, so that one handler reports it. The type
        // has to match exactly, hence the explicit OSStatus braces on the constants.
        if (const OSStatus base = CXView::FinishCreate(inPlaceholder); base != kStatusNoErr)
            throw base;
        QWidget* left = FindHIViewByID(inPlaceholder, HalfID(kLeftID));
        QWidget* right = FindHIViewByID(inPlaceholder, HalfID(kRightID));
        if (left == nullptr || right == nullptr)
            throw OSStatus{kErrNilPointer};
        // The sides are crossed on purpose: the left half holds the loop end and the right half
        // the loop start.
        QWidget* endPlace = FindHIViewByID(left, {CXAudioSampleLoopGUI::kKind, kLeftID});
        QWidget* startPlace = FindHIViewByID(right, {CXAudioSampleLoopGUI::kKind, kRightID});
        if (endPlace == nullptr || startPlace == nullptr)
            throw OSStatus{kErrNilPointer};
        mLoopEnd = CXViewCreator::Create<CXAudioSampleLoopGUI>(endPlace, left);
        mLoopStart = CXViewCreator::Create<CXAudioSampleLoopGUI>(startPlace, right);
        if (mLoopEnd == nullptr || mLoopStart == nullptr)
            throw OSStatus{kErrNilPointer};
        // Searched from the window, as the corner need not lie below the placeholder. It comes
        // after the waveforms because it takes its colour from the loop end view and is bound to
        // it.
        if (QWidget* cornerPlace = FindHIViewByID(window(), kCornerID); cornerPlace != nullptr) {
            auto* corner = CXViewCreator::Create<CXRulerCornerView>(cornerPlace);
            if (corner == nullptr)
                throw OSStatus{kErrNilPointer};
            corner->SetBackgroundColor(mLoopEnd->GetBackPlaneColor(), true);
            corner->Initialize(mLoopEnd);
        }
        if (QWidget* captionPlace = FindHIViewByID(right, kCaptionID); captionPlace != nullptr)
            CXViewCreator::Create<CXColorCaption>(captionPlace, right);
        // The index links a button to its row in kNudges. Index 3 in the left half is control
        // 1103, which sends 1109 first, 1107 on repeat and 1111 at the end: later by 10 frames. A
        // button the window lacks is passed over.
        const auto makeButtons = [](QWidget* inHalf, std::int32_t inFirstID, CXAudioSampleLoopGUI* inReceiver) {
            for (std::int32_t index = 0; index < 6; ++index) {
                QWidget* place = FindHIViewByID(inHalf, {CXPressButton::kKind, inFirstID + index});
                if (place == nullptr)
                    continue;
                auto* button = CXViewCreator::Create<CXPressButton>(place, inHalf);
                if (button == nullptr)
                    continue;
                button->AddListener(inReceiver);
                button->SetFirstMessage(kNudges[index].first);
                button->SetPressMessage(kNudges[index].press);
                button->SetValueMessage(kNudges[index].value);
            }
        };
        makeButtons(left, kLeftButtons, mLoopEnd);
        // From here on the halves are found below this view, which AdjustLRContainers depends on.
        // Qt hides a widget when its parent changes, so it has to be shown again.
        left->setParent(this);
        left->show();
        makeButtons(right, kRightButtons, mLoopStart);
        right->setParent(this);
        right->show();
        if (const OSStatus layout = AdjustLRContainers(rect()); layout != kStatusNoErr)
            throw layout;
    } catch (OSStatus inStatus) {
        // What was made before the failure is kept; only the status tells the caller.
        status = inStatus;
        DoErrorDebug("CXWaveLoopView::FinishCreate() FAILED", status);
    }
    return status;
}

OSStatus CXWaveLoopView::Initialize(CAudioSample* inSample)
{
    for (auto [view, alignment] : {std::pair{mLoopEnd, CXAudioSampleLoopGUI::kFollowLoopEnd},
                                   std::pair{mLoopStart, CXAudioSampleLoopGUI::kFollowLoopStart}}) {
        if (view == nullptr)
            continue;
        // Names the base version explicitly, so the call does not go through virtual dispatch.
        if (const OSStatus status = view->CXAudioSampleWaveformGUI::Initialize(inSample); status != kStatusNoErr)
            return status;
        // Set after the sample, because a change of alignment scrolls at once and needs the loop
        // markers for it.
        view->SetLoopPointAlignment(alignment, false);
    }
    QWidget* root = window();
    for (std::int32_t id : {kZoomIn, kZoomOut}) {
        // Unlike the nudge buttons, both zoom buttons are required, and a missing one ends the
        // set-up with an error.
        QWidget* place = FindHIViewByID(root, {CXButton::kKind, id});
        auto* button = place != nullptr ? CXViewCreator::Create<CXButton>(place, this) : nullptr;
        if (button == nullptr)
            return kErrNilPointer;
        // Both waveforms listen to the same button, so their vertical zoom changes together.
        if (mLoopEnd != nullptr)
            button->AddListener(mLoopEnd);
        if (mLoopStart != nullptr)
            button->AddListener(mLoopStart);
        // The control IDs 1200 and 1201 are also the zoom messages the waveforms expect.
        button->SetValueMessage(id);
    }
    return kStatusNoErr;
}

OSStatus CXWaveLoopView::AdjustLRContainers(const QRect& inBounds)
{
    QWidget* left = FindHIViewByID(this, HalfID(kLeftID));
    QWidget* right = FindHIViewByID(this, HalfID(kRightID));
    if (left == nullptr || right == nullptr)
        return kErrNilPointer;
    QRect leftFrame = left->geometry();
    QRect rightFrame = right->geometry();
    // The left half gets the rounded-down half and the right half takes the rest: of 801 pixels,
    // the left gets 400, and the right gets 401 less kRightMargin if the left half starts at the
    // bounds' left edge.
    leftFrame.setWidth(inBounds.width() / 2);
    leftFrame.setHeight(inBounds.height());
    const int x = leftFrame.left() + leftFrame.width();
    rightFrame.moveLeft(x);
    rightFrame.setHeight(inBounds.height());
    // Left plus width is the edge just past the last pixel; QRect::right() would be one less.
    const int rightEdge = inBounds.left() + inBounds.width();
    // When the margin no longer fits, the width becomes 0 and never negative.
    rightFrame.setWidth(rightEdge >= x + kRightMargin ? rightEdge - kRightMargin - x : 0);
    left->setGeometry(leftFrame);
    right->setGeometry(rightFrame);
    // The loop end's scroll position depends on its view's width, so this has to follow the new
    // geometry.
    for (CXAudioSampleLoopGUI* view : {mLoopEnd, mLoopStart})
        if (view != nullptr)
            view->RefreshLoopScroll(true);
    update();
    return kStatusNoErr;
}

void CXWaveLoopView::resizeEvent(QResizeEvent* inEvent)
{
    CXView::resizeEvent(inEvent);
    // A resize can come before FinishCreate has moved the halves in. AdjustLRContainers then finds
    // none and changes nothing, and its status is not needed here.
    if (inEvent->oldSize().width() != inEvent->size().width() || inEvent->oldSize().height() != inEvent->size().height())
        AdjustLRContainers(rect());
}
