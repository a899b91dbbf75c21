#pragma once
// Interface files: Qt Designer files Resources/ui/<file>/<window>.ui in the
// plain form (widgets placed by their geometry, with their properties; no
// layouts or spacers), parsed once a run and built by the program itself.
// Classes of the view registry named in a file are made by the registry;
// after the file is built each of them is initialised from its own dynamic
// properties (its creation record) and finished with no placeholder. A
// class that is neither registered nor one of the Qt classes the builder
// makes fails the load. Placeholders (plain widgets with controlID and
// control properties) stay for the code to replace. The content view is the
// top widget, or a main window's central widget.

#include <string>

#include "MacTypes.h"

class CXInterfaceTemplate;
class QSize;
class QString;
class QWidget;

class CXInterfaceFile {
public:
    // The path of a window's file; empty when there is no Resources folder.
    static std::string PathOf(const std::string& inFile, const std::string& inWindow);
    // The loaded top widget (owned by the caller, parented to inParent when
    // given), or null with the status: kStatusFileNotFound for a missing
    // file, kStatusBadArgument for a file not in the plain form,
    // kStatusUnsupported for an unknown class, the failing view's status
    // otherwise. The text of the failure is CXViewCreator's.
    static QWidget* Load(const std::string& inFile, const std::string& inWindow, QWidget* inParent,
                         OSStatus* outStatus);
    // The subviews of one part of a window kept as a template (the widget
    // whose control ID is inPart, e.g. "aefP:1401") built into inInto at
    // their places in the part, as Load makes them, without the part itself
    // or the window around it; a plain placeholder (no children) of a kind
    // of the registry is made as that view at once, initialised from its
    // properties, so no placeholder stays behind it. outSize gets the
    // part's size. inFile and
    // inWindow name the file in failure reports. kErrNilPointer when the
    // part is not in the template; on failure nothing is left in inInto.
    static OSStatus BuildPart(const std::string& inFile, const std::string& inWindow,
                              const CXInterfaceTemplate& inTemplate, const std::string& inPart, QWidget* inInto,
                              QSize* outSize);
    // A widget of one of the Qt classes that interface files may name,
    // named inName; null for any other class.
    static QWidget* MakeQtWidget(const QString& inClassName, QWidget* inParent, const QString& inName);
    // The content view of a loaded top widget.
    static QWidget* ContentView(QWidget* inTop);
};
