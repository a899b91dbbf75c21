#include "CXAudioFileEditorWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include <sys/statvfs.h>
#include <unistd.h>

#include <QLabel>
#include <QResizeEvent>

#include "CAudioFile.h"
#include "CAudioSample.h"
#include "CFile.h"
#include "CPhysicalFile.h"
#include "CAudioGeneratorManagerBase.h"
#include "CManager.h"
#include "CXAudioBusGUI.h"
#include "CXAudioBusSetterGUI.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXAudioGeneratorPlayCtrlGUI.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXButton.h"
#include "CXImage.h"
#include "CXPlaybackPositionGUI.h"
#include "RoundedNumbers.h"
#include "CXViewCreator.h"
#include "CWindowPlacement.h"
#include "CXWaveEditorView.h"
#include "CWindowBounds.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr ControlID kInfoLineID{TypeCode("info"), 1};
constexpr std::int32_t kWindowButtons[3] = {6000, 6001, 6002};
constexpr std::int32_t kWindowButtonCommands[3] = {4010, 1301, 40171};

} // namespace

CXAudioFileEditorWnd::CXAudioFileEditorWnd(const std::string& inWindowName, const std::string& inFileName,
                                           CCommandHandler* inHandler, QWidget* inParent)
    : CXDocWindow(inWindowName, inFileName, inHandler, inParent)
{
    mInfo = qobject_cast<QLabel*>(FindControlByID(kInfoLineID));
}

CXAudioFileEditorWnd::~CXAudioFileEditorWnd()
{
    mTransport.reset();
    mPosition.reset();
    mGain.reset();
    mBusSelector.reset();
    mBusStrip.reset();
    if (mSample != nullptr)
        mSample->Release(this);
}

OSStatus CXAudioFileEditorWnd::Initialize(CAudioSample* inSample)
{
    if (inSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    if (!IsLoaded())
        return GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kStatusMissingObject;
    if (inSample != mSample) {
        inSample->AddRef(this);
        if (mSample != nullptr)
            mSample->Release(this);
        mSample = inSample;
    }
    if (!mBuilt) {
        mBuilt = true;
        if (const OSStatus status = BuildViews(); status != kStatusNoErr)
            return status;
    }
    DoUpdateAudioFileInfo();
    return kStatusNoErr;
}

OSStatus CXAudioFileEditorWnd::BuildViews()
{
    QWidget* root = GetRootControl();
    if (root == nullptr)
        return kErrNilPointer;
    for (std::int32_t id = 1000; id <= 1007; ++id)
        if (QWidget* place = CXView::FindHIViewByID(root, {TypeCode("cImg"), id}))
            if (CXView* image = CXViewCreator::Create<CXImage>(place))
                image->lower();

    QWidget* editorPlace = CXView::FindHIViewByID(root, {CXWaveEditorView::kKind, 10000});
    if (editorPlace == nullptr)
        return kErrNilPointer;
    mWaveEditor = new CXWaveEditorView(editorPlace->parentWidget());
    mWaveEditor->setGeometry(editorPlace->geometry());
    mWaveEditor->CopyBindingsKind(editorPlace);
    if (const OSStatus status = mWaveEditor->FinishCreate(editorPlace); status != kStatusNoErr)
        return status;
    editorPlace->hide();
    mWaveEditor->show();
    if (const OSStatus status = mWaveEditor->Initialize(mSample, this); status != kStatusNoErr)
        return status;

    mGain = std::make_unique<CXAudioGeneratorGainCtrlGUI>();
    if (const OSStatus status = mGain->FinishCreate(root); status != kStatusNoErr)
        return status;
    mGain->SetManager(mSample);
    mTransport = std::make_unique<CXAudioGeneratorPlayCtrlGUI>();
    if (const OSStatus status = mTransport->FinishCreate(root); status != kStatusNoErr)
        return status;
    if (const OSStatus status = mTransport->SetManager(mSample); status != kStatusNoErr)
        return status;
    mPosition = std::make_unique<CXPlaybackPositionGUI>();
    if (const OSStatus status = mPosition->FinishCreate(root); status != kStatusNoErr)
        return status;
    if (const OSStatus status = mPosition->SetManager(mSample); status != kStatusNoErr)
        return status;
    for (int index = 0; index < 3; ++index) {
        QWidget* place = CXView::FindHIViewByID(root, {CXButton::kKind, kWindowButtons[index]});
        mWindowButtons[index] = place != nullptr ? CXViewCreator::Create<CXButton>(place, place->parentWidget()) : nullptr;
        if (mWindowButtons[index] == nullptr)
            return kErrNilPointer;
        mWindowButtons[index]->SetValueMessage(kWindowButtons[index]);
        mWindowButtons[index]->AddListener(this);
    }
    mBusSelector = std::make_unique<CXAudioBusSetterGUI>();
    if (const OSStatus status = mBusSelector->FinishCreate(root); status != kStatusNoErr)
        return status;
    if (const OSStatus status = mBusSelector->SetManager(mSample); status != kStatusNoErr)
        return status;
    // The strip of the main bus, bound to the document manager when there is one.
    mBusStrip = std::make_unique<CXAudioBusGUI>();
    if (const OSStatus status = mBusStrip->FinishCreate(root); status != kStatusNoErr)
        return status;
    if (auto* documents = dynamic_cast<CManager*>(CAudioGeneratorManagerBase::GetAudioGeneratorManager()))
        return mBusStrip->SetManager(documents);
    return kStatusNoErr;
}

OSStatus CXAudioFileEditorWnd::ListenToMessageFromController(std::int32_t inMessage, void*)
{
    CCommandHandler* handler = GetCommandHandler();
    for (int index = 0; index < 3; ++index)
        if (inMessage == kWindowButtons[index] && handler != nullptr)
            handler->ObeyCommand(kWindowButtonCommands[index], nullptr);
    return kStatusNoErr;
}

void CXAudioFileEditorWnd::BoundsChanged(int inOldWidth, int inNewWidth)
{
    if (inOldWidth != inNewWidth)
        CentreControlGroups(TypeCode("swWD"), 1000, inNewWidth);
}

void CXAudioFileEditorWnd::resizeEvent(QResizeEvent* inEvent)
{
    CXDocWindow::resizeEvent(inEvent);
    // The content follows the window the user resized: the waveform, the
    // overview and the bottom buttons keep to their sides by their bindings.
    FitContentTo(inEvent->size());
    if (inEvent->oldSize().isValid())
        BoundsChanged(inEvent->oldSize().width(), inEvent->size().width());
}

void CXAudioFileEditorWnd::PlaceInArea(const QRect& inArea)
{
    const QSize loaded = sizeHint();
    // Before the first show the window manager has not told the frame yet.
    const QMargins frame = CWindowPlacement::FrameMargins(this);
    const int innerWidth = std::max(1, inArea.width() - frame.left() - frame.right());
    const int innerHeight = std::max(1, inArea.height() - frame.top() - frame.bottom());
    setMinimumSize(std::min(loaded.width(), innerWidth), std::min(loaded.height(), innerHeight));
    CWindowPlacement::MoveFrameTo(this, inArea.topLeft());
    SetContentSize(static_cast<std::int16_t>(std::min(innerWidth, 32767)),
                   static_cast<std::int16_t>(std::min(std::max(1, innerHeight - GetMenuBarHeight()), 32767)));
}

Rect CXAudioFileEditorWnd::GetBoundsToStore() const
{
    return mReadBounds ? *mReadBounds : CWindowBounds::GetGlobalBounds(this);
}

void CXAudioFileEditorWnd::PlaceOnFirstShow()
{
    if (!mPlaced) {
        mPlaced = true;
        mZoomOutOnShow = true;
        // Each new editor fills the area for new windows, a step below and
        // right of the window in front.
        const QRect area = CWindowPlacement::NewWindowArea(this);
        const QRect frame = CWindowPlacement::Cascade(CWindowPlacement::FrontFrame(this), area.size(), area);
        PlaceInArea(frame);
        // Placed by a guessed frame (the first window shown at start): once
        // the window manager has framed it, its frame fills the area exactly.
        CWindowPlacement::KeepFrameOnceFramed(this, frame, true, true);
    }
    CWindowPlacement::NotePlaced(this);
}

void CXAudioFileEditorWnd::showEvent(QShowEvent* inEvent)
{
    CXDocWindow::showEvent(inEvent);
    mReadBounds.reset();
    // A window placed for this show shows the whole file in its new width.
    if (std::exchange(mZoomOutOnShow, false) && mWaveEditor != nullptr && mWaveEditor->GetScrollingView() != nullptr)
        mWaveEditor->GetScrollingView()->DoHFullZoomOut();
}

namespace {

// What keeps a file from being written, as a user of this system would look
// for it; empty when none of these is the cause.
std::string ReadOnlyReason(CAudioFile* inFile)
{
    // The path the file was opened from, whether or not it is still there.
    const CPhysicalFile* physical = inFile != nullptr ? inFile->GetPhysicalFile() : nullptr;
    const CFile* opened = physical != nullptr ? physical->GetOrgFile() : nullptr;
    FSRef file;
    if (opened == nullptr || opened->GetSpecifier(&file) != kStatusNoErr || file.IsEmpty())
        return {};
    if (std::error_code error; !std::filesystem::exists(file.path, error)) {
        const std::filesystem::path folder = std::filesystem::path(file.path).parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, error))
            return " (its folder was moved or deleted)";
        return " (the file was moved or deleted)";
    }
    if (struct statvfs disk {}; ::statvfs(file.path.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0)
        return " (the disk is mounted read-only)";
    if (::access(file.path.c_str(), W_OK) != 0)
        return " (no write permission for the file)";
    std::filesystem::path folder = std::filesystem::path(file.path).parent_path();
    if (folder.empty())
        folder = ".";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return " (no write permission for its folder)";
    return {};
}

} // namespace

std::string CXAudioFileEditorWnd::GetAudioFileInfoText() const
{
    if (mSample == nullptr)
        return {};
    const double rate = mSample->GetSamplingFreq();
    const std::uint32_t frames = mSample->GetNumOfFrames();
    // The duration to the nearest millisecond, as the rulers and the
    // position fields show it (a last millisecond never reads ":60.000").
    const long long ms = rate > 0.0 ? std::llround(static_cast<double>(frames) * 1000.0 / rate) : 0;
    char text[160];
    std::snprintf(text, sizeof text, "%s Hz, %u-bit, %s, %lld:%02lld.%03lld", FormatSampleRate(rate).c_str(),
                  static_cast<unsigned>(mSample->GetNumOfBitsPerSample()),
                  mSample->GetNumOfChannels() == 1 ? "Mono" : "Stereo", ms / 60000, ms / 1000 % 60, ms % 1000);
    // Why Save stays off: the file (or its folder, or its disk) cannot be written.
    if (!mSample->CanSave())
        return std::string(text) + " \u2014 read-only" + ReadOnlyReason(mSample->GetAudioFile()) +
               ": Save As writes a copy";
    return text;
}

void CXAudioFileEditorWnd::DoUpdateAudioFileInfo()
{
    if (mInfo != nullptr)
        mInfo->setText(QString::fromStdString(GetAudioFileInfoText()));
    if (mWaveEditor != nullptr)
        mWaveEditor->DoUpdateAudioFileInfo(mSample);
}
