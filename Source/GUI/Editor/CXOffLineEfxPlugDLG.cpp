/*
 * Puts one off-line effect's settings in front of the user and keeps the effect, the preview and
 * the final answer in step. Slider moves go to the effect at once as commands, and the text beside
 * each slider is read back from the effect. The number fields are parsed only when OK is given,
 * then handed to mApply in one vector. The cancel, close, accepted OK and destruction paths each
 * go through StopPreview. The constructor fills the rows and wires the buttons, so ExecuteDialog
 * has only to finish, show and return the sheet.
 */
#include "CXOffLineEfxPlugDLG.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "CAEPreviewer.h"
#include "CAudioEffect.h"
#include "CXDialogWindow.h"
#include "StatusCodes.h"

namespace {

// Reads a Pascal string: the first byte is the length and the text follows without needing a
// terminator. Bytes 2, 'd', 'B' give "dB", and a first byte of 0 gives an empty string.
std::string FromPascal(const unsigned char* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

} // namespace

CXOffLineEfxPlugDLG::CXOffLineEfxPlugDLG(QWidget* inParentWindow, CCommandHandler* inOwner, CAudioEffect* inEffect,
                                         CAEPreviewer* inPreviewer, const CEditorProcessing::ProcessEfxMsg& inMessage,
                                         std::vector<Field> inFields,
                                         std::function<OSStatus(const std::vector<double>&)> inApply,
                                         bool inParameterRows, const char* inWindowName)
    : CXEditorValuesSheet(inWindowName, inParentWindow, inOwner, std::move(inFields), kCmdConfirmOffLineEffect,
                          nullptr),
      mEffect(inEffect), mPreviewer(inPreviewer), mMessage(inMessage), mApply(std::move(inApply))
{
    // Both pointers may be null. Each AddRef here is matched by a Release with the same owner in
    // the destructor.
    if (mEffect != nullptr)
        mEffect->AddRef(this);
    if (mPreviewer != nullptr)
        mPreviewer->AddRef(this);
    // The commands point at mMessage, the sheet's own copy, and not at inMessage, because the
    // sheet is answered after the caller's message may have gone out of scope.
    ObeyCommandStruct ok{kCmdConfirmOffLineEffect, &mMessage};
    ObeyCommandStruct cancel{kCmdCancelOffLineEffect, &mMessage};
    SetOKCmd(&ok);
    SetCancelCmd(&cancel);
    // Needs mEffect, which the rows read for their count, names and values.
    if (inParameterRows)
        AddParameterRows();
    if (QWidget* root = GetRootControl(); root != nullptr) {
        auto* play = root->findChild<QAbstractButton*>("play");
        auto* stop = root->findChild<QAbstractButton*>("stop");
        if (play != nullptr) {
            // Without a previewer the buttons stay visible but cannot be pressed.
            play->setEnabled(mPreviewer != nullptr);
            QObject::connect(play, &QAbstractButton::clicked, [this] {
                if (mPreviewer != nullptr)
                    mPreviewer->DoCommand(kTransportCmdPlay, nullptr);
            });
        }
        if (stop != nullptr) {
            stop->setEnabled(mPreviewer != nullptr);
            QObject::connect(stop, &QAbstractButton::clicked, [this] {
                if (mPreviewer != nullptr)
                    mPreviewer->DoCommand(kTransportCmdStop, nullptr);
            });
        }
    }
}

CXOffLineEfxPlugDLG::~CXOffLineEfxPlugDLG()
{
    // Covers a sheet destroyed without an answer. It has to come before Release, since the
    // previewer may not outlive this sheet's reference.
    StopPreview();
    if (mPreviewer != nullptr)
        mPreviewer->Release(this);
    if (mEffect != nullptr)
        mEffect->Release(this);
}

void CXOffLineEfxPlugDLG::AddParameterRows()
{
    QWidget* rows = RowsWidget();
    // Rows can only be appended to a form layout. With another layout, or without an effect, the
    // sheet gets no sliders and both vectors stay empty.
    auto* layout = rows != nullptr ? dynamic_cast<QFormLayout*>(rows->layout()) : nullptr;
    if (layout == nullptr || mEffect == nullptr)
        return;
    const std::uint32_t count = mEffect->GetNumOfParameters();
    for (std::uint32_t i = 0; i < count; ++i) {
        Str255 name{};
        // A zero length byte discards whatever a failed call left in the buffer, so the row
        // appears with an empty name.
        if (mEffect->GetParameterName(i, name) != kStatusNoErr)
            name[0] = 0;
        auto* row = new QWidget(rows);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* slider = new QSlider(Qt::Horizontal, row);
        slider->setRange(0, kSliderSteps);
        // Adding 0.5 rounds to the nearest step instead of cutting off: 0.2506 becomes 251, 0.2504
        // becomes 250. The value is set before the signal is connected, so opening the sheet sends
        // no parameter change to the effect.
        slider->setValue(static_cast<int>(mEffect->GetParameterValue(i) * kSliderSteps + 0.5f));
        auto* display = new QLabel(row);
        display->setMinimumWidth(90);
        line->addWidget(slider, 1);
        line->addWidget(display);
        layout->addRow(QString::fromStdString(FromPascal(name)), row);
        mSliders.push_back(slider);
        mDisplays.push_back(display);
        // The row's place in both vectors. UpdateDisplay uses this one number as label index and
        // as parameter number, so rows must be added in parameter order with none left out.
        const std::size_t index = mSliders.size() - 1;
        QObject::connect(slider, &QSlider::valueChanged, [this, i, index](int inValue) {
            // Turns the slider step back into the effect's 0 to 1 range, so step 250 is sent as
            // 0.25.
            CAudioEffect::SetParameterMsg message{static_cast<std::int32_t>(i),
                                                  static_cast<float>(inValue) / kSliderSteps};
            // The effect must have the new value before UpdateDisplay asks it for the text.
            mEffect->DoCommand(kEffCmdSetParameterValue, &message);
            UpdateDisplay(index);
        });
        // Fills in the first text, as the slider was set before anything listened to it.
        UpdateDisplay(index);
    }
}

void CXOffLineEfxPlugDLG::UpdateDisplay(std::size_t inIndex)
{
    if (inIndex >= mDisplays.size() || mEffect == nullptr)
        return;
    Str255 text{};
    Str255 label{};
    std::string shown;
    // The effect's own text is preferred. If it gives none, the raw value is shown with three
    // decimals, such as 0.250.
    if (mEffect->GetParameterDisplay(static_cast<std::uint32_t>(inIndex), text) == kStatusNoErr)
        shown = FromPascal(text);
    else
        shown = QString::number(mEffect->GetParameterValue(static_cast<std::uint32_t>(inIndex)), 'f', 3).toStdString();
    // The unit follows after a space, as in "-6.0 dB". A failed or empty label adds nothing, not
    // even the space.
    if (mEffect->GetParameterLabel(static_cast<std::uint32_t>(inIndex), label) == kStatusNoErr && label[0] != 0)
        shown += " " + FromPascal(label);
    mDisplays[inIndex]->setText(QString::fromStdString(shown));
}

QSlider* CXOffLineEfxPlugDLG::GetParameterSlider(std::size_t inIndex) const
{
    // Null for an index past the last row, which is any index when no parameter rows were added.
    return inIndex < mSliders.size() ? mSliders[inIndex] : nullptr;
}

QLabel* CXOffLineEfxPlugDLG::GetParameterDisplay(std::size_t inIndex) const
{
    return inIndex < mDisplays.size() ? mDisplays[inIndex] : nullptr;
}

// Does not ask whether a preview is playing. One sheet can send this more than once, for example
// at OK and again on destruction.
void CXOffLineEfxPlugDLG::StopPreview()
{
    if (mPreviewer != nullptr)
        mPreviewer->DoCommand(kPreviewerCmdDeactivate, nullptr);
}

// Parses, checks, applies and then stops the preview, in that order. A failure at any step returns
// its status at once, so mApply never sees a partly read set and a preview that is running goes on
// while the user corrects the entry.
OSStatus CXOffLineEfxPlugDLG::DoCollectDLGValues()
{
    std::vector<double> values;
    // The fields have no count here; the first null marks the end.
    for (std::size_t i = 0; GetField(i) != nullptr; ++i) {
        bool ok = false;
        const double value = GetField(i)->text().trimmed().toDouble(&ok);
        if (!ok)
            return kStatusBadArgument;
        values.push_back(value);
    }
    if (const OSStatus checked = CXEditorValuesSheet::DoCollectDLGValues(); checked != kStatusNoErr)
        return checked;
    // mApply may be empty, in which case the values are only checked. Its error keeps OK from
    // being accepted.
    if (mApply)
        if (const OSStatus applied = mApply(values); applied != kStatusNoErr)
            return applied;
    // The edit runs once the owner hears OK: the preview is over by then.
    StopPreview();
    return kStatusNoErr;
}

bool CXOffLineEfxPlugDLG::HandleCommand(std::int32_t inCommand)
{
    // Has to run before the base class handles the command and the owner hears of it. OK is not
    // listed because DoCollectDLGValues stops the preview for it.
    if (inCommand == kCmdDialogCancel || inCommand == kCmdDialogClose)
        StopPreview();
    return CXEditorValuesSheet::HandleCommand(inCommand);
}

CXOffLineEfxPlugDLG* CXOffLineEfxPlugDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                                        CAudioEffect* inEffect, CAEPreviewer* inPreviewer,
                                                        const CEditorProcessing::ProcessEfxMsg& inMessage,
                                                        std::vector<Field> inFields,
                                                        std::function<OSStatus(const std::vector<double>&)> inApply,
                                                        bool inParameterRows, const char* inWindowName)
{
    // The sheet deletes itself, so the returned pointer is for access only and must not be deleted
    // or kept past the answer.
    auto* sheet = new CXOffLineEfxPlugDLG(inParentWindow, inOwner, inEffect, inPreviewer, inMessage,
                                          std::move(inFields), std::move(inApply), inParameterRows, inWindowName);
    sheet->FinishCreate();
    sheet->Show();
    return sheet;
}
