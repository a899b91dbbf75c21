#pragma once
// Helpers of the editor's sheets and the small dialogs: number fields made in
// place of their placeholders with their little arrows, read-only texts,
// wrappers of plain controls, and the fixed-point texts they show.

#include <cstdint>
#include <memory>
#include <string>

#include "MacTypes.h"

class CReceiver;
#include <QMenu>

#include "CXControlWrapper.h"
#include "CXMenuController.h"

class CXEditNumCntrl;
class CXLittleArrows;
class QWidget;

namespace SheetControls {

// The view made in place of the placeholder (inSignature, inID) below inRoot,
// or the one made there before; null when there is no placeholder.
template <class T> T* Make(QWidget* inRoot, OSType inSignature, std::int32_t inID);

// The little arrows made in place of the placeholder 'larr' inID (null when
// there is none), joined to the field.
CXLittleArrows* AttachLittleArrows(CXEditNumCntrl* inField, QWidget* inRoot, std::int32_t inID);

// An integer field 'TxCT' inID (or another signature) with its range, value,
// value message, little arrows and listener (may be null); null when missing.
CXEditNumCntrl* MakeNumField(QWidget* inRoot, std::int32_t inID, std::int32_t inMinimum, std::int32_t inMaximum,
                             std::int32_t inValue, CReceiver* inListener, OSType inSignature = TypeCode("TxCT"));

// Shows a text in the text control (inSignature, inID), made in place of its
// placeholder the first time. kErrNilPointer when there is none.
OSStatus SetText(QWidget* inRoot, OSType inSignature, std::int32_t inID, const std::string& inText);
// The text it shows ("" when there is none).
std::string GetText(QWidget* inRoot, OSType inSignature, std::int32_t inID);

// A wrapper of the plain control (inSignature, inID); null when missing.
std::unique_ptr<CXControlWrapper> Wrap(QWidget* inRoot, OSType inSignature, std::int32_t inID);
std::unique_ptr<CXPopupMenuController> WrapPopup(QWidget* inRoot, OSType inSignature, std::int32_t inID);

// inValue with inDecimals digits after the point, rounded as every shown
// number is (FormatRounded).
std::string Fixed(double inValue, int inDecimals);

} // namespace SheetControls
