// Interface files built from their kept templates: every file of the
// program in the plain form builds the same widgets, with the same
// properties, as the designer loader makes from it; a file in another form
// is left to the loader, and a file written again is parsed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QFile>
#include <QMetaProperty>
#include <QTabWidget>
#include <QUiLoader>
#include <QWidget>
#include <QXmlStreamReader>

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
    // Position, size and visibility are left out here because ExpectSame compares them itself,
    // through geometry() or size() and isHidden(). The list is built once, on the first call, and
    // kept for later ones.
    static const QStringList kSkipped = {"pos", "frameGeometry", "normalGeometry", "x", "y", "childrenRect",
                                         "childrenRegion", "minimumSizeHint", "sizeHint", "visible", "isActiveWindow",
                                         "focus", "windowFilePath", "windowIcon", "palette", "font", "cursor",
                                         "locale", "frameSize", "geometry", "rect", "size"};
    // Two variants of a type without an equality operator compare as different even when they hold
    // the same thing, so such properties would fail on identical widgets. Names in a meta object
    // are plain char strings, hence the conversion before the look-up.
    return inProperty.isReadable() && inProperty.metaType().isEqualityComparable() &&
           !kSkipped.contains(QString::fromLatin1(inProperty.name()));
}

// Walks both widget trees in step, with the loader's tree as the standard, and calls itself for
// each pair of direct children. A failed ASSERT leaves just the current call, so one bad branch
// ends there while its siblings are still compared.
void ExpectSame(const QWidget* inLoaded, const QWidget* inBuilt, const std::string& inWhere, bool inTop)
{
    ASSERT_NE(inBuilt, nullptr) << inWhere;
    // The path grows by one object name per level, so a failure deep in a tree reads like
    // "file.ui/window/part/slider".
    const std::string where = inWhere + "/" + inLoaded->objectName().toStdString();
    // This must hold before the property loop below: that loop reads both widgets through the
    // loaded widget's meta object, and the casts further down take it that both sides are of one
    // class.
    ASSERT_STREQ(inBuilt->metaObject()->className(), inLoaded->metaObject()->className()) << where;
    EXPECT_EQ(inBuilt->objectName(), inLoaded->objectName()) << where;
    // A top widget's position belongs to the window system, so just its size is compared. A
    // child's position within its parent comes from the file and must match too.
    if (inTop) {
        EXPECT_EQ(inBuilt->size(), inLoaded->size()) << where;
    } else {
        EXPECT_EQ(inBuilt->geometry(), inLoaded->geometry()) << where;
    }
    // Neither tree is ever shown, so isVisible() would be false throughout and tell nothing.
    // isHidden() still tells apart a widget that was hidden explicitly.
    EXPECT_EQ(inBuilt->isHidden(), inLoaded->isHidden()) << where;
    const QMetaObject* meta = inLoaded->metaObject();
    // The count takes in the properties inherited from the base classes, so starting at 0 covers
    // those of QObject and QWidget as well as the class's own.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (Compared(property)) {
            EXPECT_EQ(property.read(inBuilt), property.read(inLoaded)) << where << " " << property.name();
        }
    }
    // Dynamic properties are those set by name without being declared by the class, such as
    // controlID on a plain QWidget. The meta object does not list them, so they need a loop of
    // their own.
    for (const QByteArray& name : inLoaded->dynamicPropertyNames()) {
        if (name.startsWith("_q_"))
            continue; // Qt's own, such as a spin box's pointer to its line edit
        EXPECT_EQ(inBuilt->property(name.constData()), inLoaded->property(name.constData()))
            << where << " " << name.constData();
    }
    // The loop above follows the loaded widget's names, so a property found just on the built side
    // would slip through it. Equal counts rule that out; the "_q_" ones are counted on both sides.
    EXPECT_EQ(inBuilt->dynamicPropertyNames().size(), inLoaded->dynamicPropertyNames().size()) << where;
    // The texts of the items are not properties of the box, so the property loop cannot see them.
    // The counts are asserted first because the loop then asks both boxes for the same indexes.
    if (const auto* box = qobject_cast<const QComboBox*>(inLoaded)) {
        const auto* built = qobject_cast<const QComboBox*>(inBuilt);
        ASSERT_EQ(built->count(), box->count()) << where;
        for (int i = 0; i < box->count(); ++i)
            EXPECT_EQ(built->itemText(i), box->itemText(i)) << where;
    }
    // A page's title is kept by the tab widget and not by the page, so comparing the pages as
    // children would miss a wrong or lost title.
    if (const auto* tabs = qobject_cast<const QTabWidget*>(inLoaded)) {
        const auto* built = qobject_cast<const QTabWidget*>(inBuilt);
        ASSERT_EQ(built->count(), tabs->count()) << where;
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_EQ(built->tabText(i), tabs->tabText(i)) << where;
    }
    // Children come in the order they are stacked, which for untouched widgets is the order they
    // were made. Comparing by index therefore also checks that order. Widgets that Qt makes inside
    // its own controls are children too and get the same comparison.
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
        // The iterator also yields folders and files of other kinds; neither has anything to
        // parse.
        if (entry.path().extension() != ".ui")
            continue;
        // Every file of the program is kept in the plain form: any other
        // goes through Qt's loader, which is slow to make.
        const auto kept = CXInterfaceTemplate::Get(entry.path().string());
        // An assertion here ends the whole test, so the first file in another form is the one
        // reported and the files after it are not reached.
        ASSERT_NE(kept, nullptr) << entry.path() << " is not in the plain form";
        ++plain;
        QUiLoader loader;
        QFile file(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Loaded without a parent, so the pointer owns the tree and deletes it at the end of this
        // turn. The built tree below is held the same way.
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
                // Both conditions are needed: the name must parse as an ID, and writing that ID as
                // an object name must give the same text back. A name that fails either one claims
                // no ID and is not checked.
                if (ControlID::Parse(name, named) && named.ToObjectName() == name) {
                    EXPECT_EQ(CXInterfaceTemplate::IDOf(inNode), named) << entry.path() << " " << name;
                }
                // A lambda cannot name itself, so it calls itself through the std::function
                // variable, which it captures by reference. The variable must therefore outlive
                // the calls, as it does here.
                for (const CXInterfaceTemplate::Node& child : inNode.children)
                    checkNames(child);
            };
        checkNames(kept->Root());
    }
    // With an empty ui folder the loop would check nothing and the test would still pass. The
    // lower bound on the count makes that a failure.
    EXPECT_GT(plain, 50) << "the program's files are in the plain form";
}

TEST(InterfaceTemplate, OtherFormsAreRefused)
{
    struct Case {
        const char* what;
        const char* text;
    };
    // The first five are well-formed XML and are refused for what they hold or lack. The last ends
    // inside a string value, so it must be refused as incomplete instead of giving a tree with the
    // part read so far.
    const Case cases[] = {
        {"a layout", "<ui><widget class=\"QWidget\" name=\"w\"><layout class=\"QVBoxLayout\"/></widget></ui>"},
        {"a spacer", "<ui><widget class=\"QWidget\" name=\"w\"><spacer name=\"s\"/></widget></ui>"},
        {"an icon", "<ui><widget class=\"QWidget\" name=\"w\"><property name=\"windowIcon\"><iconset/>"
                    "</property></widget></ui>"},
        {"no widget", "<ui><class>X</class></ui>"},
        {"not a ui file", "<html/>"},
        {"a cut file", "<ui><widget class=\"QWidget\" name=\"w\"><property name=\"text\"><string>a"},
    };
    // A null result is the whole answer: Parse hands back no partial tree and gives no reason, so
    // the case's name is what tells the failures apart.
    for (const Case& c : cases)
        EXPECT_EQ(CXInterfaceTemplate::Parse(c.text), nullptr) << c.what;
}

// The reading of a file as Qt's stream reader gives it, kept as the
// reference the template's own reader is held to.
namespace reference {

using Node = CXInterfaceTemplate::Node;
using Property = CXInterfaceTemplate::Property;

// Expects the reader on the start tag of the value and leaves it on the matching end tag, so the
// caller's loop can go on to the next element. Returns false for an unknown kind; broken XML is
// not reported here but stays in the reader as an error, which ReadWidget looks at.
bool ReadValue(QXmlStreamReader& ioReader, Property& outProperty)
{
    // This view points into the reader's own data and does not outlast its next step. That is fine
    // here because the name is compared before a branch reads any text.
    const QStringView kind = ioReader.name();
    if (kind == u"string") {
        // Joins plain text, CDATA and resolved references, and passes over comments, so "a<!-- c
        // -->b" gives "ab". An element inside the text puts the reader in error. The text is not
        // trimmed, as blanks in a string count.
        outProperty.value = ioReader.readElementText();
    } else if (kind == u"number") {
        // What is not a decimal int becomes 0 without an error: "0x10" and "12345678901" both give
        // 0, while " 42 \n" gives 42 and "007" gives 7. The template's own reader is held to the
        // same results.
        outProperty.value = ioReader.readElementText().trimmed().toInt();
    } else if (kind == u"double") {
        outProperty.value = ioReader.readElementText().trimmed().toDouble();
    } else if (kind == u"bool") {
        // Just the lower-case word counts, after trimming: "\ntrue" is true, while "True" and "1"
        // are false and not refused.
        outProperty.value = ioReader.readElementText().trimmed() == u"true";
    } else if (kind == u"enum" || kind == u"set") {
        // The value is kept as a string of names such as "Qt::AlignLeft|Qt::AlignTop". The flag is
        // what tells it from an ordinary text, since both have the same variant type.
        outProperty.value = ioReader.readElementText().trimmed();
        outProperty.isEnum = true;
    } else if (kind == u"rect") {
        // A part that is missing stays 0 and an unknown one is read and dropped. With x 1, z 9 and
        // height 4 the result is QRect(1, 0, 0, 4); an empty rect gives zeros.
        int x = 0, y = 0, width = 0, height = 0;
        while (ioReader.readNextStartElement()) {
            // Reading the text moves the reader on to the end tag, which has the same name as the
            // start tag. That is why name() can still be asked afterwards to see which part this
            // was.
            const int value = ioReader.readElementText().trimmed().toInt();
            if (ioReader.name() == u"x")
                x = value;
            else if (ioReader.name() == u"y")
                y = value;
            else if (ioReader.name() == u"width")
                width = value;
            else if (ioReader.name() == u"height")
                height = value;
        }
        outProperty.value = QRect(x, y, width, height);
    } else {
        return false;
    }
    return true;
}

bool ReadProperty(QXmlStreamReader& ioReader, Property& outProperty)
{
    // The attributes must be taken now, while the reader is still on the start tag. A character
    // outside Latin-1, such as a euro sign, cannot be held in the name; one of the cases below has
    // both readers agree on what becomes of it.
    outProperty.name = ioReader.attributes().value(QStringLiteral("name")).toLatin1();
    bool read = false;
    while (ioReader.readNextStartElement()) {
        // Exactly one value is allowed: a second one is refused without being read, and with none
        // the flag stays false and the property is refused as well.
        if (read || !ReadValue(ioReader, outProperty))
            return false;
        read = true;
    }
    return read;
}

// Fills a node from the widget the reader stands on and calls itself for the widgets inside it.
// Properties, items and children go to lists of their own, each in file order; how the kinds were
// mixed in the file is not kept.
bool ReadWidget(QXmlStreamReader& ioReader, Node& outNode)
{
    outNode.className = ioReader.attributes().value(QStringLiteral("class")).toString();
    outNode.name = ioReader.attributes().value(QStringLiteral("name")).toString();
    while (ioReader.readNextStartElement()) {
        const QStringView element = ioReader.name();
        if (element == u"property") {
            Property property;
            if (!ReadProperty(ioReader, property))
                return false;
            outNode.properties.push_back(std::move(property));
        } else if (element == u"attribute") {
            Property title;
            // A title is the one attribute known here, and it must be a value other than an enum
            // or set. It belongs to the tab widget around this page but is kept with the page's
            // node.
            if (!ReadProperty(ioReader, title) || title.name != "title" || title.isEnum)
                return false;
            outNode.tabTitle = title.value.toString();
        } else if (element == u"item") {
            // Starts empty for each item, so an item without a property still adds an entry. The
            // list "A & B" followed by <item/> thus gives two items, the second with an empty
            // text.
            QString text;
            while (ioReader.readNextStartElement()) {
                Property property;
                if (ioReader.name() != u"property" || !ReadProperty(ioReader, property) || property.name != "text")
                    return false;
                text = property.value.toString();
            }
            outNode.items.push_back(text);
        } else if (element == u"widget") {
            Node child;
            if (!ReadWidget(ioReader, child))
                return false;
            outNode.children.push_back(std::move(child));
        } else {
            return false;
        }
    }
    // The loop stops both at the widget's end tag and at an error, and nothing else tells the two
    // apart. Without this check a file cut inside a widget would count as read.
    return !ioReader.hasError();
}

std::optional<Node> Parse(const QByteArray& inText)
{
    QXmlStreamReader reader(inText);
    if (!reader.readNextStartElement() || reader.name() != u"ui")
        return std::nullopt;
    Node root;
    bool haveRoot = false;
    while (reader.readNextStartElement()) {
        const QStringView element = reader.name();
        // The flag is part of the condition so that a second top widget matches no branch that
        // accepts it and ends in the refusal below.
        if (element == u"widget" && !haveRoot) {
            if (!ReadWidget(reader, root))
                return std::nullopt;
            haveRoot = true;
        } else if (element == u"class" || element == u"resources" || element == u"connections") {
            // Passes over the element with everything inside it, so what these parts hold cannot
            // cause a refusal as long as it is well-formed.
            reader.skipCurrentElement();
        } else {
            return std::nullopt;
        }
    }
    // The loop ends at the end tag of ui, so what follows the root is not read. An error before
    // that point ends the loop in the same way and has to be asked for here.
    if (!haveRoot || reader.hasError())
        return std::nullopt;
    return root;
}

} // namespace reference

// Compares two parsed trees node by node, without making any widgets, and uses the reference tree
// for names and loop bounds. The order of properties, items and children counts, since they are
// matched by index.
void ExpectSameTree(const CXInterfaceTemplate::Node& inParsed, const CXInterfaceTemplate::Node& inReference,
                    const std::string& inWhere)
{
    const std::string where = inWhere + "/" + inReference.name.toStdString();
    EXPECT_EQ(inParsed.className, inReference.className) << where;
    EXPECT_EQ(inParsed.name, inReference.name) << where;
    EXPECT_EQ(inParsed.tabTitle, inReference.tabTitle) << where;
    EXPECT_EQ(inParsed.items, inReference.items) << where;
    // Asserted and not just expected: the loop runs to the reference's size and indexes both
    // lists, so a shorter parsed list would be read past its end.
    ASSERT_EQ(inParsed.properties.size(), inReference.properties.size()) << where;
    for (std::size_t i = 0; i < inReference.properties.size(); ++i) {
        const auto& parsed = inParsed.properties[i];
        const auto& wanted = inReference.properties[i];
        const std::string property = where + " " + wanted.name.toStdString();
        EXPECT_EQ(parsed.name, wanted.name) << property;
        EXPECT_EQ(parsed.isEnum, wanted.isEnum) << property;
        // Checked apart from the value because variants of different number types can compare as
        // equal: an int 1 equals a double 1.0, which would hide a wrong type.
        EXPECT_EQ(parsed.value.metaType(), wanted.value.metaType()) << property;
        EXPECT_EQ(parsed.value, wanted.value) << property << ": " << parsed.value.toString().toStdString()
                                              << " for " << wanted.value.toString().toStdString();
    }
    ASSERT_EQ(inParsed.children.size(), inReference.children.size()) << where;
    for (std::size_t i = 0; i < inReference.children.size(); ++i)
        ExpectSameTree(inParsed.children[i], inReference.children[i], where);
}

// The template of inText is what the reference reading gives, or both are
// refused.
void ExpectAsReference(const QByteArray& inText, const std::string& inWhere)
{
    const auto parsed = CXInterfaceTemplate::Parse(inText);
    const std::optional<reference::Node> wanted = reference::Parse(inText);
    // Besides reporting a disagreement, this guards the line below: once it passes, a parsed
    // template means that the reference has a tree to take.
    ASSERT_EQ(parsed != nullptr, wanted.has_value()) << inWhere << (parsed ? " kept, refused by" : " refused, kept by")
                                                     << " the stream reader";
    if (parsed != nullptr)
        ExpectSameTree(parsed->Root(), *wanted, inWhere);
}

QByteArray ReadAll(const fs::path& inPath)
{
    QFile file(QString::fromStdString(inPath.string()));
    // A file that cannot be opened gives an empty array, the same as an empty file. Callers assert
    // that the text is not empty, or a wrong path would look like a refused document.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(InterfaceTemplate, EveryFileParsesAsTheStreamReaderReadsIt)
{
    const fs::path root = fs::path(AppResources::GetResourcesFolder()) / "ui";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".ui")
            continue;
        const QByteArray text = ReadAll(entry.path());
        ASSERT_FALSE(text.isEmpty()) << entry.path();
        // ExpectAsReference is also content when both readers refuse a text. This line makes sure
        // that the comparison is between two trees.
        ASSERT_NE(CXInterfaceTemplate::Parse(text), nullptr) << entry.path();
        ExpectAsReference(text, entry.path().filename().string());
    }
}

QByteArray InWidget(const std::string& inBody)
{
    // Wraps the body in the smallest document that is accepted, so the outcome of a case depends
    // on its body alone.
    return QByteArray::fromStdString("<ui version=\"4.0\"><widget class=\"QWidget\" name=\"w\">" + inBody +
                                     "</widget></ui>");
}

QByteArray Text(const std::string& inValue)
{
    return InWidget("<property name=\"text\">" + inValue + "</property>");
}

TEST(InterfaceTemplate, TrickyTextsParseAsTheStreamReaderReadsThem)
{
    struct Case {
        const char* what;
        QByteArray text;
    };
    // Line ends are a pair to watch: a raw "\r\n" or "\r" reads as one "\n", so "a\r\nb\rc\n\rd"
    // gives "a\nb\nc\n\nd", while a carriage return written as &#13; stays. In the last number
    // case the literal is split before its 5, because the hex escape would otherwise take that
    // digit in.
    const Case kept[] = {
        {"named entities", Text("<string>&lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;</string>")},
        {"character references", Text("<string>&#233;&#xFC;&#x1f600;&#10;&#13;&#x9;.</string>")},
        {"references in attributes", InWidget("<widget class=\"QLabel\" name=\"a&amp;b&#233;&#10;c\"/>")},
        {"white space in attributes", InWidget("<widget class=\"QLabel\" name=\"a\tb\nc\r\nd\re\"/>")},
        {"single quotes", InWidget("<widget class='QLabel' name='it\"s'><property name='text'>"
                                   "<string>x</string></property></widget>")},
        {"spaces inside tags", InWidget("<property  name = \"text\" ><string >x</string ></property\n>")},
        {"CDATA", Text("<string><![CDATA[<b> & ]]]]></string>")},
        {"CDATA among text", Text("<string>a<![CDATA[b]]>c<![CDATA[]]></string>")},
        {"comments between elements", InWidget("<!-- c --><property name=\"value\"><!-- - --><number>3</number>"
                                               "<!----></property><!-- c -->")},
        {"a comment in a text", Text("<string>a<!-- c -->b</string>")},
        {"processing instructions", InWidget("<?pi data?><property name=\"text\"><string>a<?pi?>b</string>"
                                             "</property>")},
        {"an empty value", Text("<string/>")},
        {"an empty string", Text("<string></string>")},
        {"an empty widget", InWidget("<widget class=\"QLabel\" name=\"l\"/><widget class=\"QFrame\" name=\"f\">"
                                     "</widget>")},
        {"text kept as it is", Text("<string>  two  spaces \n\t</string>")},
        {"line ends", Text("<string>a\r\nb\rc\n\rd</string>")},
        {"non-ASCII text", Text("<string>\xC3\xA9 \xC3\xBC \xF0\x9F\x98\x80 \xE2\x82\xAC</string>")},
        {"non-ASCII names", InWidget("<widget class=\"QLabel\" name=\"\xC3\xA9t\xC3\xA9\"/>")},
        {"a non-Latin-1 property name", InWidget("<property name=\"\xE2\x82\xAC\"><number>1</number></property>")},
        {"white space around numbers",
         InWidget("<property name=\"value\"><number> 42 \n</number></property>"
                  "<property name=\"geometry\"><rect><x> 1</x><y>2 </y><width>\t3</width>"
                  "<height>\n4\n</height></rect></property><property name=\"on\"><bool> true </bool></property>"
                  "<property name=\"ratio\"><double> 1.5 </double></property>"
                  "<property name=\"alignment\"><set> Qt::AlignLeft|Qt::AlignTop </set></property>")},
        {"numbers out of the usual",
         InWidget("<property name=\"a\"><number>-17</number></property><property name=\"b\"><number>+5</number>"
                  "</property><property name=\"c\"><number>12345678901</number></property>"
                  "<property name=\"d\"><number>0x10</number></property><property name=\"e\"><number>007</number>"
                  "</property><property name=\"f\"><number>-2147483648</number></property>"
                  "<property name=\"g\"><number>1 2</number></property><property name=\"h\"><number/></property>"
                  "<property name=\"i\"><number>&#x31;&#50;</number></property>"
                  "<property name=\"j\"><number>\xC2\xA0" "5</number></property>")},
        {"bools", InWidget("<property name=\"a\"><bool>True</bool></property><property name=\"b\"><bool>1</bool>"
                           "</property><property name=\"c\"><bool>\ntrue</bool></property>")},
        {"rectangle parts unknown or missing", InWidget("<property name=\"geometry\"><rect><x>1</x><z>9</z>"
                                                         "<height>4</height></rect></property>")},
        {"an empty rectangle", InWidget("<property name=\"geometry\"><rect/></property>")},
        {"stray text between elements", InWidget("words<property name=\"text\"><string>x</string>more</property>")},
        {"combo box items", InWidget("<widget class=\"QComboBox\" name=\"c\"><item><property name=\"text\">"
                                     "<string>A &amp; B</string></property></item><item/></widget>")},
        {"tab pages", InWidget("<widget class=\"QTabWidget\" name=\"t\"><widget class=\"QWidget\" name=\"p\">"
                               "<attribute name=\"title\"><string>One</string></attribute></widget></widget>")},
        {"declaration, byte order mark and comments outside the root",
         QByteArray("\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' ?>\n<!-- made by hand -->\n") +
             Text("<string>x</string>") + "\n<!-- after -->\n"},
        {"the parts skipped", QByteArray("<ui><class>A<b/>c</class><widget class=\"QWidget\" name=\"w\"/>"
                                         "<resources><include location=\"x\"/></resources><connections/></ui>")},
    };
    // Each of these is also refused by the reference reading, some as broken XML and some for
    // their content, such as an unknown element. A form that just the template's reader refuses
    // belongs in UnusualFormsAreRefused instead.
    const Case refused[] = {
        {"a second top widget", QByteArray("<ui><widget class=\"QWidget\" name=\"a\"/>"
                                           "<widget class=\"QWidget\" name=\"b\"/></ui>")},
        {"a mismatched end tag", Text("<string>x</strong>")},
        {"an end tag of another element", InWidget("<widget class=\"QLabel\" name=\"l\"></property>")},
        {"an unknown element", InWidget("<layoutdefault spacing=\"6\"/>")},
        {"an unknown value", Text("<color><red>1</red></color>")},
        {"two values", Text("<string>a</string><string>b</string>")},
        {"no value", Text("")},
        {"an element in a text", Text("<string>a<b/>c</string>")},
        {"an unknown entity", Text("<string>&nbsp;</string>")},
        {"a reference without its semicolon", Text("<string>&amp b</string>")},
        {"a reference to no character", Text("<string>&#0;</string>")},
        {"a reference to a surrogate", Text("<string>&#xD800;</string>")},
        {"a reference past Unicode", Text("<string>&#x110000;</string>")},
        {"a reference without digits", Text("<string>&#;</string>")},
        {"a reference with bad digits", Text("<string>&#12a;</string>")},
        {"an upper-case hex mark", Text("<string>&#X41;</string>")},
        {"'<' in an attribute", InWidget("<widget class=\"QLabel\" name=\"a<b\"/>")},
        {"an attribute given twice", InWidget("<widget class=\"QLabel\" name=\"a\" name=\"b\"/>")},
        {"an attribute without quotes", InWidget("<widget class=\"QLabel\" name=a/>")},
        {"attributes not set apart", InWidget("<widget class=\"QLabel\"name=\"a\"/>")},
        {"a control character", Text("<string>a\x01</string>")},
        {"']]>' in a text", Text("<string>a]]>b</string>")},
        {"an unterminated comment", InWidget("<!-- c ")},
        {"'--' in a comment", InWidget("<!-- a -- b -->")},
        {"an unterminated CDATA", Text("<string><![CDATA[a</string>")},
        {"text before the root", QByteArray("x") + Text("<string>x</string>")},
        {"a declaration not first", QByteArray(" <?xml version=\"1.0\"?>") + Text("<string>x</string>")},
        {"an item other than text", InWidget("<widget class=\"QComboBox\" name=\"c\"><item><property name=\"icon\">"
                                             "<string>x</string></property></item></widget>")},
        {"a tab attribute other than its title", InWidget("<widget class=\"QWidget\" name=\"p\">"
                                                          "<attribute name=\"toolTip\"><string>x</string>"
                                                          "</attribute></widget>")},
        {"an empty document", QByteArray()},
        {"another root", QByteArray("<html><ui/></html>")},
    };
    for (const Case& c : kept) {
        // Needed besides the comparison: if both readers began to refuse a case, they would still
        // agree and the comparison would pass.
        EXPECT_NE(CXInterfaceTemplate::Parse(c.text), nullptr) << c.what;
        ExpectAsReference(c.text, c.what);
    }
    for (const Case& c : refused) {
        EXPECT_EQ(CXInterfaceTemplate::Parse(c.text), nullptr) << c.what;
        // Confirms that the stream reader refuses the case too, so a case put in the wrong list
        // shows up here.
        ExpectAsReference(c.text, c.what);
    }
}

// Refused where Qt's reader would go on: forms the program's files never
// take.
TEST(InterfaceTemplate, UnusualFormsAreRefused)
{
    struct Case {
        const char* what;
        QByteArray text;
    };
    // These go to the template's reader alone. The reference would accept some of them, and its
    // ReadWidget calls itself once per nested widget, so the last case would take it 100000 calls
    // deep.
    const Case cases[] = {
        {"a document type", QByteArray("<!DOCTYPE ui>") + Text("<string>x</string>")},
        {"another encoding", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") +
                                 Text("<string>x</string>")},
        {"a namespace prefix", QByteArray("<ui xmlns:d=\"urn:d\"><d:widget class=\"QWidget\" name=\"w\"/></ui>")},
        // Each nested widget costs stack to read and to build: a hostile
        // depth must not run it out.
        {"widgets nested too deep",
         []() {
             // Start and end tags are equal in number, so the text is well-formed and its depth is
             // the one thing wrong with it.
             constexpr int kDepth = 100000;
             return "<ui>" + QByteArray("<widget class=\"QWidget\">").repeated(kDepth) +
                    QByteArray("</widget>").repeated(kDepth) + "</ui>";
         }()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXInterfaceTemplate::Parse(c.text), nullptr) << c.what;
}

// A small file with a little of everything the reader knows.
QByteArray TrickyFile()
{
    // Kept short on purpose of cost: the tests below parse it again for every cut and every
    // changed byte. Its rectangle lacks width and height and so reads as QRect(1, 2, 0, 0), and
    // one property comes after a child widget.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n") +
           InWidget("\n <property name='text'><string>&lt;&#233;&#x1F600;<![CDATA[<&>]]>\xC3\xBC</string>"
                    "</property>\n <widget class=\"QComboBox\" name=\"c&amp;d\"><item><property name=\"text\">"
                    "<string>A</string></property></item><item/></widget>\n"
                    " <property name=\"geometry\"><rect><x> 1</x><y>2</y></rect></property><?p x?>") +
           "\n";
}

// A file cut anywhere is refused, or read whole where the cut falls after
// its root: never read past its end.
TEST(InterfaceTemplate, EveryCutOfAFileIsRefusedOrReadWhole)
{
    const QByteArray file =
        ReadAll(fs::path(AppResources::GetResourcesFolder()) / "ui" / "ApplicationDLGs" / "Progress DLG1.ui");
    ASSERT_FALSE(file.isEmpty());
    for (const QByteArray& text : {TrickyFile(), file}) {
        // The whole text must be accepted first; otherwise every cut could be refused and the test
        // would prove nothing.
        ASSERT_NE(CXInterfaceTemplate::Parse(text), nullptr);
        // Runs from the empty text up to and including the full one. A cut that loses just the
        // line end after the root is still read whole by both readers.
        for (qsizetype size = 0; size <= text.size(); ++size) {
            // Bytes of their own without a terminating zero, so that a read
            // past the cut is seen by the address sanitizer.
            const std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(std::max<qsizetype>(size, 1))]);
            std::memcpy(bytes.get(), text.constData(), static_cast<std::size_t>(size));
            // fromRawData points at the bytes without copying them. A copy would get a terminating
            // zero from QByteArray and hide a read past the cut. The buffer must therefore live
            // until this call is over.
            ExpectAsReference(QByteArray::fromRawData(bytes.get(), size), "cut at " + std::to_string(size));
        }
    }
}

// Every one-byte change of a small file (a byte left out, replaced or put
// in) is refused, or read as the stream reader reads it. The reader refuses
// some forms the stream reader takes (a NUL in a name, odd spellings of
// UTF-8), never the other way round.
TEST(InterfaceTemplate, EveryOneByteChangeIsRefusedOrReadAsTheStreamReaderReadsIt)
{
    const QByteArray tricky = TrickyFile();
    // Mostly characters with a meaning in XML. The last two make up a two-byte UTF-8 character, so
    // putting in one of them alone gives broken UTF-8.
    static const char kBytes[] = {'<', '>', '&', '/', '"', '\'', ' ', '-', ']', 'x', '\r', ';', '#', '!', '?', '\0',
                                  ':', '=', 'a', '1', '\n', '\t', '\xC3', '\xBC'};
    const auto check = [](const QByteArray& inText, const std::string& inWhat) {
        const auto parsed = CXInterfaceTemplate::Parse(inText);
        // A refusal is accepted without asking the reference, since the template's reader may be
        // the stricter one. Just a text it keeps has to be matched.
        if (parsed == nullptr)
            return;
        const std::optional<reference::Node> wanted = reference::Parse(inText);
        // In a lambda ASSERT returns from the lambda alone, so the loops go on with the next
        // change. It also guards the use of the reference tree below.
        ASSERT_TRUE(wanted.has_value()) << inWhat << ": kept, refused by the stream reader";
        ExpectSameTree(parsed->Root(), *wanted, inWhat);
    };
    // Each position gives 49 texts: one with the byte left out, and for each of the 24 bytes above
    // one with it replaced and one with it put in.
    for (qsizetype i = 0; i < tricky.size(); ++i) {
        const std::string at = " at " + std::to_string(i);
        // The change is made on a temporary copy, so the text itself stays whole for the next
        // position.
        check(QByteArray(tricky).remove(i, 1), "left out" + at);
        for (const char byte : kBytes) {
            QByteArray replaced = tricky;
            replaced[i] = byte;
            // The byte is named by its number because some of them do not print. The cast keeps
            // those above 127 positive: \xC3 is shown as 195.
            check(replaced, "replaced" + at + " by " + std::to_string(static_cast<unsigned char>(byte)));
            check(QByteArray(tricky).insert(i, byte), "put in" + at + ": " + std::to_string(static_cast<unsigned char>(byte)));
        }
    }
}

TEST(InterfaceTemplate, AFileWrittenAgainIsParsedAgain)
{
    // The environment variable must be set before the test runs, and name a folder that can be
    // written to: getenv gives null for a missing one, and no path can be made from that.
    const fs::path path = fs::path(std::getenv("VELMORA_HOME")) / "Again.ui";
    const auto write = [&](const char* inTitle) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file is complete before the next Get reads it.
        std::ofstream(path) << "<ui><widget class=\"QWidget\" name=\"w\"><property name=\"windowTitle\"><string>"
                            << inTitle << "</string></property></widget></ui>";
    };
    write("One");
    const auto first = CXInterfaceTemplate::Get(path.string());
    ASSERT_NE(first, nullptr);
    // Compares the pointers and not the trees: the second call must hand out the very template
    // that was kept.
    EXPECT_EQ(CXInterfaceTemplate::Get(path.string()), first) << "kept while the text is the same";
    write("Two"); // the same size, maybe the same time stamp
    const auto second = CXInterfaceTemplate::Get(path.string());
    ASSERT_NE(second, nullptr);
    // The window title is the one property in the file, so it is at index 0; the new text shows
    // that the file was parsed afresh.
    EXPECT_EQ(second->Root().properties.at(0).value.toString(), "Two");
}

// A window whose part tPrt:7 holds a label and a view of the registry;
// inSliderClass names the class of the second control.
std::shared_ptr<const CXInterfaceTemplate> PartWindow(const char* inSliderClass)
{
    // The part's object name is plain "part", so it can be found by ID through its controlID
    // property alone. Sizes and positions differ at each level, which lets the tests tell the
    // window, the part and its controls apart.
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
    // The file writes the ID as "tPrt:7"; the same ID with an underscore, as object names have it,
    // must lead to the same node.
    ASSERT_NE(kept->FindNode("tPrt_7"), nullptr) << "found by the object-name form too";
    EXPECT_EQ(kept->FindNode("tPrt:8"), nullptr);

    // Stands for a view the caller already has. It becomes the parent of what is built and deletes
    // it when the test ends.
    QWidget into;
    QSize size;
    ASSERT_EQ(CXInterfaceFile::BuildPart("Test", "Part", *kept, "tPrt:7", &into, &size), kStatusNoErr);
    // The size handed back is the part's own 300 by 40, not the window's 500 by 300 nor that of
    // the view built into.
    EXPECT_EQ(size, QSize(300, 40));
    const QList<QWidget*> made = into.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // With the plain QWidget class, a placeholder left beside the slider would make this 3. The
    // assertion also guards the two look-ups by index below.
    ASSERT_EQ(made.size(), 2) << "the part's controls only: no window, no part, nothing outside it";
    auto* name = qobject_cast<QLabel*>(made[0]);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Gain");
    // Still counted from the part's corner: had the part's own offset of 10, 20 been added, the
    // label would be at 14, 28.
    EXPECT_EQ(name->geometry(), QRect(4, 8, 100, 18)) << "at its place in the part";
    // Must succeed for both class names of the suite, also where the file says just QWidget and
    // the kind of view has to come from the control's properties.
    auto* slider = dynamic_cast<CXStandardSlider*>(made[1]);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->geometry(), QRect(110, 6, 150, 24));
    ASSERT_NE(slider->GetSystemSlider(), nullptr) << "the view was initialised and finished";
    // The 10 is the stSL_B004 value in the file, so the properties reached the view before its
    // system slider was set up or were applied to it afterwards.
    EXPECT_EQ(slider->GetSystemSlider()->maximum(), 10) << "from its own properties";
}
// Runs the test above once for each way of naming the slider's class; the rest of the window is
// the same in both runs.
INSTANTIATE_TEST_SUITE_P(SliderClass, InterfaceTemplatePart, ::testing::Values("CXStandardSlider", "QWidget"));

TEST(InterfaceTemplate, APartThatCannotBeBuiltLeavesNothing)
{
    struct Case {
        const char* what;
        const char* sliderClass;
        const char* part;
        OSStatus status;
    };
    // In the first two no node matches, so there is nothing to build. In the last the part exists
    // and its label comes before the class that nobody makes, so the label must not be left behind
    // either.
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
        // Put there beforehand, to show that a failed build takes away no more than its own
        // widgets.
        auto* before = new QLabel(&into);
        // A size that no part here has, so that any write to it on a failing path is noticed.
        QSize size(-1, -1);
        EXPECT_EQ(CXInterfaceFile::BuildPart("Test", "Part", *kept, c.part, &into, &size), c.status);
        // Searches all levels and not just direct children, so a leftover nested deeper would be
        // found as well.
        EXPECT_EQ(into.findChildren<QWidget*>(), QList<QWidget*>{before}) << "what was there stays, alone";
        EXPECT_EQ(size, QSize(-1, -1));
    }
}

} // namespace
