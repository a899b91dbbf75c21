/*
 * Builds the timeline pane by putting real views in the place of placeholder widgets, then routes
 * zoom and click mode input. FinishCreate has to run before the PlayList is set, because
 * SetManagerSelf initialises and connects only what exists by then. The zoom buttons report
 * directly to the receiver in mScrolling, while zoom menu choices pass through
 * ListenToMessageFromController, which translates the item number for that same receiver. The
 * click mode lives in CPlayList; the three toggles request a change and are then set from the mode
 * read back.
 */
#include "CXPlayListWaveEditorView.h"

#include <iterator>

#include <QMenu>

#include "CAppError.h"
#include "CPlayList.h"
#include "CXAudioSampleFrameWindowView.h"
#include "CXButton.h"
#include "CXPLTimeRulerView.h"
#include "CXPLWaveformOverviewGUI.h"
#include "CXPLWaveformScrollingGUI.h"
#include "CXScrollerView.h"
#include "CXMenuController.h"
#include "CXToggleButton.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

namespace {

// Sent by the fifth zoom button instead of its own ID 1106; item 8 of the zoom menu maps to the
// same message.
constexpr std::int32_t kZoomSelectionMessage = 1116;

} // namespace

CXPlayListWaveEditorView::CXPlayListWaveEditorView() = default;

CXPlayListWaveEditorView::~CXPlayListWaveEditorView() = default;

CPlayList* CXPlayListWaveEditorView::GetPlayList() const
{
    return dynamic_cast<CPlayList*>(GetManager());
}

// The table is indexed by the item number, with an unused entry for 0, and must keep the order of
// the items that FinishCreate appends, separators included. Item 4 gives 1114, while item 3, a
// separator, and item 11, past the end, give 0.
std::int32_t CXPlayListWaveEditorView::ZoomMenuItemToMessage(std::int32_t inItem)
{
    // Items 1, 2, 4, 6, 8 and 10; the others are separators.
    static constexpr std::int32_t kMessages[] = {0, 1112, 1113, 0, 1114, 0, 1115, 0, 1116, 0, 1118};
    return inItem >= 0 && inItem < static_cast<std::int32_t>(std::size(kMessages)) ? kMessages[inItem] : 0;
}

OSStatus CXPlayListWaveEditorView::FinishCreate(QWidget* inParent)
{
    const auto fail = [](OSStatus inStatus) {
        DoErrorDebug("CXPlayListWaveEditorView::FinishCreate() FAILED", inStatus);
        return inStatus;
    };
    if (inParent == nullptr)
        return fail(kErrNilPointer);
    mParent = inParent;
    // The timeline: the scrolling track view and its ruler, the overview
    // strip and its ruler, the frame window over the overview.
    // Each view takes its placeholder's frame and bindings; the placeholder
    // is hidden.
    const auto make = [inParent]<class View>(View*& outView, OSType inSignature, std::int32_t inID) {
        QWidget* place = CXView::FindHIViewByID(inParent, {inSignature, inID});
        if (place == nullptr)
            return false;
        // The view becomes a child of the placeholder's parent, so the copied geometry refers to
        // the same origin and Qt deletes the view with that parent. The members are plain pointers
        // that own nothing.
        outView = new View(place->parentWidget());
        outView->setGeometry(place->geometry());
        outView->CopyBindingsKind(place);
        // Hidden rather than deleted, because the track view and overview placeholders are looked
        // up again below to make their scrollers.
        place->hide();
        outView->show();
        return true;
    };
    CXPLTimeRulerView* overviewRuler = nullptr;
    // The chain stops at the first placeholder that is missing; views made before it stay in the
    // window.
    if (!make(mScrollingView, CXPLWaveformScrollingGUI::kKind, 1100) || !make(mRuler, CXPLTimeRulerView::kKind, 1105) ||
        !make(mOverview, CXPLWaveformOverviewGUI::kKind, 1410) ||
        !make(overviewRuler, CXPLTimeRulerView::kKind, 1420) ||
        !make(mFrameWindow, TypeCode("fwWV"), 1440))
        return fail(kErrNilPointer);
    // The track view and the overview each scroll in a scroller made on
    // their placeholder (which names the scroller's bars); the placeholder
    // then goes.
    const auto frame = [inParent](CXScrollableView* inView, OSType inSignature, std::int32_t inID,
                                  CXScrollerView*& outScroller) -> OSStatus {
        QWidget* place = CXView::FindHIViewByID(inParent, {inSignature, inID});
        if (place == nullptr)
            return kErrNilPointer;
        outScroller = CXViewCreator::Create<CXScrollerView>(place);
        if (outScroller == nullptr)
            return kErrNilPointer;
        outScroller->show();
        // The status is held until the placeholder is deleted, so the placeholder goes whether or
        // not the view could be installed.
        const OSStatus status = outScroller->InstallView(inView);
        delete place;
        return status;
    };
    if (const OSStatus status = mScrollingView->SetTimeRuler(mRuler); status != kStatusNoErr)
        return fail(status);
    if (const OSStatus status = frame(mScrollingView, CXPLWaveformScrollingGUI::kKind, 1100, mScroller);
        status != kStatusNoErr)
        return fail(status);
    if (const OSStatus status = mOverview->SetTimeRuler(overviewRuler); status != kStatusNoErr)
        return fail(status);
    if (const OSStatus status = frame(mOverview, CXPLWaveformOverviewGUI::kKind, 1410, mOverviewScroller);
        status != kStatusNoErr)
        return fail(status);
    // The track view is the default zoom receiver. A different one from SetZoomReceiver has to be
    // set after this line, and before SetManagerSelf if the buttons are to reach it.
    mScrolling = mScrollingView;
    for (int index = 0; index < 5; ++index) {
        QWidget* place = CXView::FindHIViewByID(inParent, {CXButton::kKind, kZoomButtonIDs[index]});
        if (place == nullptr) {
            if (index == 0)
                continue; // the first zoom button may be left out
            return fail(kErrNilPointer);
        }
        // A button already bound to the placeholder is reused; a new one is made only if there is
        // none.
        mZoomButtons[index] = dynamic_cast<CXButton*>(CXView::GetXViewRef(place));
        if (mZoomButtons[index] == nullptr)
            mZoomButtons[index] = CXViewCreator::Create<CXButton>(place);
        if (mZoomButtons[index] == nullptr)
            return fail(kErrNilPointer);
        // The first four buttons send their own ID, the fifth sends the zoom to selection message.
        mZoomButtons[index]->SetValueMessage(index == 4 ? kZoomSelectionMessage : kZoomButtonIDs[index]);
    }
    for (int index = 0; index < 3; ++index) {
        mClickModeButtons[index] = CXViewCreator::FindOrCreate<CXToggleButton>(inParent, kClickModeButtons[index]);
        if (mClickModeButtons[index] == nullptr)
            return fail(kErrNilPointer);
        // The ID doubles as the message, and the index in kClickModeButtons is the click mode
        // itself.
        mClickModeButtons[index]->SetValueMessage(kClickModeButtons[index]);
        mClickModeButtons[index]->AddListener(this);
    }
    QWidget* menuButton = CXView::FindHIViewByID(inParent, {TypeCode("plWE"), kMsgZoomMenu});
    if (menuButton == nullptr)
        return fail(kErrNilPointer);
    mZoomMenu = std::make_unique<CXBevelController>(menuButton);
    mZoomMenu->SetControlCommandID(kMsgZoomMenu);
    // The button is the menu's Qt parent and deletes it; mZoomMenu owns only the controller.
    if (mZoomMenu->GetMacMenuH() == nullptr)
        mZoomMenu->SetMacMenuH(new QMenu(menuButton));
    // A menu that already has items is kept as it is. Separators count as items here, so moving an
    // entry or a dash also means changing the table in ZoomMenuItemToMessage.
    if (mZoomMenu->GetMacMenuH()->actions().isEmpty()) {
        const char* items[] = {"Zoom to Playback (All Views)", "Full Zoom Out", "-", "Vertical Full Zoom Out", "-",
                               "Full Zoom Out Both", "-", "Zoom to Selected Regions", "-", "Zoom to Playback"};
        for (const char* item : items) {
            // Only the first character is tested, so a label must not begin with a dash.
            if (item[0] == '-')
                mZoomMenu->AppendMenuSeparator();
            else
                mZoomMenu->AppendMenu(item, true);
        }
    }
    mZoomMenu->AddReceiver(this);
    return kStatusNoErr;
}

OSStatus CXPlayListWaveEditorView::SetManagerSelf()
{
    CPlayList* playList = GetPlayList();
    // From here each step runs only while the status is good: the first failure skips the rest, is
    // logged once at the end and is returned.
    OSStatus status = playList == nullptr ? kErrNilPointer : kStatusNoErr;
    if (status == kStatusNoErr && mOverview != nullptr)
        status = mOverview->Initialize(playList);
    if (status == kStatusNoErr && mScrollingView != nullptr)
        status = mScrollingView->Initialize(playList);
    // The buttons call the receiver directly, so their messages do not pass through this class.
    // The first button may be null.
    if (status == kStatusNoErr && mScrolling != nullptr)
        for (CXButton* button : mZoomButtons)
            if (button != nullptr)
                button->AddListener(mScrolling);
    if (status == kStatusNoErr)
        status = SetMouseRegionClickModeBtns(CPlayList::GetMouseRegionClickMode());
    // Both views share the one frame window, and they get it only after both have been initialised
    // with the PlayList.
    if (status == kStatusNoErr && mFrameWindow != nullptr && mOverview != nullptr && mScrollingView != nullptr) {
        mOverview->SetFrameWindowView(mFrameWindow);
        mScrollingView->SetFrameWindowView(mFrameWindow);
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CXPlayListWaveEditorView::SetManagerSelf() FAILED", status);
    return status;
}

OSStatus CXPlayListWaveEditorView::SetMouseRegionClickModeBtns(std::int32_t inMode)
{
    if (inMode < 0 || inMode > 2)
        return kStatusBadArgument;
    // Receiving is off while the values are set, so that they do not come back as presses and
    // issue another command. Mode 1 sets the toggles to 0, 1, 0.
    const bool wasReceiving = IsReceiving();
    StopReceiving();
    for (int index = 0; index < 3; ++index)
        if (mClickModeButtons[index] != nullptr)
            mClickModeButtons[index]->SetValue(index == inMode ? 1 : 0, false);
    if (wasReceiving)
        StartReceiving();
    return kStatusNoErr;
}

void CXPlayListWaveEditorView::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // The mode is read from CPlayList, not from the parameter. Position changes are dropped here
    // and do not reach the base class.
    if (inMessage == kPLCmdSetMouseClickMode)
        SetMouseRegionClickModeBtns(CPlayList::GetMouseRegionClickMode());
    else if (inMessage != kPLCmdPositionChanged)
        CManagerGUI::ListenFromManager(inMessage, inParam);
}

OSStatus CXPlayListWaveEditorView::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return kStatusNoErr;
    for (std::int32_t mode = 0; mode < 3; ++mode) {
        if (inMessage == kClickModeButtons[mode]) {
            // The command gets the address of the loop variable, which is harmless to the loop
            // because the method returns right after it.
            playList->DoCommand(kPLCmdSetMouseClickMode, &mode);
            // A toggle pressed again stays on: the mode is shown again.
            SetMouseRegionClickModeBtns(CPlayList::GetMouseRegionClickMode());
            return kStatusNoErr;
        }
    }
    // The parameter points to the chosen item's number: item 8 reaches the receiver as message
    // 1116.
    if (inMessage == kMsgZoomMenu && inParam != nullptr && mScrolling != nullptr && mZoomMenu != nullptr)
        return mScrolling->ListenToMessageFromController(
            ZoomMenuItemToMessage(*static_cast<const std::int32_t*>(inParam)), nullptr);
    return kStatusNoErr;
}
