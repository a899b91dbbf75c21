#include "CXInterfaceFile.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "AppResources.h"
#include "CXDecimalSpinBox.h"
#include "CXIntegerSpinBox.h"
#include "CXInterfaceTemplate.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "CXViewPrms.h"
#include "CXViewRegistry.h"
#include "LayoutBindings.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"
#include "ThemeFonts.h"

namespace {

// A view of the registry made during a load, to be initialised once the
// whole file is built.
struct MadeView {
    QPointer<CXView> view;
    const CXViewRegistry::Entry* entry;
};

// Makes the registry's classes (recording them) before any Qt class.
QWidget* MakeRegistered(const QString& inClassName, QWidget* inParent, const QString& inName,
                        std::vector<MadeView>& ioViews)
{
    const CXViewRegistry::Entry* entry = CXViewRegistry::Find(inClassName.toStdString());
    if (entry == nullptr)
        return nullptr;
    CXView* view = entry->make(inParent);
    view->setObjectName(inName);
    ioViews.push_back({view, entry});
    return view;
}

template <class W> QWidget* Make(QWidget* inParent)
{
    return new W(inParent);
}

// The factory of a kept template: the registry's classes (recorded in
// ioViews), then the Qt classes.
CXInterfaceTemplate::Factory TemplateFactory(std::vector<MadeView>& ioViews)
{
    return [&ioViews](const QString& inClass, QWidget* inParent, const QString& inName) -> QWidget* {
        if (QWidget* view = MakeRegistered(inClass, inParent, inName, ioViews))
            return view;
        return CXInterfaceFile::MakeQtWidget(inClass, inParent, inName);
    };
}

// Widgets are built before their properties are set: initialise the views
// of the registry from their properties now, then let them build their
// subviews. inWhere names the file in failure reports.
OSStatus InitialiseViews(const std::vector<MadeView>& inViews, const std::string& inWhere)
{
    for (const MadeView& made : inViews) {
        if (made.view.isNull())
            continue;
        std::unique_ptr<CXViewPrms> record = made.entry->makeRecord();
        OSStatus status = record->GetProperties(made.view);
        if (status != kStatusNoErr) {
            CXViewCreator::ReportFailure(PlaceholderProperties::GetLastFailure(), status);
        } else {
            ParamBag params;
            record->PrepareInitialize(params);
            status = made.view->Initialize(params);
            if (status == kStatusNoErr)
                status = CXView::FinishCreateByCreator(made.view, nullptr);
            if (status != kStatusNoErr)
                CXViewCreator::ReportFailure(made.entry->className + " in " + inWhere + ".ui failed to initialise",
                                             status);
        }
        if (status != kStatusNoErr)
            return status;
    }
    return kStatusNoErr;
}

// Widgets bound to their parent's right or bottom edge follow its size.
void WatchBindings(QWidget* inTop)
{
    for (QWidget* child : inTop->findChildren<QWidget*>())
        if (child->property("bindRight").isValid() || child->property("bindBottom").isValid())
            LayoutBindings::Watch(child->parentWidget());
}

} // namespace

QWidget* CXInterfaceFile::MakeQtWidget(const QString& inClassName, QWidget* inParent, const QString& inName)
{
    using Maker = QWidget* (*)(QWidget*);
    static const std::map<QString, Maker> kMakers = {
        {"QWidget", &Make<QWidget>},         {"QLabel", &Make<QLabel>},
        {"QPushButton", &Make<QPushButton>}, {"QComboBox", &Make<QComboBox>},
        {"QCheckBox", &Make<QCheckBox>},     {"QLineEdit", &Make<QLineEdit>},
        {"QSlider", &Make<QSlider>},         {"QScrollBar", &Make<QScrollBar>},
        {"QToolButton", &Make<QToolButton>}, {"QSpinBox", &Make<CXIntegerSpinBox>},
        {"QProgressBar", &Make<QProgressBar>}, {"QRadioButton", &Make<QRadioButton>},
        {"QTabWidget", &Make<QTabWidget>},   {"QDoubleSpinBox", &Make<CXDecimalSpinBox>},
        {"QFrame", &Make<QFrame>},
    };
    const auto found = kMakers.find(inClassName);
    if (found == kMakers.end())
        return nullptr;
    QWidget* widget = found->second(inParent);
    widget->setObjectName(inName);
    return widget;
}

std::string CXInterfaceFile::PathOf(const std::string& inFile, const std::string& inWindow)
{
    const std::string folder = AppResources::GetResourcesFolder();
    if (folder.empty())
        return {};
    return folder + "/ui/" + inFile + "/" + inWindow + ".ui";
}

QWidget* CXInterfaceFile::ContentView(QWidget* inTop)
{
    if (auto* mainWindow = qobject_cast<QMainWindow*>(inTop))
        return mainWindow->centralWidget();
    return inTop;
}

QWidget* CXInterfaceFile::Load(const std::string& inFile, const std::string& inWindow, QWidget* inParent,
                               OSStatus* outStatus)
{
    auto answer = [outStatus](OSStatus inStatus) {
        if (outStatus != nullptr)
            *outStatus = inStatus;
    };
    CXViewRegistry::RegisterFrameworkClasses();
    const std::string path = PathOf(inFile, inWindow);
    QFile file(QString::fromStdString(path));
    if (path.empty() || inFile.find("..") != std::string::npos || inWindow.find('/') != std::string::npos ||
        !file.open(QIODevice::ReadOnly)) {
        CXViewCreator::ReportFailure("interface file " + inFile + "/" + inWindow + ".ui not found",
                                     kStatusFileNotFound);
        answer(kStatusFileNotFound);
        return nullptr;
    }
    // A file is parsed once for the run and built from its kept tree.
    const auto plain = CXInterfaceTemplate::Get(path);
    if (!plain) {
        CXViewCreator::ReportFailure(inFile + "/" + inWindow + ".ui does not load: not an interface file in the plain form",
                                     kStatusBadArgument);
        answer(kStatusBadArgument);
        return nullptr;
    }
    std::vector<MadeView> views;
    const CXInterfaceTemplate::Factory made = TemplateFactory(views);
    QString unknownClass;
    std::unique_ptr<QWidget> top(plain->Build(inParent, [&](const QString& inClass, QWidget* inWidgetParent,
                                                            const QString& inName) {
        QWidget* widget = made(inClass, inWidgetParent, inName);
        if (widget == nullptr && unknownClass.isEmpty())
            unknownClass = inClass;
        return widget;
    }));
    if (!top) {
        CXViewCreator::ReportFailure(inFile + "/" + inWindow + ".ui names the unknown view class " +
                                         unknownClass.toStdString(),
                                     kStatusUnsupported);
        answer(kStatusUnsupported);
        return nullptr;
    }
    if (const OSStatus status = InitialiseViews(views, inFile + "/" + inWindow); status != kStatusNoErr) {
        answer(status);
        return nullptr;
    }
    WatchBindings(top.get());
    // The file places every caption and field for the program's own type: a
    // font the desktop gives every program (a theme's, larger or wider) would
    // run captions past their room. Menus, alerts and file dialogs, laid out
    // as they are shown, take the desktop's. A main window's content keeps
    // the type when it leaves the main window for the program's window.
    top->setFont(ThemeFonts::ApplicationFont());
    if (QWidget* content = ContentView(top.get()); content != nullptr && content != top.get())
        content->setFont(ThemeFonts::ApplicationFont());
    answer(kStatusNoErr);
    return top.release();
}

OSStatus CXInterfaceFile::BuildPart(const std::string& inFile, const std::string& inWindow,
                                    const CXInterfaceTemplate& inTemplate, const std::string& inPart, QWidget* inInto,
                                    QSize* outSize)
{
    const CXInterfaceTemplate::Node* part = inInto != nullptr ? inTemplate.FindNode(inPart) : nullptr;
    if (part == nullptr) {
        CXViewCreator::ReportFailure(inFile + "/" + inWindow + ".ui has no part " + inPart, kErrNilPointer);
        return kErrNilPointer;
    }
    CXViewRegistry::RegisterFrameworkClasses();
    const QList<QWidget*> before = inInto->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // A placeholder of a kind of the registry is made as its view at once,
    // initialised from the same properties: the code that would make the
    // view in its place finds it made, and no placeholder stays behind it.
    std::map<QString, std::string> viewOfName;
    const std::function<void(const CXInterfaceTemplate::Node&)> findPlaceholders =
        [&](const CXInterfaceTemplate::Node& inNode) {
            for (const CXInterfaceTemplate::Node& child : inNode.children) {
                const ControlID id = CXInterfaceTemplate::IDOf(child);
                const CXViewRegistry::Entry* entry =
                    child.className == u"QWidget" && id.signature != 0 ? CXViewRegistry::FindByKind(id.signature)
                                                                       : nullptr;
                if (entry != nullptr && child.children.empty())
                    viewOfName.emplace(child.name, entry->className);
                findPlaceholders(child);
            }
        };
    findPlaceholders(*part);
    std::vector<MadeView> views;
    const CXInterfaceTemplate::Factory plain = TemplateFactory(views);
    const CXInterfaceTemplate::Factory factory = [&](const QString& inClass, QWidget* inParent,
                                                     const QString& inName) -> QWidget* {
        const auto view = inClass == u"QWidget" ? viewOfName.find(inName) : viewOfName.end();
        return plain(view != viewOfName.end() ? QString::fromStdString(view->second) : inClass, inParent, inName);
    };
    if (!CXInterfaceTemplate::BuildChildren(*part, inInto, factory)) {
        CXViewCreator::ReportFailure(inFile + "/" + inWindow + ".ui names a class that cannot be made",
                                     kStatusUnsupported);
        return kStatusUnsupported;
    }
    if (const OSStatus status = InitialiseViews(views, inFile + "/" + inWindow); status != kStatusNoErr) {
        for (QWidget* made : inInto->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!before.contains(made))
                delete made;
        return status;
    }
    WatchBindings(inInto);
    if (outSize != nullptr)
        *outSize = CXInterfaceTemplate::Geometry(*part).size();
    return kStatusNoErr;
}
