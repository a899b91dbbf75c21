#pragma once
// Creates custom views: in place of an interface-file placeholder (the
// placeholder forms) or from a record and frame of the caller's (the long
// form). The long form registers the class, writes the record into the
// initialisation parameters, makes the view, runs Initialize, places it in
// the parent at the frame (in front of a placeholder there) and runs
// FinishCreate with the placeholder. The placeholder form reads the record
// from the placeholder's properties, uses its frame and parent and, with the
// copy flag, takes its bindings and tool tip; the placeholder stays behind
// the view and lets the mouse through. Failures are reported and answered
// as statuses; no exception leaves the creator.

#include <string>

#include <QRect>

#include "CXView.h"
#include "CXViewRegistry.h"
#include "MacTypes.h"

class CXView;
struct CXViewPrms;
class QWidget;

class CXViewCreator {
public:
    // Long form by class name; inRecord may be null (the class's defaults).
    static OSStatus Create(const std::string& inClassName, const CXViewPrms* inRecord, const QRect& inFrame,
                           QWidget* inParent, CXView** outView, QWidget* inPlaceholder);
    // Placeholder form by class name: the new view, or null (status in
    // outStatus when given). With inUseRecord false the placeholder's
    // properties are not read.
    static CXView* CreateInPlace(const std::string& inClassName, QWidget* inPlaceholder, QWidget* inParent,
                                 bool inCopy, OSStatus* outStatus, bool inUseRecord = true);
    // The placeholder form choosing the class by the placeholder's signature.
    static CXView* CreateForPlaceholder(QWidget* inPlaceholder, OSStatus* outStatus);

    template <typename T>
    static T* Create(QWidget* inPlaceholder, QWidget* inParent = nullptr, bool inCopy = true,
                     OSStatus* outStatus = nullptr)
    {
        CXViewRegistry::RegisterClass<T>();
        return dynamic_cast<T*>(CreateInPlace(T::kClassName, inPlaceholder, inParent, inCopy, outStatus));
    }
    // The view of kind T::kKind and ID inID below inRoot: the one already made
    // there, else made in place of its placeholder; null when there is none.
    template <typename T> static T* FindOrCreate(QWidget* inRoot, std::int32_t inID)
    {
        QWidget* placeholder = CXView::FindHIViewByID(inRoot, {T::kKind, inID});
        if (placeholder == nullptr)
            return nullptr;
        if (auto* existing = dynamic_cast<T*>(CXView::GetXViewRef(placeholder)))
            return existing;
        return Create<T>(placeholder);
    }
    template <typename T>
    static OSStatus Create(const typename T::Prms* inRecord, const QRect& inFrame, QWidget* inParent, T** outView,
                           QWidget* inPlaceholder = nullptr)
    {
        CXViewRegistry::RegisterClass<T>();
        CXView* view = nullptr;
        const OSStatus status = Create(T::kClassName, inRecord, inFrame, inParent, &view, inPlaceholder);
        if (status == 0 && outView != nullptr)
            *outView = dynamic_cast<T*>(view);
        return status;
    }

    // The text of the last failure.
    static const std::string& GetLastFailure();
    static void ReportFailure(const std::string& inText, OSStatus inStatus);
};
