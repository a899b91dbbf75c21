// Interface files built from their kept templates: every file of the
// program in the plain form builds the same widgets, with the same
// properties, as the designer loader makes from it; a file in another form
// is left to the loader, and a file written again is parsed again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QFile>
#include <QMetaProperty>
#include <QTabWidget>
#include <QUiLoader>
#include <QWidget>

#include "AppResources.h"
#include "CXInterfaceFile.h"
#include "CXInterfaceTemplate.h"
#include "CXStandardSlider.h"
#include "StatusCodes.h"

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

TEST(InterfaceTemplate, EveryFileIsPlainAndBuildsWhatTheLoaderMakes)
{
    const fs::path root = fs::path(AppResources::GetResourcesFolder()) / "ui";
    int plain = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".ui")
            continue;
        // Every file of the program is kept in the plain form: any other
        // goes through Qt's loader, which is slow to make.
        const auto kept = CXInterfaceTemplate::Get(entry.path().string());
        ASSERT_NE(kept, nullptr) << entry.path() << " is not in the plain form";
        ++plain;
        QUiLoader loader;
        QFile file(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::unique_ptr<QWidget> loaded(loader.load(&file));
        ASSERT_NE(loaded, nullptr) << entry.path();
        // Built as the program builds it: every class a file names must be
        // one the program makes itself, or the file would go through Qt's
        // loader after all.
        std::unique_ptr<QWidget> built(kept->Build(nullptr, &CXInterfaceFile::MakeQtWidget));
        ExpectSame(loaded.get(), built.get(), entry.path().filename().string(), true);
        // A widget named in an ID's written form carries that ID: look-ups
        // by ID trust such a name without reading the property.
        const std::function<void(const CXInterfaceTemplate::Node&)> checkNames =
            [&](const CXInterfaceTemplate::Node& inNode) {
                ControlID named;
                const std::string name = inNode.name.toStdString();
                if (ControlID::Parse(name, named) && named.ToObjectName() == name) {
                    EXPECT_EQ(CXInterfaceTemplate::IDOf(inNode), named) << entry.path() << " " << name;
                }
                for (const CXInterfaceTemplate::Node& child : inNode.children)
                    checkNames(child);
            };
        checkNames(kept->Root());
    }
    EXPECT_GT(plain, 50) << "the program's files are in the plain form";
}

TEST(InterfaceTemplate, OtherFormsAreRefused)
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

// A window whose part tPrt:7 holds a label and a view of the registry;
// inSliderClass names the class of the second control.
std::shared_ptr<const CXInterfaceTemplate> PartWindow(const char* inSliderClass)
{
    const QByteArray text = QByteArray(R"(<ui><widget class="QWidget" name="window">
 <property name="geometry"><rect><x>0</x><y>0</y><width>500</width><height>300</height></rect></property>
 <widget class="QLabel" name="outside"><property name="text"><string>not in the part</string></property></widget>
 <widget class="QWidget" name="part">
  <property name="controlID" stdset="0"><string>tPrt:7</string></property>
  <property name="geometry"><rect><x>10</x><y>20</y><width>300</width><height>40</height></rect></property>
  <widget class="QLabel" name="name">
   <property name="geometry"><rect><x>4</x><y>8</y><width>100</width><height>18</height></rect></property>
   <property name="text"><string>Gain</string></property>
  </widget>
  <widget class=")") + inSliderClass + R"(" name="slider">
   <property name="geometry"><rect><x>110</x><y>6</y><width>150</width><height>24</height></rect></property>
   <property name="controlID" stdset="0"><string>stSL:1050</string></property>
   <property name="stSL_B004" stdset="0"><number>10</number></property>
  </widget>
 </widget>
</widget></ui>)";
    return CXInterfaceTemplate::Parse(text);
}

// The slider named by its class, or a plain placeholder of its kind: the
// view is made either way, and no placeholder is left behind it.
class InterfaceTemplatePart : public ::testing::TestWithParam<const char*> {};

TEST_P(InterfaceTemplatePart, IsBuiltIntoAGivenViewWithoutItsWindow)
{
    const auto kept = PartWindow(GetParam());
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->FindNode("tPrt_7"), nullptr) << "found by the object-name form too";
    EXPECT_EQ(kept->FindNode("tPrt:8"), nullptr);

    QWidget into;
    QSize size;
    ASSERT_EQ(CXInterfaceFile::BuildPart("Test", "Part", *kept, "tPrt:7", &into, &size), kStatusNoErr);
    EXPECT_EQ(size, QSize(300, 40));
    const QList<QWidget*> made = into.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(made.size(), 2) << "the part's controls only: no window, no part, nothing outside it";
    auto* name = qobject_cast<QLabel*>(made[0]);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Gain");
    EXPECT_EQ(name->geometry(), QRect(4, 8, 100, 18)) << "at its place in the part";
    auto* slider = dynamic_cast<CXStandardSlider*>(made[1]);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->geometry(), QRect(110, 6, 150, 24));
    ASSERT_NE(slider->GetSystemSlider(), nullptr) << "the view was initialised and finished";
    EXPECT_EQ(slider->GetSystemSlider()->maximum(), 10) << "from its own properties";
}
INSTANTIATE_TEST_SUITE_P(SliderClass, InterfaceTemplatePart, ::testing::Values("CXStandardSlider", "QWidget"));

TEST(InterfaceTemplate, APartThatCannotBeBuiltLeavesNothing)
{
    struct Case {
        const char* what;
        const char* sliderClass;
        const char* part;
        OSStatus status;
    };
    const Case cases[] = {
        {"no such part", "CXStandardSlider", "tPrt:8", kErrNilPointer},
        {"not an ID", "CXStandardSlider", "part", kErrNilPointer},
        {"a class nobody makes", "CXNoSuchView", "tPrt:7", kStatusUnsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto kept = PartWindow(c.sliderClass);
        ASSERT_NE(kept, nullptr);
        QWidget into;
        auto* before = new QLabel(&into);
        QSize size(-1, -1);
        EXPECT_EQ(CXInterfaceFile::BuildPart("Test", "Part", *kept, c.part, &into, &size), c.status);
        EXPECT_EQ(into.findChildren<QWidget*>(), QList<QWidget*>{before}) << "what was there stays, alone";
        EXPECT_EQ(size, QSize(-1, -1));
    }
}

} // namespace
