// Interface files built from their kept templates: every file of the
// program in the plain form builds the same widgets, with the same
// properties, as the designer loader makes from it; a file in another form
// is left to the loader, and a file written again is parsed again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <QComboBox>
#include <QFile>
#include <QMetaProperty>
#include <QTabWidget>
#include <QUiLoader>
#include <QWidget>

#include "AppResources.h"
#include "CXInterfaceFile.h"
#include "CXInterfaceTemplate.h"

namespace {

namespace fs = std::filesystem;

// Properties that follow the screen or the window system, not the file.
bool Compared(const QMetaProperty& inProperty)
{
    static const QStringList kSkipped = {"pos", "frameGeometry", "normalGeometry", "x", "y", "childrenRect",
                                         "childrenRegion", "minimumSizeHint", "sizeHint", "visible", "isActiveWindow",
                                         "focus", "windowFilePath", "windowIcon", "palette", "font", "cursor",
                                         "locale", "frameSize", "geometry", "rect", "size"};
    return inProperty.isReadable() && inProperty.metaType().isEqualityComparable() &&
           !kSkipped.contains(QString::fromLatin1(inProperty.name()));
}

void ExpectSame(const QWidget* inLoaded, const QWidget* inBuilt, const std::string& inWhere, bool inTop)
{
    ASSERT_NE(inBuilt, nullptr) << inWhere;
    const std::string where = inWhere + "/" + inLoaded->objectName().toStdString();
    ASSERT_STREQ(inBuilt->metaObject()->className(), inLoaded->metaObject()->className()) << where;
    EXPECT_EQ(inBuilt->objectName(), inLoaded->objectName()) << where;
    if (inTop) {
        EXPECT_EQ(inBuilt->size(), inLoaded->size()) << where;
    } else {
        EXPECT_EQ(inBuilt->geometry(), inLoaded->geometry()) << where;
    }
    EXPECT_EQ(inBuilt->isHidden(), inLoaded->isHidden()) << where;
    const QMetaObject* meta = inLoaded->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (Compared(property)) {
            EXPECT_EQ(property.read(inBuilt), property.read(inLoaded)) << where << " " << property.name();
        }
    }
    for (const QByteArray& name : inLoaded->dynamicPropertyNames()) {
        if (name.startsWith("_q_"))
            continue; // Qt's own, such as a spin box's pointer to its line edit
        EXPECT_EQ(inBuilt->property(name.constData()), inLoaded->property(name.constData()))
            << where << " " << name.constData();
    }
    EXPECT_EQ(inBuilt->dynamicPropertyNames().size(), inLoaded->dynamicPropertyNames().size()) << where;
    if (const auto* box = qobject_cast<const QComboBox*>(inLoaded)) {
        const auto* built = qobject_cast<const QComboBox*>(inBuilt);
        ASSERT_EQ(built->count(), box->count()) << where;
        for (int i = 0; i < box->count(); ++i)
            EXPECT_EQ(built->itemText(i), box->itemText(i)) << where;
    }
    if (const auto* tabs = qobject_cast<const QTabWidget*>(inLoaded)) {
        const auto* built = qobject_cast<const QTabWidget*>(inBuilt);
        ASSERT_EQ(built->count(), tabs->count()) << where;
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_EQ(built->tabText(i), tabs->tabText(i)) << where;
    }
    const QList<QWidget*> loadedChildren = inLoaded->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const QList<QWidget*> builtChildren = inBuilt->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(builtChildren.size(), loadedChildren.size()) << where;
    for (int i = 0; i < loadedChildren.size(); ++i)
        ExpectSame(loadedChildren[i], builtChildren[i], where, false);
}

QWidget* MakeAsLoader(QUiLoader& ioLoader, const QString& inClass, QWidget* inParent, const QString& inName)
{
    return ioLoader.createWidget(inClass, inParent, inName);
}

TEST(InterfaceTemplate, EveryPlainFileBuildsWhatTheLoaderMakes)
{
    const fs::path root = fs::path(AppResources::GetResourcesFolder()) / "ui";
    int plain = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".ui")
            continue;
        const auto kept = CXInterfaceTemplate::Get(entry.path().string());
        if (kept == nullptr)
            continue;
        ++plain;
        QUiLoader loader;
        QFile file(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::unique_ptr<QWidget> loaded(loader.load(&file));
        ASSERT_NE(loaded, nullptr) << entry.path();
        std::unique_ptr<QWidget> built(kept->Build(nullptr, [&](const QString& inClass, QWidget* inParent,
                                                                 const QString& inName) {
            return MakeAsLoader(loader, inClass, inParent, inName);
        }));
        ExpectSame(loaded.get(), built.get(), entry.path().filename().string(), true);
    }
    EXPECT_GT(plain, 50) << "the program's files are in the plain form";
}

TEST(InterfaceTemplate, OtherFormsAreLeftToTheLoader)
{
    struct Case {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"a layout", "<ui><widget class=\"QWidget\" name=\"w\"><layout class=\"QVBoxLayout\"/></widget></ui>"},
        {"a spacer", "<ui><widget class=\"QWidget\" name=\"w\"><spacer name=\"s\"/></widget></ui>"},
        {"an icon", "<ui><widget class=\"QWidget\" name=\"w\"><property name=\"windowIcon\"><iconset/>"
                    "</property></widget></ui>"},
        {"no widget", "<ui><class>X</class></ui>"},
        {"not a ui file", "<html/>"},
        {"a cut file", "<ui><widget class=\"QWidget\" name=\"w\"><property name=\"text\"><string>a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXInterfaceTemplate::Parse(c.text), nullptr) << c.what;
}

TEST(InterfaceTemplate, AFileWrittenAgainIsParsedAgain)
{
    const fs::path path = fs::path(std::getenv("VELMORA_HOME")) / "Again.ui";
    const auto write = [&](const char* inTitle) {
        std::ofstream(path) << "<ui><widget class=\"QWidget\" name=\"w\"><property name=\"windowTitle\"><string>"
                            << inTitle << "</string></property></widget></ui>";
    };
    write("One");
    const auto first = CXInterfaceTemplate::Get(path.string());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CXInterfaceTemplate::Get(path.string()), first) << "kept while the text is the same";
    write("Two"); // the same size, maybe the same time stamp
    const auto second = CXInterfaceTemplate::Get(path.string());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Root().properties.at(0).value.toString(), "Two");
}

} // namespace
