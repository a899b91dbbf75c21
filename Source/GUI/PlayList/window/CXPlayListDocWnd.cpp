/*
 * Builds the PlayList window's views on placeholders found by kind and ID in the loaded interface,
 * binds them to one PlayList and turns button messages into document commands. Initialize checks
 * that the interface and the PlayList are there, then BuildViews makes pictures, controls, split
 * views, tables, editor pane and buttons in that order and stops at the first error. After that
 * the window reacts: a button's message goes through the kButtons table to the command handler, a
 * resize refits the content and centres the control groups, and a close is first offered to the
 * handler as a command.
 */
#include "CXPlayListDocWnd.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>

#include <QResizeEvent>

#include "CAppError.h"
#include "CCommandHandler.h"
#include "CPlayList.h"
#include "CXAlert.h"
#include "CXAudioBusSetterGUI.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXAudioGeneratorPlayCtrlGUI.h"
#include "CXButton.h"
#include "CXImage.h"
#include "CXPlayListCDTracksGUI.h"
#include "CXPlayListPositionGUI.h"
#include "CXPlayListRegionListGUI.h"
#include "CXPlayListWaveEditorView.h"
#include "CXScrollerView.h"
#include "CXSplitView.h"
#include "CXViewCreator.h"
#include "CXWindowedApplication.h"
#include "StatusCodes.h"

namespace {

// Views are looked up by kind and ID together, so one number can serve several kinds: 1000 is used
// for a picture, for the region list and for the first control group.
constexpr OSType kGroupSignature = TypeCode("plWD");
constexpr const char* kInitFailure =
    "Sorry, an error occurred during the initialization of this module. It was not possible to proceed to open it.";

// A table made on its placeholder, bound to the PlayList and framed by a
// scroller made on the same placeholder.
template <class Table>
OSStatus MakeTable(QWidget* inPlaceholder, CPlayList* inPlayList, Table** outTable)
{
    *outTable = CXViewCreator::Create<Table>(inPlaceholder);
    if (*outTable == nullptr)
        return kErrNilPointer;
    // The caller's pointer is already set here, so a table whose binding fails is still unbound by
    // the window's destructor.
    if (const OSStatus status = (*outTable)->SetManager(inPlayList); status != kStatusNoErr)
        return status;
    CXScrollerView* scroller = CXViewCreator::Create<CXScrollerView>(inPlaceholder);
    if (scroller == nullptr)
        return kErrNilPointer;
    return scroller->InstallView(*outTable);
}

} // namespace

CXPlayListDocWnd::CXPlayListDocWnd(CCommandHandler* inHandler, QWidget* inParent, const std::string& inWindowName)
    : CXDocWindow(inWindowName, kInterfaceFile, inHandler, inParent)
{
}

CXPlayListDocWnd::~CXPlayListDocWnd()
{
    // The model views leave the PlayList before the window's views go.
    mTransport.reset();
    mPosition.reset();
    mGain.reset();
    mEditorPane.reset();
    mBusSelector.reset();
    // The tables are held by plain pointers and are not deleted here; a null manager only unbinds
    // them. Either pointer is null when its placeholder was not found or the build stopped
    // earlier.
    if (mRegionList != nullptr)
        mRegionList->SetManager(nullptr);
    if (mCDTracks != nullptr)
        mCDTracks->SetManager(nullptr);
}

CXButton* CXPlayListDocWnd::GetButton(std::int32_t inMessage) const
{
    // mButtons runs parallel to kButtons, so the index found in one is valid in the other. The
    // result is null for an unknown message, and also for a known one whose button has not been
    // made.
    for (std::size_t index = 0; index < std::size(kButtons); ++index)
        if (kButtons[index].message == inMessage)
            return mButtons[index];
    return nullptr;
}

OSStatus CXPlayListDocWnd::Initialize(CPlayList* inPlayList)
{
    OSStatus status = kStatusNoErr;
    // A window that is not loaded but reports no load error still gets kStatusMissingObject, so
    // success is returned only after BuildViews has run through.
    if (!IsLoaded())
        status = GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kStatusMissingObject;
    else if (inPlayList == nullptr)
        status = kErrNilPointer;
    else
        status = BuildViews(inPlayList);
    // The general text appears only when DoErrorByCode returns false for the status; the caller
    // gets the status in both cases.
    if (status != kStatusNoErr && !CAppError::DoErrorByCode(status, 0))
        DoErrorByID("AppErrors", kInitFailure, 0);
    return status;
}

OSStatus CXPlayListDocWnd::BuildViews(CPlayList* inPlayList)
{
    setAcceptDrops(true);
    QWidget* root = GetRootControl();
    if (root == nullptr)
        return kErrNilPointer;
    // Each search walks the whole window: the pictures' and the buttons'
    // places are found in one walk each (a view made in one place changes
    // no other's).
    std::array<std::int32_t, 22> imageIDs{};
    // Fills in the IDs 1000 to 1021.
    std::iota(imageIDs.begin(), imageIDs.end(), 1000);
    const std::map<std::int32_t, QWidget*> imagePlaces = CXView::FindHIViewsByID(root, CXImage::kKind, imageIDs);
    // Pictures are optional: a missing place or a failed creation is passed over without an error.
    // Lowering puts a picture behind its siblings so that it does not cover the controls.
    for (std::int32_t id : imageIDs)
        if (const auto place = imagePlaces.find(id); place != imagePlaces.end())
            if (CXView* image = CXViewCreator::Create<CXImage>(place->second))
                image->lower();

    // The controls here follow one pattern: make the object, let it find its views under the root,
    // then bind it to the PlayList. The member holds the object before either call can fail, so
    // the destructor releases it in any case.
    mGain = std::make_unique<CXAudioGeneratorGainCtrlGUI>();
    if (const OSStatus status = mGain->FinishCreate(root); status != kStatusNoErr)
        return status;
    if (const OSStatus status = mGain->SetManager(inPlayList); status != kStatusNoErr)
        return status;
    mTransport = std::make_unique<CXAudioGeneratorPlayCtrlGUI>();
    if (const OSStatus status = mTransport->FinishCreate(root); status != kStatusNoErr)
        return status;
    if (const OSStatus status = mTransport->SetManager(inPlayList); status != kStatusNoErr)
        return status;
    mPosition = std::make_unique<CXPlayListPositionGUI>();
    if (const OSStatus status = mPosition->FinishCreate(root); status != kStatusNoErr)
        return status;
    if (const OSStatus status = mPosition->SetManager(inPlayList); status != kStatusNoErr)
        return status;
    mBusSelector = std::make_unique<CXAudioBusSetterGUI>();
    if (const OSStatus status = mBusSelector->FinishCreate(root); status != kStatusNoErr)
        return status;
    if (const OSStatus status = mBusSelector->SetManager(inPlayList); status != kStatusNoErr)
        return status;

    // A split view without a placeholder is left out and its pointer stays null, which the later
    // steps test; a placeholder on which creation fails ends the build.
    if (QWidget* place = CXView::FindHIViewByID(root, {CXSplitView::kKind, 1100})) {
        mOuterSplit = CXViewCreator::Create<CXSplitView>(place);
        if (mOuterSplit == nullptr)
            return kErrNilPointer;
    }
    if (QWidget* place = CXView::FindHIViewByID(root, {CXSplitView::kKind, 1111})) {
        mInnerSplit = CXViewCreator::Create<CXSplitView>(place);
        if (mInnerSplit == nullptr)
            return kErrNilPointer;
    }
    // The split views nest: the outer one holds the editor group 1110 as A and the inner split as
    // B, and the inner one holds panes 1101 and 1102.
    if (mOuterSplit != nullptr && mInnerSplit != nullptr)
        mOuterSplit->SetSubViewB(mInnerSplit);
    QWidget* editorGroup = CXView::FindHIViewByID(root, {kGroupSignature, 1110});
    if (editorGroup != nullptr && mOuterSplit != nullptr)
        mOuterSplit->SetSubViewA(editorGroup);
    if (QWidget* place = CXView::FindHIViewByID(root, {CXPlayListRegionListGUI::kKind, 1000}))
        if (const OSStatus status = MakeTable(place, inPlayList, &mRegionList); status != kStatusNoErr)
            return status;
    if (QWidget* pane = CXView::FindHIViewByID(root, {kGroupSignature, 1101}); pane != nullptr && mInnerSplit != nullptr)
        mInnerSplit->SetSubViewA(pane);
    if (QWidget* place = CXView::FindHIViewByID(root, {CXPlayListCDTracksGUI::kKind, 1001}))
        if (const OSStatus status = MakeTable(place, inPlayList, &mCDTracks); status != kStatusNoErr)
            return status;
    if (QWidget* pane = CXView::FindHIViewByID(root, {kGroupSignature, 1102}); pane != nullptr && mInnerSplit != nullptr)
        mInnerSplit->SetSubViewB(pane);

    mEditorPane = std::make_unique<CXPlayListWaveEditorView>();
    // The editor pane looks for its views from the outer split, or from the root if there is none,
    // so it comes after the split has received its panes.
    if (const OSStatus status = mEditorPane->FinishCreate(mOuterSplit != nullptr ? mOuterSplit : root);
        status != kStatusNoErr)
        return status;
    if (const OSStatus status = mEditorPane->SetManager(inPlayList); status != kStatusNoErr)
        return status;

    std::array<std::int32_t, std::size(kButtons)> buttonIDs{};
    for (std::size_t index = 0; index < std::size(kButtons); ++index)
        buttonIDs[index] = kButtons[index].message;
    const std::map<std::int32_t, QWidget*> buttonPlaces = CXView::FindHIViewsByID(root, CXButton::kKind, buttonIDs);
    for (std::size_t index = 0; index < std::size(kButtons); ++index) {
        const auto place = buttonPlaces.find(kButtons[index].message);
        // A button missing from the interface is no error; its slot stays null.
        if (place == buttonPlaces.end())
            continue;
        mButtons[index] = CXViewCreator::Create<CXButton>(place->second);
        if (mButtons[index] == nullptr)
            return kErrNilPointer;
        // The button sends its own table message, which is what ListenToMessageFromController
        // looks up: 2214, for example, becomes command 1711.
        mButtons[index]->SetValueMessage(kButtons[index].message);
        mButtons[index]->AddListener(this);
        // The marker tool belongs to audio file windows: nothing on the
        // PlayList takes its command, so the button is offered greyed.
        if (kButtons[index].command == kCmdMarkerTool)
            mButtons[index]->setEnabled(false);
    }
    // The window may become smaller than its interface file (a small
    // screen); the views follow its size through their bindings.
    setMinimumSize(std::min(minimumWidth(), kMinimumWidth), std::min(minimumHeight(), kMinimumHeight));
    // Comes after the minimum size is lowered, because Qt holds a window to its minimum. A minimum
    // width of 1000 drops to 760, while one of 600 stays.
    MaximazeWindowToMainDisplay(kLeftMargin, kTopMargin);
    return kStatusNoErr;
}

OSStatus CXPlayListDocWnd::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // A message from the table counts as handled even without a command handler, and the command's
    // own result is not passed on. Other messages go to the base class.
    for (const ButtonCommand& button : kButtons) {
        if (button.message == inMessage) {
            if (CCommandHandler* handler = GetCommandHandler())
                handler->ObeyCommand(button.command, nullptr);
            return kStatusNoErr;
        }
    }
    return CReceiver::ListenToMessageFromController(inMessage, inParam);
}

void CXPlayListDocWnd::Close()
{
    // The program's quit closes every window; only then does this one close.
    if (const CXWindowedApplication* application = CXWindowedApplication::GetWindowedApplication();
        application != nullptr && application->GetState() == CXWindowedApplication::kQuitting) {
        CXWindow::Close();
        return;
    }
    // Outside a quit the handler decides: if it takes the command, nothing more is done here. The
    // window hides itself only when there is no handler or the command is refused.
    CCommandHandler* handler = GetCommandHandler();
    if (handler == nullptr || !handler->ObeyCommand(kCmdCloseWindow, nullptr))
        hide();
}

void CXPlayListDocWnd::BoundsChanged(int inOldWidth, int inNewWidth)
{
    // A change of height alone moves nothing. A failed centring is only reported as a debug error,
    // and the resize goes on.
    if (inOldWidth != inNewWidth && !CentreControlGroups(kGroupSignature, 1000, inNewWidth))
        DoErrorDebug("CXPlayListDocWnd::BoundsChanged FAILED", kErrNilPointer);
}

void CXPlayListDocWnd::resizeEvent(QResizeEvent* inEvent)
{
    CXDocWindow::resizeEvent(inEvent);
    FitContentTo(inEvent->size());
    // Qt gives an invalid old size on a widget's first resize event, so there is no old width to
    // compare and centring is skipped. It runs after the content is fitted, so the groups are
    // placed last, for the new width.
    if (inEvent->oldSize().isValid())
        BoundsChanged(inEvent->oldSize().width(), inEvent->size().width());
}
