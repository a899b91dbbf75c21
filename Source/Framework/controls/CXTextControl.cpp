/*
 * Draws a text over a plain, pictured or transparent background and lets the user change it by
 * dragging or through a modal dialog. Settings travel from the property record through a ParamBag
 * into the members, which Draw and Track read. SetValue and a confirmed dialog both end in
 * SetText, and Draw takes what it shows from DisplayText. Return on a focused field enters Track
 * as a double click, so mouse and keyboard share one editing path.
 */
#include "CXTextControl.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "CAppTextTraits.h"
#include "CGraphicUtilities.h"
#include "CXDialogWindow.h"
#include "ModalRunner.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kCreator = TypeCode("TxCT");
}

OSStatus CXTextControlPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, kCreator, CXViewPrms::GetProperties(inPlaceholder))
        .Long(TypeCode("C002"), mTextStyleID)
        .Long(TypeCode("C003"), mTextOffset)
        .Long(TypeCode("C004"), mEditingKind)
        .Text(TypeCode("C001"), mBackImage)
        .Long(TypeCode("C005"), mBackImageKind)
        .Bool(TypeCode("C006"), mTransparentBack)
        .Status();
}

// The tags have to match those Initialize looks up; a setting stored under another tag would leave
// the member's default in place.
void CXTextControlPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetPStr(TypeCode("C001"), mBackImage);
    ioParams.SetLong(TypeCode("C002"), mTextStyleID);
    ioParams.SetLong(TypeCode("C003"), mTextOffset);
    ioParams.SetLong(TypeCode("C004"), mEditingKind);
    ioParams.SetLong(TypeCode("C005"), mBackImageKind);
    ioParams.SetBool(TypeCode("C006"), mTransparentBack);
}

// Opens the range to every 32-bit value, so that only limits set later narrow it.
CXTextControl::CXTextControl(QWidget* inParent) : CXControl(inParent)
{
    SetMinimum(INT32_MIN);
    SetMaximum(INT32_MAX);
}

OSStatus CXTextControl::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXControl::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    const auto image = inParams.GetPStr(TypeCode("C001"));
    const auto kind = inParams.GetLong(TypeCode("C005"));
    // An image needs both a name and a kind, and an empty name means none. The load's status is
    // not passed on: with no image Draw falls back to the plain background.
    if (image && kind && !image->empty())
        SetGraphics(*image, *kind);
    if (const auto style = inParams.GetLong(TypeCode("C002")))
        mTextStyleID = *style;
    if (const auto offset = inParams.GetLong(TypeCode("C003")))
        mTextOffset = static_cast<float>(*offset);
    if (const auto editing = inParams.GetLong(TypeCode("C004")))
        mEditingKind = *editing;
    if (const auto transparent = inParams.GetBool(TypeCode("C006")))
        mTransparentBack = *transparent;
    static const std::string kHelp[] = {"Click&drag or double click to edit", "Click&drag to edit",
                                        "Double click to edit"};
    // Kinds 1 to 3 index the strings from 0, so kind 3 shows "Double click to edit". Kind 0 and
    // unknown kinds set no help.
    if (mEditingKind >= 1 && mEditingKind <= 3)
        SetHelpStrings(&kHelp[mEditingKind - 1], nullptr);
    // Has to follow the assignment of mEditingKind, which EditsByDialog reads.
    UpdateKeyboardReach();
    update();
    return kStatusNoErr;
}

void CXTextControl::SetEditingProperties(std::int32_t inKind)
{
    mEditingKind = inKind;
    UpdateKeyboardReach();
}

// Tab alone gives the focus; a click does not. Changing the policy does not take the focus from a
// widget that already has it, hence the explicit clearFocus.
void CXTextControl::UpdateKeyboardReach()
{
    setFocusPolicy(EditsByDialog() ? Qt::TabFocus : Qt::NoFocus);
    if (!EditsByDialog() && hasFocus())
        clearFocus();
}

// The keypad flag is masked out because the keypad's Enter carries it; with Shift or another
// modifier the key is not used.
bool CXTextControl::UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const
{
    // In a dialog Return is its default button's, wherever the focus is.
    return EditsByDialog() && (inKey == Qt::Key_Return || inKey == Qt::Key_Enter) &&
           (inModifiers & ~Qt::KeypadModifier) == Qt::NoModifier &&
           CXDialogWindow::FromWidget(const_cast<CXTextControl*>(this)) == nullptr;
}

void CXTextControl::KeyDown(int inKey, bool inRepeat)
{
    // Ignoring repeats keeps a held key from opening the dialog again as soon as it closes, and no
    // dialog opens in the middle of a drag. The click count of 2 selects the dialog branch of
    // Track.
    if ((inKey == Qt::Key_Return || inKey == Qt::Key_Enter) && !inRepeat && !IsTracking())
        Track(QRectF(rect()).center(), 2);
}

void CXTextControl::SetValue(std::int32_t inValue, bool inForce)
{
    const std::int32_t before = GetValue();
    CXControl::SetValue(inValue, inForce);
    // Compares the value after the base call, not inValue, so a value the base class did not take
    // leaves the text alone. A text entered through the dialog also survives setting the same
    // number again, unless inForce is true.
    if (GetValue() != before || inForce)
        SetText(std::to_string(GetValue()));
}

void CXTextControl::SetTextTraitsID(std::int32_t inID)
{
    if (inID != mTextStyleID) {
        mTextStyleID = inID;
        update();
    }
}

OSStatus CXTextControl::SetGraphics(const std::string& inName, std::int32_t inKind)
{
    // Cleared first so that the former picture does not stay when the new one fails to load.
    mBackImage = QImage();
    const OSStatus status = LoadCGImageFromMainBundle(inName, mBackImage, inKind);
    update();
    return status;
}

void CXTextControl::Draw(QPainter& ioPainter)
{
    ioPainter.save();
    const QRectF bounds = rect();
    if (!mTransparentBack) {
        if (mBackImage.isNull()) {
            ioPainter.fillRect(bounds, QColor::fromRgbF(0.99611f, 0.99611f, 0.99611f));
            ioPainter.setPen(QColor(128, 128, 128));
            // The one-pixel line leaves a one-pixel margin on every side: in a field of 100 by 20
            // it runs through columns 1 and 98 and rows 1 and 18.
            ioPainter.drawRect(bounds.adjusted(1.0, 1.0, -2.0, -2.0));
        } else {
            ioPainter.drawImage(bounds, mBackImage);
        }
    }
    const std::string text = DisplayText();
    // Style 0 uses the inherited drawing, where the text offset plays no part.
    if (mTextStyleID == 0) {
        DrawText(ioPainter, &text);
    } else {
        // Owned here. It can be null for an ID without traits; the ID itself is then passed to
        // DrawText below.
        std::unique_ptr<CAppTextTraits> style(CreateCAppTextTraitsByID(mTextStyleID));
        Rect box{0, 0, static_cast<std::int16_t>(height()), static_cast<std::int16_t>(width())};
        // With traits the offset lifts the bottom of the box, on which the text stands; without
        // them it lowers the top. At height 20 and offset 4 the box spans 0 to 16 or 4 to 20. An
        // offset as large as the width or larger is ignored.
        if (width() > mTextOffset) {
            if (style)
                box.bottom = static_cast<std::int16_t>(box.bottom - mTextOffset);
            else
                box.top = static_cast<std::int16_t>(box.top + mTextOffset);
        }
        if (style && !mTransparentBack && mBackImage.isNull()) {
            // Inside the drawn border the baseline goes no lower than what
            // centres the capitals and digits between its inner rows.
            ioPainter.save();
            // Sets the font on the painter only to measure it; the surrounding save and restore
            // keep the setting out of the drawing that follows.
            CGraphicUtilities::SetupCGContextToDrawText(style.get(), &ioPainter);
            const double capitals = QFontMetricsF(ioPainter.font()).capHeight();
            ioPainter.restore();
            // Leaves equal room above and below the capitals. At height 20 with capitals 9 high
            // the baseline is (20 + 9) / 2 = 14, so a bottom of 16 becomes 14, while one of 12
            // stays.
            const int centred = (height() + static_cast<int>(std::ceil(capitals))) / 2;
            box.bottom = static_cast<std::int16_t>(std::min<int>(box.bottom, centred));
        }
        if (style)
            CGraphicUtilities::DrawText(style.get(), &text, &box, &ioPainter);
        else
            CGraphicUtilities::DrawText(static_cast<std::int16_t>(mTextStyleID), &text, &box, &ioPainter);
    }
    ioPainter.restore();
}

void CXTextControl::Track(const QPointF& inPoint, int inClickCount)
{
    if (mEditingKind == 0)
        return;
    // Kind 1 takes both branches, kind 2 only the drag and kind 3 only the dialog. Other click
    // counts do nothing.
    if (inClickCount == 1 && mEditingKind != 3) {
        CXControl::Track(inPoint, inClickCount);
    } else if (inClickCount == 2 && mEditingKind != 2) {
        std::string text = GetDescriptor();
        // This limit counts UTF-8 bytes, the dialog's counts characters: 200 two-byte letters can
        // be typed but make 400 bytes and are not set.
        if (EditText(text) && text.size() <= 255) {
            // Set before the broadcast, so that listeners reading the field get the new text.
            SetText(text);
            BroadcastValueMessage();
        }
    }
}

// Blocks until the dialog closes. ioText changes only on confirmation; confirming an unaltered
// text also returns true.
bool CXTextControl::EditText(std::string& ioText)
{
    // Lives on the stack and owns the layout, field and buttons through Qt parentage, so the text
    // has to be read before returning.
    QDialog dialog(window());
    // Titled as the program's other text entries: untitled, the window
    // manager would show the program file's name.
    dialog.setWindowTitle(QStringLiteral("Text"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QLineEdit(QString::fromStdString(ioText), &dialog);
    field->setMaxLength(255);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Opens at the field's top left corner, in screen coordinates.
    dialog.move(mapToGlobal(QPoint(0, 0)));
    if (ModalRunner::Get().RunAppModal(dialog) != QDialog::Accepted)
        return false;
    ioText = field->text().toStdString();
    return true;
}
