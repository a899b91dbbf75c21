/*
 * Connects the batch window's controls to the batch processor in both directions. Clicks arrive in
 * ControlMessage, which turns control IDs into model commands, while the model's messages arrive
 * in ListenFromManager, which rereads the model's state into the controls. The controls belong to
 * the window and are looked up once in the constructor; one that is not found stays null and is
 * skipped. The control values that mirror the model are first filled in by SetManagerSelf, and
 * until there is a model the clicks do nothing.
 */
#include "CXBatchProcessorCntrlGUI.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "BatchItemRemoval.h"
#include "BatchViewRules.h"
#include "CBatchProcessor.h"
#include "CXWindow.h"
#include "StatusCodes.h"

namespace {

constexpr std::int32_t kToggleBase = 2100;
constexpr std::int32_t kEditBase = 2150;
constexpr std::int32_t kExtensionToggle = 4006;
constexpr std::int32_t kOutFormatButton = 4100;
constexpr std::int32_t kRemoveButton = 2215;
constexpr std::int32_t kClearButton = 2216;
constexpr std::int32_t kRunAllButton = 4200;
constexpr std::int32_t kRunSelectedButton = 4201;

} // namespace

CXBatchProcessorCntrlGUI::CXBatchProcessorCntrlGUI(QWidget* inWindow) : QObject(inWindow), mWindow(inWindow)
{
    for (std::int32_t n = 0; n < 7; ++n) {
        mToggles[static_cast<std::size_t>(n)] = qobject_cast<QAbstractButton*>(Find(TypeCode("tBtn"), kToggleBase + n));
        // With this object as the connection's context, the connection ends when the panel is
        // destroyed, even if the button lives on.
        if (QAbstractButton* toggle = mToggles[static_cast<std::size_t>(n)]; toggle != nullptr)
            connect(toggle, &QAbstractButton::clicked, this,
                    [this, n](bool inOn) { ControlMessage(kToggleBase + n, inOn ? 1 : 0); });
        // All seven edit buttons are connected where present, but ControlMessage acts only on
        // 2151, 2153 and 2154.
        if (auto* edit = qobject_cast<QAbstractButton*>(Find(TypeCode("cBtn"), kEditBase + n)); edit != nullptr)
            connect(edit, &QAbstractButton::clicked, this, [this, n] { ControlMessage(kEditBase + n, 0); });
    }
    for (std::int32_t n = 0; n < 5; ++n)
        mOutTexts[static_cast<std::size_t>(n)] = qobject_cast<QLabel*>(Find(TypeCode("TxCT"), 4001 + n));
    mExtension = qobject_cast<QAbstractButton*>(Find(TypeCode("tBtn"), kExtensionToggle));
    if (mExtension != nullptr)
        connect(mExtension, &QAbstractButton::clicked, this,
                [this](bool inOn) { ControlMessage(kExtensionToggle, inOn ? 1 : 0); });
    mFolder = qobject_cast<QLabel*>(Find(TypeCode("stTW"), 3000));
    mStatus = qobject_cast<QLabel*>(Find(TypeCode("stTW"), 2251));
    if (mStatus != nullptr)
        mStatus->setText("STOP");
    mProgress = qobject_cast<QProgressBar*>(Find(TypeCode("ctrW"), 2252));
    if (mProgress != nullptr) {
        // The bar counts in thousandths, so a value of 500 is half full.
        mProgress->setRange(0, 1000);
        mProgress->setValue(0);
    }
    for (std::int32_t id : {kOutFormatButton, kRemoveButton, kClearButton, kRunAllButton, kRunSelectedButton})
        if (auto* button = qobject_cast<QAbstractButton*>(Find(TypeCode("cBtn"), id)); button != nullptr)
            connect(button, &QAbstractButton::clicked, this, [this, id] { ControlMessage(id, 0); });
}

// Leaves the model while this object's members still exist. The document window's destructor does
// the same earlier, so this may run with no manager set.
CXBatchProcessorCntrlGUI::~CXBatchProcessorCntrlGUI() { SetManager(nullptr); }

// Gives null when the window is not a CXWindow, just as for an unknown ID, so callers need only
// one check.
QWidget* CXBatchProcessorCntrlGUI::Find(OSType inSignature, std::int32_t inID) const
{
    auto* window = dynamic_cast<CXWindow*>(mWindow);
    return window != nullptr ? window->FindControlByID(inSignature, inID) : nullptr;
}

// Null when no manager is set or when it is not a batch processor; callers must check it each
// time.
CBatchProcessor* CXBatchProcessorCntrlGUI::Model() const { return dynamic_cast<CBatchProcessor*>(GetManager()); }

OSStatus CXBatchProcessorCntrlGUI::SetManagerSelf()
{
    UpdateOutFileSettings();
    UpdateFuncSettings();
    UpdateDestFolder();
    return kStatusNoErr;
}

// Passes the four settings commands on to the model with their parameter untouched. They count as
// handled even without a model, so they do not travel further up the handler chain.
bool CXBatchProcessorCntrlGUI::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    switch (inCommand) {
    case kBPCmdSetNormalizeTo:
    case kBPCmdSetFades:
    case kBPCmdSetOutFile:
    case kBPCmdSetPitch:
        if (CBatchProcessor* model = Model(); model != nullptr)
            model->DoCommand(inCommand, ioParam);
        return true;
    default:
        return CCommandHandler::ObeyCommand(inCommand, ioParam);
    }
}

void CXBatchProcessorCntrlGUI::ControlMessage(std::int32_t inID, std::int32_t inValue)
{
    CBatchProcessor* model = Model();
    if (model == nullptr)
        return;
    // The toggle's offset is the function's number in the model: switching on 2103 sends
    // kBPCmdSwitchOn with 3. UpdateFuncSettings reads the states back by the same numbers, so the
    // IDs must stay consecutive and in the model's order.
    if (inID >= kToggleBase && inID <= kToggleBase + 6) {
        std::uint32_t id = static_cast<std::uint32_t>(inID - kToggleBase);
        model->DoCommand(inValue != 0 ? kBPCmdSwitchOn : kBPCmdSwitchOff, &id);
        return;
    }
    switch (inID) {
    case kEditBase + 1:
    case kEditBase + 3:
    case kEditBase + 4:
    case kOutFormatButton:
        OpenSheet(inID);
        break;
    case kExtensionToggle: {
        std::int32_t add = inValue;
        model->DoCommand(kBPCmdAddExtension, &add);
        break;
    }
    case kRemoveButton:
        RemoveOrClear(false);
        break;
    case kClearButton:
        RemoveOrClear(true);
        break;
    case kRunAllButton:
        model->DoCommand(kBPCmdRunAll, nullptr);
        break;
    case kRunSelectedButton:
        model->DoCommand(kBPCmdRunSelected, nullptr);
        break;
    default:
        break;
    }
}

void CXBatchProcessorCntrlGUI::RemoveOrClear(bool inClear)
{
    // Qt reports the Option key as AltModifier; held during the click, it skips the question about
    // the documents.
    const bool option = (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0;
    BatchItemRemoval::Remove(Model(), inClear ? BatchItemRemoval::Target::kAll : BatchItemRemoval::Target::kSelected,
                             option, mWindow, true);
}

// The parameter's type depends on the message and is cast unchecked: the sender must pass a
// std::string for the status text and a float for the progress. A null parameter leaves the
// control unchanged.
void CXBatchProcessorCntrlGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kBPCmdReset:
    case kBPCmdLoadPreset:
        // These messages can change several settings at once, so the toggles and the output texts
        // are both reread.
        UpdateFuncSettings();
        UpdateOutFileSettings();
        break;
    case kBPCmdSwitchOn:
    case kBPCmdSwitchOff:
        UpdateFuncSettings();
        break;
    case kBPCmdSetDestination:
        UpdateDestFolder();
        break;
    case kBPCmdSetOutFile:
    case kBPCmdAddExtension:
        UpdateOutFileSettings();
        break;
    case kBPMsgStatusText:
        if (inParam != nullptr && mStatus != nullptr) {
            mStatus->setText(QString::fromStdString(*static_cast<const std::string*>(inParam)));
            // Paints at once instead of waiting for the event loop, so the text shows even while
            // the main thread is kept busy.
            mStatus->repaint();
        }
        break;
    case kBPMsgProgress:
        if (inParam != nullptr && mProgress != nullptr) {
            mProgress->setValue(BatchViewRules::ProgressThousandths(*static_cast<const float*>(inParam)));
            mProgress->repaint();
        }
        break;
    default:
        CManagerGUI::ListenFromManager(inMessage, inParam);
        break;
    }
}

void CXBatchProcessorCntrlGUI::UpdateOutFileSettings()
{
    CBatchProcessor* model = Model();
    if (model == nullptr)
        return;
    // The order must match the labels found in the constructor: the file format goes to 4001 and
    // the conversion quality to 4005.
    const std::string texts[5] = {model->GetOutFileFileFormat(), model->GetOutFileBitsFormat(),
                                  model->GetOutFileChannelsFormat(), model->GetOutFileSampleRate(),
                                  model->GetOutFileSRCQuality()};
    for (std::size_t n = 0; n < 5; ++n)
        if (mOutTexts[n] != nullptr)
            mOutTexts[n]->setText(QString::fromStdString(texts[n]));
    if (mExtension != nullptr) {
        // The clicked signal that sends commands is not emitted by setChecked; the blocker
        // silences toggled as well, so showing the model's state is not taken for a user's change.
        const QSignalBlocker quiet(mExtension);
        mExtension->setChecked(model->GetAddFileExtension() != 0);
    }
}

void CXBatchProcessorCntrlGUI::UpdateFuncSettings()
{
    CBatchProcessor* model = Model();
    if (model == nullptr)
        return;
    for (std::size_t n = 0; n < mToggles.size(); ++n)
        if (mToggles[n] != nullptr) {
            const QSignalBlocker quiet(mToggles[n]);
            mToggles[n]->setChecked(model->GetIsFuncOnByID(static_cast<std::uint32_t>(n)) != 0);
        }
}

void CXBatchProcessorCntrlGUI::UpdateDestFolder()
{
    // The folder comes from a static call that needs no model, yet the label is left alone until
    // one is set.
    if (mFolder != nullptr && Model() != nullptr)
        mFolder->setText(QString::fromStdString(CBatchProcessor::GetDesFolder()));
}
