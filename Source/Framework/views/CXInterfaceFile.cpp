#include "CXInterfaceFile.h"

#include <memory>
#include <vector>

#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QUiLoader>

#include "AppResources.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "CXViewPrms.h"
#include "CXViewRegistry.h"
#include "LayoutBindings.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {

class ViewLoader : public QUiLoader {
public:
    // One loader serves every load on the main thread: making a loader looks
    // through the plug-in folders, which costs more than a small window.
    // It is kept for the life of the program (reachable, never destroyed
    // after the application).
    static ViewLoader& Shared()
    {
        static ViewLoader* const sLoader = new ViewLoader();
        sLoader->mViews.clear();
        sLoader->mUnknownClass.clear();
        return *sLoader;
    }

    QWidget* createWidget(const QString& inClassName, QWidget* inParent, const QString& inName) override
    {
        const std::string className = inClassName.toStdString();
        if (const CXViewRegistry::Entry* entry = CXViewRegistry::Find(className)) {
            CXView* view = entry->make(inParent);
            view->setObjectName(inName);
            mViews.push_back({view, entry});
            return view;
        }
        if (mAvailable.isEmpty())
            mAvailable = availableWidgets();
        if (!mAvailable.contains(inClassName)) {
            if (mUnknownClass.empty())
                mUnknownClass = className;
            return nullptr;
        }
        return QUiLoader::createWidget(inClassName, inParent, inName);
    }

    struct Made {
        QPointer<CXView> view;
        const CXViewRegistry::Entry* entry;
    };
    std::vector<Made> mViews;
    std::string mUnknownClass;

private:
    QStringList mAvailable;
};

} // namespace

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
    ViewLoader& loader = ViewLoader::Shared();
    std::unique_ptr<QWidget> top(loader.load(&file, inParent));
    // The views' own building may load other windows through the same
    // loader: what this load made is taken out of it first.
    const std::vector<ViewLoader::Made> madeViews = std::move(loader.mViews);
    loader.mViews.clear();
    if (!loader.mUnknownClass.empty()) {
        CXViewCreator::ReportFailure(inFile + "/" + inWindow + ".ui names the unknown view class " +
                                         loader.mUnknownClass,
                                     kStatusUnsupported);
        answer(kStatusUnsupported);
        return nullptr;
    }
    if (!top) {
        CXViewCreator::ReportFailure(inFile + "/" + inWindow + ".ui does not load: " +
                                         loader.errorString().toStdString(),
                                     kStatusBadArgument);
        answer(kStatusBadArgument);
        return nullptr;
    }
    // The loader sets properties after construction: initialise the views
    // from them now, then let them build their subviews.
    for (const ViewLoader::Made& made : madeViews) {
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
                CXViewCreator::ReportFailure(made.entry->className + " in " + inFile + "/" + inWindow +
                                                 ".ui failed to initialise",
                                             status);
        }
        if (status != kStatusNoErr) {
            answer(status);
            return nullptr;
        }
    }
    for (QWidget* child : top->findChildren<QWidget*>())
        if (child->property("bindRight").isValid() || child->property("bindBottom").isValid())
            LayoutBindings::Watch(child->parentWidget());
    answer(kStatusNoErr);
    return top.release();
}
