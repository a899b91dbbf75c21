// The editor document's marker list drawer and loop window: made through
// the makers the editor window's side installs, shown and hidden by the
// document, hidden with it and brought back after a deactivation.

#include "CAudioFileEditorDoc.h"

#include <QApplication>

#include "CAppError.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CXAudioFileEditorWnd.h"
#include "CXDrawerWindow.h"
#include "CXMarkerMgrWnd.h"
#include "CXUndoRedoMgrWnd.h"
#include "CXWaveLoopWnd.h"
#include "StatusCodes.h"

namespace {

// The marker list drawer on the editor window's left edge.
CXWindow* MakeMarkerDrawer(CAudioFileEditorDoc& inDocument)
{
    auto* drawer = new CXMarkerMgrWnd(inDocument.GetDocWindow(), kWindowEdgeLeft);
    drawer->SetDrawerOffsets(0.0f, 16.0f);
    if (const OSStatus status = drawer->Initialize(inDocument.GetAudioSample()); status != kStatusNoErr) {
        DoErrorDebug("CAudioFileEditorDoc::CreateMarkerManagerWindow FAILED", status);
        delete drawer;
        return nullptr;
    }
    return drawer;
}

CAudioFileEditorDoc::SideWindowMaker& MarkerWindowMaker()
{
    static CAudioFileEditorDoc::SideWindowMaker sMaker = MakeMarkerDrawer;
    return sMaker;
}

// The loop editor, a tool window of the document.
CXWindow* MakeLoopWindow(CAudioFileEditorDoc& inDocument)
{
    auto* window = new CXWaveLoopWnd(&inDocument);
    if (const OSStatus status = window->Initialize(inDocument.GetAudioSample()); status != kStatusNoErr) {
        DoErrorDebug("CAudioFileEditorDoc::CreateLoopWindow FAILED", status);
        delete window;
        return nullptr;
    }
    return window;
}

CAudioFileEditorDoc::SideWindowMaker& LoopWindowMaker()
{
    static CAudioFileEditorDoc::SideWindowMaker sMaker = MakeLoopWindow;
    return sMaker;
}

// A drawer opens and closes on its window's edge; other windows show.
void ShowWindow(CXWindow* inWindow, bool inShow)
{
    if (inWindow == nullptr)
        return;
    if (auto* drawer = dynamic_cast<CXDrawerWindow*>(inWindow); drawer != nullptr)
        inShow ? drawer->Show() : drawer->Hide();
    else
        inWindow->setVisible(inShow);
}

bool IsShown(const QPointer<CXWindow>& inWindow)
{
    return inWindow && inWindow->isVisible();
}

// A window hidden by a deactivation that hides it remembers to come back;
// a drawer keeps the room its window gave it until then.
void HideForDeactivation(CXWindow* inWindow, bool& outReopen)
{
    if (inWindow == nullptr || !inWindow->ShouldHideOnDeactivated())
        return;
    outReopen = inWindow->isVisible();
    if (outReopen)
        inWindow->hide();
}

} // namespace

void CAudioFileEditorDoc::SetMarkerManagerWindowMaker(SideWindowMaker inMaker)
{
    // None puts the editor's own drawer back.
    MarkerWindowMaker() = inMaker ? std::move(inMaker) : SideWindowMaker(MakeMarkerDrawer);
}

void CAudioFileEditorDoc::SetLoopWindowMaker(SideWindowMaker inMaker)
{
    // None puts the editor's own loop window back.
    LoopWindowMaker() = inMaker ? std::move(inMaker) : SideWindowMaker(MakeLoopWindow);
}

OSStatus CAudioFileEditorDoc::CreateMarkerManagerWindow()
{
    // The drawer hangs on the document window.
    if (!mMarkerWindow && GetDocWindow() == nullptr)
        return kErrNilPointer;
    return MakeSideWindow(mMarkerWindow, MarkerWindowMaker());
}

OSStatus CAudioFileEditorDoc::MakeSideWindow(QPointer<CXWindow>& ioWindow, const SideWindowMaker& inMaker)
{
    if (ioWindow)
        return kStatusNoErr;
    if (mSample == nullptr || !inMaker)
        return kErrNilPointer;
    ioWindow = inMaker(*this);
    return ioWindow ? kStatusNoErr : kErrNilPointer;
}

bool CAudioFileEditorDoc::IsMarkerManagerWndVisible() const
{
    return IsShown(mMarkerWindow);
}

void CAudioFileEditorDoc::ShowHideMarkerManagerWnd(bool inShow)
{
    if (!mMarkerWindow && (!inShow || CreateMarkerManagerWindow() != kStatusNoErr))
        return;
    if (inShow) {
        // The drawer takes the undo history's place.
        ShowHideUndoRedoWnd(false);
        ShowWindow(mMarkerWindow, true);
    } else {
        ShowWindow(mMarkerWindow, false);
    }
}

OSStatus CAudioFileEditorDoc::CreateLoopWindow()
{
    return MakeSideWindow(mLoopWindow, LoopWindowMaker());
}

bool CAudioFileEditorDoc::IsLoopWndVisible() const
{
    return IsShown(mLoopWindow);
}

void CAudioFileEditorDoc::ShowHideLoopWnd(bool inShow)
{
    if (!inShow) {
        if (mLoopWindow)
            ShowWindow(mLoopWindow, false);
        return;
    }
    if (CreateLoopWindow() != kStatusNoErr)
        return;
    // The loop window edits the loop, not a selection.
    if (mSample != nullptr && mSample->IsThereAudioSelection()) {
        CAudioSelection none;
        SendSelection(&none, 0);
    }
    ShowWindow(mLoopWindow, true);
}

void CAudioFileEditorDoc::Hide()
{
    if (mMarkerWindow)
        ShowWindow(mMarkerWindow, false);
    if (mLoopWindow)
        ShowWindow(mLoopWindow, false);
    CAudioGeneratorDoc::Hide();
}

OSStatus CAudioFileEditorDoc::Activated()
{
    if (mMarkerWindowReopen && mMarkerWindow)
        ShowHideMarkerManagerWnd(true);
    if (mLoopWindowReopen && mLoopWindow)
        ShowWindow(mLoopWindow, true);
    mMarkerWindowReopen = false;
    mLoopWindowReopen = false;
    SetCurrentAudioGeneratorDoc(this);
    if (mUndoWindowReopen)
        ShowHideUndoRedoWnd(true);
    mUndoWindowReopen = false;
    // The user may have come back from changing the file's permissions (or
    // moving it) elsewhere: the file line says again whether Save can write it.
    if (CXAudioFileEditorWnd* window = GetEditorWindow(); window != nullptr)
        window->DoUpdateAudioFileInfo();
    return CDocument::Activated();
}

OSStatus CAudioFileEditorDoc::Deactivated()
{
    // The document's own side windows float over it: one of them taking the
    // focus (as a tool window does when it is shown) leaves them all up.
    if (QWidget* active = QApplication::activeWindow(); active != nullptr)
        if (active == mMarkerWindow.data() || active == mLoopWindow.data() ||
            active == static_cast<QWidget*>(GetUndoRedoWindow()))
            return kStatusNoErr;
    HideForDeactivation(mMarkerWindow.data(), mMarkerWindowReopen);
    HideForDeactivation(mLoopWindow.data(), mLoopWindowReopen);
    HideForDeactivation(GetUndoRedoWindow(), mUndoWindowReopen);
    return kStatusNoErr;
}

OSStatus CAudioFileEditorDoc::UnregisterCaller(void* inCaller)
{
    if (inCaller != nullptr && inCaller == static_cast<void*>(mLoopWindow.data())) {
        mLoopWindow = nullptr;
        return kStatusNoErr;
    }
    return CAudioGeneratorDoc::UnregisterCaller(inCaller);
}
