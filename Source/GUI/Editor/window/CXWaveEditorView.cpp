/*
 * Assembles the wave editor from placeholder widgets and connects its parts. FinishCreate builds
 * the scrolling waveform, overview, zoom buttons, zoom menu and info line; Initialize, which must
 * follow it, binds them to a sample and adds the marker layer. Zoom and mouse mode buttons send
 * their messages straight to the scrolling view, while zoom menu choices come here first and are
 * translated. The scrolling view reports mouse mode changes back to this view, which sets the two
 * mode buttons to match.
 */
#include "CXWaveEditorView.h"

#include <cmath>
#include <cstdio>

#include <QMenu>
#include <QScrollBar>

#include "CAudioSample.h"
#include "CXAudioSampleFrameWindowView.h"
#include "CXAudioSampleOverviewGUI.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXButton.h"
#include "CXControl.h"
#include "CXEditorMarkerLayer.h"
#include "CXImage.h"
#include "CXLevelRulerView.h"
#include "CXMenuController.h"
#include "CXRulerCornerView.h"
#include "CXScrollerView.h"
#include "CXTextControl.h"
#include "CXTimeRulerView.h"
#include "CXViewCreator.h"
#include "CXWindow.h"
#include "RoundedNumbers.h"
#include "StatusCodes.h"

namespace {

// Answer of DoUpdateAudioFileInfo while there is no info line to write to.
constexpr OSStatus kStatusNoInfoLine = -10245;

// The array reference accepts exactly four characters plus the terminator, so a kind of another
// length does not compile.
QWidget* Find(QWidget* inRoot, const char (&inKind)[5], std::int32_t inID)
{
    return CXView::FindHIViewByID(inRoot, {TypeCode(inKind), inID});
}

// Pairs the ID of a button's placeholder with the message the button sends.
struct ZoomButton {
    std::int32_t id;
    std::int32_t message;
};
// ID and message are not always equal: button 1120 sends 1110 and button 1121 sends 1111.
constexpr ZoomButton kZoomButtons[5] = {{1103, 1103}, {1104, 1104}, {1120, 1110}, {1121, 1111}, {1106, 1106}};

} // namespace

CXWaveEditorView::CXWaveEditorView(QWidget* inParent) : CXView(inParent) {}

CXWaveEditorView::~CXWaveEditorView()
{
    // The marker layer was built on the scrolling view and the time ruler, so it goes first,
    // before the base destructor deletes the child widgets.
    mMarkers.reset();
}

OSStatus CXWaveEditorView::FinishCreate(QWidget* inPlaceholder)
{
    // Reports the failure and hands the same status back, so each check can return it in one step.
    const auto fail = [](OSStatus inStatus) {
        CXViewCreator::ReportFailure("CXWaveEditorView::FinishCreate() FAILED", inStatus);
        return inStatus;
    };
    if (const OSStatus status = CXView::FinishCreate(inPlaceholder); status != kStatusNoErr)
        return fail(status);
    if (inPlaceholder == nullptr)
        return fail(kErrNilPointer);
    QWidget* window = inPlaceholder->window();
    // These images are searched from the window, not just below the placeholder, and are optional:
    // an ID that is not found is skipped.
    for (std::int32_t id = 2000; id <= 2006; ++id)
        if (QWidget* image = Find(window, "cImg", id)) {
            if (CXView* made = CXViewCreator::Create<CXImage>(image))
                made->raise();
        }

    // The scrolling view with its rulers and scroll bar.
    QWidget* container = Find(inPlaceholder, "Cxvw", 1100);
    QWidget* scrollingPlace = Find(inPlaceholder, "assG", 1102);
    if (container == nullptr || scrollingPlace == nullptr)
        return fail(kErrNilPointer);
    container->setParent(this);
    // In Qt setParent hides a widget, so it has to be shown again. The same holds for the overview
    // box and the menu button below.
    container->show();
    // The scrolling view makes the rulers its placeholder names.
    const QRect frame = scrollingPlace->geometry();
    mScrolling = CXViewCreator::Create<CXAudioSampleScrollingGUI>(scrollingPlace, container);
    if (mScrolling == nullptr)
        return fail(kErrNilPointer);
    // The rulers belong to the scrolling view, so they can be fetched only after it exists.
    mTimeRuler = mScrolling->GetTimeRuler();
    mLevelRuler = mScrolling->GetLevelRuler();
    mRulerCorner = CXViewCreator::FindOrCreate<CXRulerCornerView>(container, 1108);
    mScroller = new CXScrollerView(container);
    // The scroller takes over the area of the scrolling view's placeholder, measured before that
    // placeholder was given to the creator.
    mScroller->setGeometry(frame);
    mScroller->CopyBindingsKind(mScrolling);
    mScroller->show();
    mScroller->InstallView(mScrolling);
    // The bar is optional. qobject_cast gives null for a missing widget or one of another class,
    // and the call is then skipped.
    if (auto* bar = qobject_cast<QScrollBar*>(Find(container, "sBar", 1102)))
        mScroller->SetScrollBars(bar, nullptr);

    // The overview strip and its frame window.
    QWidget* overviewBox = Find(inPlaceholder, "Cxvw", 20100);
    QWidget* overviewPlace = Find(inPlaceholder, "asoG", 1410);
    QWidget* framePlace = Find(inPlaceholder, "asFW", 1440);
    if (overviewBox == nullptr || overviewPlace == nullptr || framePlace == nullptr)
        return fail(kErrNilPointer);
    overviewBox->setParent(this);
    overviewBox->show();
    mOverview = CXViewCreator::Create<CXAudioSampleOverviewGUI>(overviewPlace, overviewBox);
    mFrameWindow = CXViewCreator::Create<CXAudioSampleFrameWindowView>(framePlace, overviewBox);
    if (mOverview == nullptr || mFrameWindow == nullptr)
        return fail(kErrNilPointer);

    // All five buttons are required; the first missing one ends the creation with an error. They
    // get their listener later, in Initialize.
    for (int index = 0; index < 5; ++index) {
        QWidget* place = Find(inPlaceholder, "cBtn", kZoomButtons[index].id);
        if (place == nullptr)
            return fail(kErrNilPointer);
        mZoomButtons[index] = CXViewCreator::Create<CXButton>(place, this);
        if (mZoomButtons[index] == nullptr)
            return fail(kErrNilPointer);
        mZoomButtons[index]->SetValueMessage(kZoomButtons[index].message);
    }
    // The zoom menu is optional, unlike the buttons above and the info line below.
    if (QWidget* menuButton = Find(inPlaceholder, "wvED", kZoomMenuID)) {
        menuButton->setParent(this);
        menuButton->show();
        mZoomMenu = std::make_unique<CXBevelController>(menuButton);
        mZoomMenu->SetControlCommandID(kZoomMenuID);
        // A menu the control already has is kept. A new one is a child of the button, which
        // deletes it.
        if (mZoomMenu->GetMacMenuH() == nullptr)
            mZoomMenu->SetMacMenuH(new QMenu(menuButton));
        // Filling only an empty menu avoids doubling the items of an existing one.
        if (mZoomMenu->GetMacMenuH()->actions().isEmpty()) {
            // ZoomMenuItemToMessage relies on these positions, counted from 1 with the separators
            // included. Inserting or moving an entry means changing that switch as well.
            const char* items[] = {"Zoom to Playback (All Views)", "Full Zoom Out", "-", "Vertical Full Zoom Out",
                                   "-", "Full Zoom Out Both", "-", "Zoom to Selection", "Zoom to Loop", "-",
                                   "Zoom to Playback", "Zoom to Edit Position"};
            for (const char* item : items) {
                if (item[0] == '-')
                    mZoomMenu->AppendMenuSeparator();
                else
                    mZoomMenu->AppendMenu(item, true);
            }
        }
        mZoomMenu->AddReceiver(this);
    }
    QWidget* infoPlace = Find(inPlaceholder, "TxCT", 3300);
    mInfo = infoPlace != nullptr ? CXViewCreator::Create<CXTextControl>(infoPlace, this) : nullptr;
    if (mInfo == nullptr)
        return fail(kErrNilPointer);
    return kStatusNoErr;
}

// Steps run in order and the first error returns at once, leaving the earlier steps done. The
// scrolling view is required; the overview, corner and frame window are passed over when absent.
OSStatus CXWaveEditorView::Initialize(CAudioSample* inSample, CXWindow* inWindow)
{
    if (inSample == nullptr || inWindow == nullptr)
        return kErrNilPointer;
    mWindow = inWindow;
    if (mOverview != nullptr)
        if (const OSStatus status = mOverview->Initialize(inSample); status != kStatusNoErr)
            return status;
    if (mScrolling == nullptr)
        return kErrNilPointer;
    if (const OSStatus status = mScrolling->Initialize(inSample); status != kStatusNoErr)
        return status;
    if (mRulerCorner != nullptr)
        mRulerCorner->Initialize(mScrolling);
    for (CXButton* button : mZoomButtons)
        if (button != nullptr)
            button->AddListener(mScrolling);
    // These are still null if SetMouseModeButtons has not been called yet; it then adds the
    // listener itself.
    for (CXControl* button : mMouseModeButtons)
        if (button != nullptr)
            button->AddListener(mScrolling);
    // Listening starts before the mode is set, so that a mode message sent by the next call
    // already reaches this view.
    mScrolling->AddListener(this);
    mScrolling->DoSetMouseMode(CXAudioSampleScrollingGUI::kMouseModeSelection);
    // Made after the scrolling view has its sample, since the layer works on that view.
    mMarkers = std::make_unique<CXEditorMarkerLayer>(*mScrolling, mTimeRuler);
    if (const OSStatus status = mMarkers->Initialize(inSample); status != kStatusNoErr)
        return status;
    if (mFrameWindow != nullptr && mOverview != nullptr) {
        // The frame window and the overview are linked first, so the refresh and the update after
        // it find both in place.
        mFrameWindow->SetScrollingGUI(mScrolling);
        mOverview->SetFrameWindowView(mFrameWindow);
        mOverview->RefreshWaveformLength(true, true, true);
        mScrolling->UpdateFrameWindowView();
    }
    DoUpdateAudioFileInfo(inSample);
    return kStatusNoErr;
}

std::string CXWaveEditorView::AudioFileInfoText(CAudioSample* inSample)
{
    if (inSample == nullptr)
        return {};
    const OSType type = inSample->GetAudioFileType();
    std::string text;
    // Takes the four characters of the type code from the highest byte down: 0x41494646 gives
    // "AIFF". With a rate of 22254.545 and 16 bits the text becomes "AIFF-22254.545-16".
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((type >> shift) & 0xFF);
    // The rate as it is (22254.545 for a fractional one), as the file line
    // below shows it.
    text += "-" + FormatSampleRate(inSample->GetSamplingFreq()) + "-" +
            std::to_string(inSample->GetNumOfBitsPerSample());
    // Only 32-bit samples can be either integers or floats, so the suffix marks the float kind, as
    // in "-32f".
    if (inSample->GetNumOfBitsPerSample() == 32 && inSample->GetAre32BitsFloats() != 0)
        text += "f";
    return text;
}

OSStatus CXWaveEditorView::DoUpdateAudioFileInfo(CAudioSample* inSample)
{
    if (mInfo == nullptr)
        return kStatusNoInfoLine;
    // A null sample gives an empty text, which clears the line.
    mInfo->SetDescriptor(AudioFileInfoText(inSample));
    return kStatusNoErr;
}

// Items 3, 5, 7 and 10 are separators and, like any unknown position, give 0.
std::int32_t CXWaveEditorView::ZoomMenuItemToMessage(std::uint16_t inItem)
{
    switch (inItem) {
    case 1:
        return 1112;
    case 2:
        return 1113;
    case 4:
        return 1114;
    case 6:
        return 1115;
    case 8:
        return 1116;
    case 9:
        return 1117;
    case 11:
        return 1118;
    case 12:
        return 1119;
    default:
        return 0;
    }
}

void CXWaveEditorView::SetMouseModeButtons(CXControl* inSelection, CXControl* inDrawing)
{
    mMouseModeButtons[0] = inSelection;
    mMouseModeButtons[1] = inDrawing;
    // Before Initialize there is no sample yet. The buttons are just stored, and Initialize
    // connects them.
    if (mScrolling == nullptr || mScrolling->GetSample() == nullptr)
        return;
    for (CXControl* button : mMouseModeButtons)
        if (button != nullptr)
            button->AddListener(mScrolling);
    // The buttons may arrive after the mode was chosen, so they are set to the current one here.
    DoUpdateMouseMode(mScrolling->GetMouseMode() == CXAudioSampleScrollingGUI::kMouseModeDrawing
                          ? CXAudioSampleScrollingGUI::kMsgMouseModeDrawing
                          : CXAudioSampleScrollingGUI::kMsgMouseModeSelection);
}

OSStatus CXWaveEditorView::DoUpdateMouseMode(std::int32_t inModeMessage)
{
    CXControl* selection = mMouseModeButtons[0];
    CXControl* drawing = mMouseModeButtons[1];
    // Both buttons are needed to show a mode; with one missing there is nothing to update and no
    // error.
    if (selection == nullptr || drawing == nullptr)
        return kStatusNoErr;
    // Setting the values must not broadcast, as the scrolling view listens to these buttons and
    // would take the update for a click. The earlier state is remembered so that a button that was
    // already silent stays silent.
    const bool selectionWasBroadcasting = selection->StopBroadcasting();
    const bool drawingWasBroadcasting = drawing->StopBroadcasting();
    OSStatus status = kStatusNoErr;
    if (inModeMessage == CXAudioSampleScrollingGUI::kMsgMouseModeSelection) {
        selection->SetValue(1);
        drawing->SetValue(0);
    } else if (inModeMessage == CXAudioSampleScrollingGUI::kMsgMouseModeDrawing) {
        selection->SetValue(0);
        drawing->SetValue(1);
    } else {
        // An unknown message leaves both values alone, but broadcasting is still restored below
        // before the error is returned.
        status = kStatusBadArgument;
    }
    if (selectionWasBroadcasting)
        selection->StartBroadcasting();
    if (drawingWasBroadcasting)
        drawing->StartBroadcasting();
    return status;
}

OSStatus CXWaveEditorView::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage == CXAudioSampleScrollingGUI::kMsgMouseModeSelection ||
        inMessage == CXAudioSampleScrollingGUI::kMsgMouseModeDrawing)
        return DoUpdateMouseMode(inMessage);
    if (inMessage == kZoomMenuID && mScrolling != nullptr) {
        // The parameter points to the chosen item's position. Item 8, for example, is passed on as
        // message 1116, and a null parameter counts as item 0, which gives message 0.
        const std::int32_t item = inParam != nullptr ? *static_cast<const std::int32_t*>(inParam) : 0;
        return mScrolling->ListenToMessageFromController(ZoomMenuItemToMessage(static_cast<std::uint16_t>(item)),
                                                         nullptr);
    }
    return kStatusNoErr;
}
