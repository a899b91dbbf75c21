/*
 * Turns a registered class name into a finished view, either directly or in the place of a
 * placeholder widget. CreateForPlaceholder picks the class from the placeholder's ID signature and
 * passes it to CreateInPlace, which settles the parent, the record and the frame, then calls
 * Create. Create makes the widget, initializes it, puts it in its parent and finishes it, stopping
 * at the first step that fails. Failures come back as a status.
 */
#include "CXViewCreator.h"

#include <memory>

#include <QWidget>

#include "CAppError.h"
#include "CXView.h"
#include "CXViewPrms.h"
#include "LException.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
// Success does not clear this text, nor does a null placeholder replace it, so it can be older
// than the latest call.
std::string sLastFailure;
}

const std::string& CXViewCreator::GetLastFailure()
{
    return sLastFailure;
}

void CXViewCreator::ReportFailure(const std::string& inText, OSStatus inStatus)
{
    sLastFailure = inText;
    DoErrorDebug(inText.c_str(), inStatus);
}

// With a parent, Qt's parent owns the view; without one, the caller owns what outView receives. On
// failure outView is not written.
OSStatus CXViewCreator::Create(const std::string& inClassName, const CXViewPrms* inRecord, const QRect& inFrame,
                               QWidget* inParent, CXView** outView, QWidget* inPlaceholder)
{
    const CXViewRegistry::Entry* entry = CXViewRegistry::Find(inClassName);
    if (entry == nullptr) {
        ReportFailure("view class " + inClassName + " is not registered", kStatusUnsupported);
        return kStatusUnsupported;
    }
    ParamBag params;
    if (inRecord != nullptr)
        inRecord->PrepareInitialize(params);
    // Held here until release, so each early return below deletes the half-built view, even once
    // it has a parent.
    std::unique_ptr<CXView> view(entry->make(nullptr));
    if (!view) {
        ReportFailure("view class " + inClassName + " made no view", kErrNilPointer);
        return kErrNilPointer;
    }
    // Runs before the view has its parent or frame, so Initialize cannot rely on either.
    OSStatus status = view->Initialize(params);
    if (status != kStatusNoErr) {
        ReportFailure(inClassName + "::Initialize failed", status);
        return status;
    }
    if (inParent != nullptr) {
        view->setParent(inParent);
        view->setGeometry(inFrame);
        view->show();
        view->raise();
        // stackUnder works only between siblings, hence the parent check.
        if (inPlaceholder != nullptr && inPlaceholder->parentWidget() == inParent)
            inPlaceholder->stackUnder(view.get());
    }
    status = CXView::FinishCreateByCreator(view.get(), inPlaceholder);
    if (status != kStatusNoErr) {
        ReportFailure(inClassName + "::FinishCreate failed", status);
        return status;
    }
    CXView* made = view.release();
    if (outView != nullptr)
        *outView = made;
    else if (inParent == nullptr)
        delete made; // nobody holds it
    return kStatusNoErr;
}

CXView* CXViewCreator::CreateInPlace(const std::string& inClassName, QWidget* inPlaceholder, QWidget* inParent,
                                     bool inCopy, OSStatus* outStatus, bool inUseRecord)
{
    OSStatus status = kStatusNoErr;
    CXView* view = nullptr;
    if (inPlaceholder == nullptr) {
        status = kStatusBadArgument;
    } else {
        QWidget* parent = inParent != nullptr ? inParent : inPlaceholder->parentWidget();
        const CXViewRegistry::Entry* entry = CXViewRegistry::Find(inClassName);
        std::unique_ptr<CXViewPrms> record;
        if (parent == nullptr) {
            status = kErrNilPointer;
            ReportFailure("placeholder " + inPlaceholder->objectName().toStdString() + " has no parent", status);
        } else if (entry == nullptr) {
            status = kStatusUnsupported;
            ReportFailure("view class " + inClassName + " is not registered", status);
        } else if (inUseRecord) {
            // The record reads its values from the placeholder; without it, Create initializes the
            // view with an empty ParamBag.
            record = entry->makeRecord();
            status = record->GetProperties(inPlaceholder);
            if (status != kStatusNoErr)
                sLastFailure = PlaceholderProperties::GetLastFailure();
        }
        if (status == kStatusNoErr) {
            // geometry() is relative to the placeholder's own parent, so another parent needs the
            // corner mapped through the window, which must contain both. Corner (10, 20) in a
            // panel at (100, 50) is (110, 70) in the window, and (80, 30) in a parent at (30, 40).
            QRect frame = inPlaceholder->geometry();
            if (inPlaceholder->parentWidget() != nullptr && inPlaceholder->parentWidget() != parent)
                frame.moveTopLeft(parent->mapFrom(inPlaceholder->window(),
                                                  inPlaceholder->parentWidget()->mapTo(inPlaceholder->window(),
                                                                                       frame.topLeft())));
            status = Create(inClassName, record.get(), frame, parent, &view, inPlaceholder);
        }
        if (status == kStatusNoErr && view != nullptr) {
            // The ID is copied only after Create, so FinishCreate runs before this call.
            view->SetHIViewID(CXView::WidgetID(inPlaceholder));
            // The placeholder stays alive under the view but no longer takes mouse events.
            inPlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (inCopy) {
                view->CopyBindingsKind(inPlaceholder);
                if (inUseRecord && !inPlaceholder->toolTip().isEmpty()) {
                    const std::string tip = inPlaceholder->toolTip().toStdString();
                    view->SetHelpStrings(&tip, nullptr);
                }
            }
        }
    }
    if (outStatus != nullptr)
        *outStatus = status;
    return view;
}

CXView* CXViewCreator::CreateForPlaceholder(QWidget* inPlaceholder, OSStatus* outStatus)
{
    const CXViewRegistry::Entry* entry =
        inPlaceholder != nullptr ? CXViewRegistry::FindByKind(CXView::WidgetID(inPlaceholder).signature) : nullptr;
    if (entry == nullptr) {
        if (outStatus != nullptr)
            *outStatus = inPlaceholder == nullptr ? kStatusBadArgument : kStatusUnsupported;
        return nullptr;
    }
    return CreateInPlace(entry->className, inPlaceholder, nullptr, true, outStatus);
}
