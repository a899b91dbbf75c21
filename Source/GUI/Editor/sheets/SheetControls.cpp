/*
 * Turns the placeholder widgets of a sheet, found by signature and ID below a root widget, into
 * working controls. A missing placeholder ends in null, an empty string or an error code, so
 * callers can treat a control as optional. The text and number helpers build on Make, which
 * creates a view on first use and finds it again later. The wrappers leave the plain control in
 * place and hand a new object to the caller, who owns it.
 */
#include "SheetControls.h"

#include <cstdio>

#include <QComboBox>

#include "CXColorSwatchControl.h"
#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "CXFloatEditCntrl.h"
#include "CXLittleArrows.h"
#include "CXMenuController.h"
#include "CXMultiEditNumCntrl.h"
#include "RoundedNumbers.h"
#include "CXTextControl.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

namespace SheetControls {

template <class T> T* Make(QWidget* inRoot, OSType inSignature, std::int32_t inID)
{
    if (inRoot == nullptr)
        return nullptr;
    QWidget* placeholder = CXView::FindHIViewByID(inRoot, {inSignature, inID});
    if (placeholder == nullptr)
        return nullptr;
    // The cast matches only a view of the same type, so an ID has to be asked for with the same T
    // each time.
    if (auto* made = dynamic_cast<T*>(CXView::GetXViewRef(placeholder)))
        return made;
    return CXViewCreator::Create<T>(placeholder);
}

// The template's body is in this source file, so other sources can link only against the types
// instantiated here; a new control type needs its own line.
template CXEditNumCntrl* Make<CXEditNumCntrl>(QWidget*, OSType, std::int32_t);
template CXMultiEditNumCntrl* Make<CXMultiEditNumCntrl>(QWidget*, OSType, std::int32_t);
template CXFloatEditCntrl* Make<CXFloatEditCntrl>(QWidget*, OSType, std::int32_t);
template CXTextControl* Make<CXTextControl>(QWidget*, OSType, std::int32_t);
template CXColorSwatchControl* Make<CXColorSwatchControl>(QWidget*, OSType, std::int32_t);

CXLittleArrows* AttachLittleArrows(CXEditNumCntrl* inField, QWidget* inRoot, std::int32_t inID)
{
    if (inField == nullptr || inRoot == nullptr)
        return nullptr;
    QWidget* placeholder = CXView::FindHIViewByID(inRoot, {TypeCode("larr"), inID});
    if (placeholder == nullptr)
        return nullptr;
    auto* arrows = dynamic_cast<CXLittleArrows*>(placeholder);
    // A placeholder that already is a CXLittleArrows is used as it is; another widget is hidden
    // and a sibling takes over its geometry.
    if (arrows == nullptr) {
        arrows = new CXLittleArrows(placeholder->parentWidget());
        arrows->setGeometry(placeholder->geometry());
        arrows->show();
        placeholder->hide();
    }
    inField->SetLittleArrowsControl(arrows);
    return arrows;
}

CXEditNumCntrl* MakeNumField(QWidget* inRoot, std::int32_t inID, std::int32_t inMinimum, std::int32_t inMaximum,
                             std::int32_t inValue, CReceiver* inListener, OSType inSignature)
{
    auto* field = Make<CXEditNumCntrl>(inRoot, inSignature, inID);
    if (field == nullptr)
        return nullptr;
    field->SetMinMax(inMinimum, inMaximum);
    field->SetValue(inValue);
    // The ID doubles as the value message, so one listener can tell its fields apart.
    field->SetValueMessage(inID);
    AttachLittleArrows(field, inRoot, inID);
    // The listener joins last, so setting the range and value of a new field cannot reach it.
    if (inListener != nullptr)
        field->AddReceiver(inListener);
    return field;
}

OSStatus SetText(QWidget* inRoot, OSType inSignature, std::int32_t inID, const std::string& inText)
{
    auto* text = Make<CXTextControl>(inRoot, inSignature, inID);
    if (text == nullptr)
        return kErrNilPointer;
    return text->SetDescriptor(inText);
}

std::string GetText(QWidget* inRoot, OSType inSignature, std::int32_t inID)
{
    // Reading also makes the control if no text was set before.
    auto* text = Make<CXTextControl>(inRoot, inSignature, inID);
    return text != nullptr ? text->GetDescriptor() : std::string();
}

std::unique_ptr<CXControlWrapper> Wrap(QWidget* inRoot, OSType inSignature, std::int32_t inID)
{
    QWidget* control = inRoot != nullptr ? CXView::FindHIViewByID(inRoot, {inSignature, inID}) : nullptr;
    if (control == nullptr)
        return nullptr;
    return std::make_unique<CXControlWrapper>(control);
}

std::unique_ptr<CXPopupMenuController> WrapPopup(QWidget* inRoot, OSType inSignature, std::int32_t inID)
{
    // The cast gives null for a missing control and for one that is not a combo box, so both end
    // the same way.
    auto* box = inRoot != nullptr ? qobject_cast<QComboBox*>(CXView::FindHIViewByID(inRoot, {inSignature, inID}))
                                  : nullptr;
    if (box == nullptr)
        return nullptr;
    return std::make_unique<CXPopupMenuController>(box);
}

std::string Fixed(double inValue, int inDecimals)
{
    return FormatRounded(inValue, inDecimals);
}

} // namespace SheetControls
