/*
 * Runs the sheet in which an off-line effect is set up, previewed and then confirmed or cancelled.
 * ExecuteDialog creates the sheet, and Initialize binds the balance slider, program controls,
 * preview transport and the effect's own view before the sheet is shown. The processing record is
 * kept in mMessage, whose address goes to the owner with the OK and Cancel commands. Hiding or
 * destroying the sheet first stops the preview and waits until the render cycles have left the
 * effect.
 */
#include "CXOffLineEfxPlugDLG.h"

#include <algorithm>

#include <QDialog>
#include <QMenu>

#include "CAEPreviewer.h"
#include "CAppError.h"
#include "CAudioEffect.h"
#include "CAudioEffectPrgControl.h"
#include "CAudioRenderEpoch.h"
#include "CXAudioEffectGUI.h"
#include "CXAudioEffectPrgCntrlGUI.h"
#include "CXEffectViewClasses.h"
#include "CXEfxPreviewTransportGUI.h"
#include "CXInterfaceFile.h"
#include "CXMenuController.h"
#include "CXPlugInEditorGUI.h"
#include "CXStandardSlider.h"
#include "CXViewCreator.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kSheetArea = TypeCode("oepD");
constexpr ControlID kBalanceArea{kSheetArea, 2100};
constexpr ControlID kBalanceSlider{kSheetArea, 2101};
constexpr ControlID kProgramArea{TypeCode("epcG"), 2000};
constexpr ControlID kTransportArea{TypeCode("aspG"), 2200};
// The items are appended to the file menu in this order.
const char* const kFileMenuItems[] = {"Load Preset...", "Save Preset...", "Load Bank...", "Save Bank..."};

} // namespace

CXOffLineEfxPlugDLG::CXOffLineEfxPlugDLG(QWidget* inParentWindow, CCommandHandler* inOwner)
    : CXSheetDLG(kWindowName, kInterfaceFile, inParentWindow, inOwner)
{
}

// The order matters: the preview stops first, then the transport goes while the previewer it is
// bound to is still held, and then the reference taken in Initialize is given back.
CXOffLineEfxPlugDLG::~CXOffLineEfxPlugDLG()
{
    StopPreview();
    mTransport.reset();
    if (mPreviewer != nullptr)
        mPreviewer->Release(this);
    // The effect view goes first, while the sheet is still in its dialog: a
    // plug-in editor's native window must not outlive the window it is in
    // when the dialog lets the sheet go.
    delete mEffectView;
    mEffectView = nullptr;
}

// On failure the half-built sheet is deleted here and outSheet is left untouched. On success the
// sheet lives on after the call, and outSheet may be null if the caller does not need it.
OSStatus CXOffLineEfxPlugDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                            const CXViewNibInfoID& inView, CAudioEffect* inEffect,
                                            CAEPreviewer* inPreviewer, bool inBalance, bool inPrograms,
                                            const CEditorProcessing::ProcessEfxMsg& inMessage,
                                            CXOffLineEfxPlugDLG** outSheet)
{
    if (inEffect == nullptr || inOwner == nullptr)
        return kErrNilPointer;
    auto* sheet = new CXOffLineEfxPlugDLG(inParentWindow, inOwner);
    const OSStatus status = sheet->Initialize(inView, inEffect, inPreviewer, inBalance, inPrograms, inMessage);
    if (status != kStatusNoErr) {
        DoErrorDebug("CXOffLineEfxPlugDLG::ExecuteDialog failed", status);
        delete sheet;
        return status;
    }
    sheet->Show();
    if (outSheet != nullptr)
        *outSheet = sheet;
    return kStatusNoErr;
}

OSStatus CXOffLineEfxPlugDLG::EmbedEffectView(const CXViewNibInfoID& inView)
{
    OSStatus status = kStatusNoErr;
    CXAudioEffectGUI* view = CXEffectViewClasses::LoadEffectView(inView, GetRootControl(), &status);
    // Without a view the loader's own status goes back to the caller, and mEffectView keeps its
    // value.
    if (view == nullptr)
        return status;
    mEffectView = view;
    return kStatusNoErr;
}

// Each step that fails throws, and the catch turns it into a status. Members not reached yet are
// still null, which the destructor copes with when ExecuteDialog deletes the sheet.
OSStatus CXOffLineEfxPlugDLG::Initialize(const CXViewNibInfoID& inView, CAudioEffect* inEffect,
                                         CAEPreviewer* inPreviewer, bool inBalance, bool inPrograms,
                                         const CEditorProcessing::ProcessEfxMsg& inMessage)
{
    try {
        LException::ThrowIfError(FinishCreate());
        QWidget* root = LException::ThrowIfNil(GetRootControl());
        LException::ThrowIfNil(inEffect);
        if (inMessage.prms == nullptr || inMessage.selection == nullptr)
            LException::Throw(kErrNilPointer);
        // The record is copied before the commands are set up, because they carry the address of
        // this member and are used long after inMessage may be gone.
        mMessage = inMessage;
        if (inPreviewer != nullptr) {
            // The reference is held under this sheet's name and is given back with the same
            // pointer in the destructor.
            inPreviewer->AddRef(this);
            mPreviewer = inPreviewer;
        }
        ObeyCommandStruct ok{kCmdConfirmOffLineEffect, &mMessage};
        ObeyCommandStruct cancel{kCmdCancelOffLineEffect, &mMessage};
        SetOKCmd(&ok);
        SetCancelCmd(&cancel);
        // Show and Hide get the effect back through GetManager, so it has to be bound before the
        // sheet is shown.
        LException::ThrowIfError(SetManager(inEffect));

        if (!inBalance)
            HideControlByID(kBalanceArea);
        if (!inPrograms)
            HideControlByID(kProgramArea);
        if (QWidget* slider = CXView::FindHIViewByID(root, kBalanceSlider); slider != nullptr) {
            mBalance = std::make_unique<CXSliderController>(slider);
            mBalance->SetTableMinValue(0.0);
            mBalance->SetTableMaxValue(1.0);
            if (!inBalance)
                slider->hide();
        }

        // The program model and its view are set up even if inPrograms is false; in that case
        // their area is merely hidden.
        mProgramModel = std::make_unique<CAudioEffectPrgControl>();
        mProgramModel->SetAudioEffect(inEffect);
        if (QWidget* area = CXView::FindHIViewByID(root, kProgramArea); area != nullptr) {
            mProgramView = std::make_unique<CXAudioEffectPrgCntrlGUI>();
            LException::ThrowIfError(mProgramView->FinishCreate(area));
            // A menu that already has four or more items is left alone, so that the preset
            // commands do not appear twice.
            if (CXMenuController* files = mProgramView->GetFileMenu(); files != nullptr && files->CountMenuItems() < 4) {
                if (files->GetMacMenuH() == nullptr)
                    files->SetMacMenuH(new QMenu(files->GetControlRef()));
                for (const char* item : kFileMenuItems)
                    files->AppendMenu(item, true);
            }
            LException::ThrowIfError(mProgramView->SetManager(mProgramModel.get()));
            mProgramView->SetUseSheetForPresetIO(false);
        }

        mTransport = std::make_unique<CXEfxPreviewTransportGUI>();
        QWidget* transport = CXView::FindHIViewByID(root, kTransportArea);
        // With a previewer the transport area is required and its absence fails the sheet. Without
        // a previewer the area is optional and gets hidden.
        if (mPreviewer != nullptr) {
            LException::ThrowIfError(mTransport->FinishCreate(LException::ThrowIfNil(transport)));
            LException::ThrowIfError(mTransport->SetManager(mPreviewer));
        } else if (transport != nullptr) {
            transport->hide();
        }

        LException::ThrowIfError(EmbedEffectView(inView));
        // The view is bound before the window is sized, since a view can take its size while
        // binding, as the send panel does with its column.
        LException::ThrowIfError(mEffectView->SetManager(inEffect));
        UpdateWindowSize();
        mEffectView->show();
        // The effect view gets the slider only if a balance was asked for, although the controller
        // exists in both cases.
        if (mBalance != nullptr && inBalance)
            mEffectView->SetEfxBalanceSlider(mBalance.get());
        if (const std::string title = inMessage.title; !title.empty())
            SetDescriptor(title);
    } catch (const LException& e) {
        DoErrorDebug("CXOffLineEfxPlugDLG::Initialize FAILED", e.GetErrorCode());
        return e.GetErrorCode();
    }
    return kStatusNoErr;
}

// Fits the sheet around the effect view: the side pane starts at the view's right edge, and the
// height does not fall below kMinimumHeight. A view 400 wide gives a window of 400 + kSideWidth,
// and with inMoveBack a visible host moves 200 to the left. Without an effect view nothing
// changes.
void CXOffLineEfxPlugDLG::UpdateWindowSize(bool inMoveBack)
{
    if (mEffectView == nullptr)
        return;
    const int width = mEffectView->width();
    const int height = mEffectView->height();
    if (QWidget* side = GetRootControl() != nullptr ? GetRootControl()->findChild<QWidget*>("side") : nullptr)
        side->move(width, 0);
    const QSize size(width + kSideWidth, std::max(height, kMinimumHeight));
    ResizeWindowTo(static_cast<std::int16_t>(size.width()), static_cast<std::int16_t>(size.height()));
    // The sheet's host window is what shows: it takes the size, and the move
    // that keeps it centred on its window once it shows (before that, the
    // host is centred on its parent when it opens).
    if (QDialog* host = GetHost(); host != nullptr) {
        host->resize(size);
        if (host->isVisible() && inMoveBack)
            host->move(host->pos() + QPoint(-(width / 2), 0));
    } else if (inMoveBack) {
        MoveWindowBy(static_cast<std::int16_t>(-(width / 2)), 0);
    }
}

OSStatus CXOffLineEfxPlugDLG::DoResizeEffectViewTo(std::int16_t inWidth, std::int16_t inHeight)
{
    return ResizeWindowTo(inWidth, inHeight);
}

// The sheet stays hidden when no effect is bound.
void CXOffLineEfxPlugDLG::Show()
{
    CAudioEffect* effect = dynamic_cast<CAudioEffect*>(GetManager());
    if (effect == nullptr) {
        DoErrorDebug(" CXOffLineEfxPlugDLG::ShowSelf FAILED", kErrNilPointer);
        return;
    }
    CXSheetDLG::Show();
    // The plug-in's editor goes into the editor view's native window once
    // that window exists; a refusal leaves the sheet as it is.
    if (auto* editor = dynamic_cast<CXPlugInEditorGUI*>(mEffectView); editor != nullptr)
        editor->OpenEditor();
    Invalidate();
}

// Does nothing without a previewer. It may run twice, from Hide and again from the destructor.
// Deactivating comes before the wait, so that the wait covers the cycles that began earlier.
void CXOffLineEfxPlugDLG::StopPreview()
{
    if (mPreviewer == nullptr)
        return;
    mPreviewer->DoCommand(kPreviewerCmdDeactivate, nullptr);
    // A cycle that started before the preview stopped may still be inside
    // the effect: the owner processes with it only after that cycle left.
    CAudioRenderEpoch::WaitForCyclesToLeave();
}

void CXOffLineEfxPlugDLG::Hide()
{
    StopPreview();
    // The editor is closed after the preview has stopped and while its window is still there.
    if (auto* effect = dynamic_cast<CAudioEffect*>(GetManager()); effect != nullptr && effect->IsEditorOpen())
        effect->EditorClose();
    CXSheetDLG::Hide();
}

OSStatus CXOffLineEfxPlugDLG::DoClose()
{
    // The base class closes first, because the OK and Cancel commands point at mMessage and need
    // its contents until they are answered.
    const OSStatus status = CXSheetDLG::DoClose();
    // The owner has answered: the sheet lets the record and its selection go.
    mMessage = CEditorProcessing::ProcessEfxMsg{};
    return status;
}

void CXOffLineEfxPlugDLG::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (inMessage == kEfxAnnounceEditorResize) {
        // The editor's new size: the view takes it and the sheet follows.
        const QSize size = CXPlugInEditorGUI::SizeOf(static_cast<const float*>(inParam));
        // A view that is not a plug-in editor, or an invalid size, leaves the layout as it is.
        if (auto* editor = dynamic_cast<CXPlugInEditorGUI*>(mEffectView); editor != nullptr && size.isValid()) {
            editor->SetEditorSize(size);
            // False keeps the sheet where it is, so repeated resizing by the editor does not push
            // it to the left.
            UpdateWindowSize(false);
        }
        Invalidate();
    }
    // The resize message is passed on as well, like the others.
    CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
}
