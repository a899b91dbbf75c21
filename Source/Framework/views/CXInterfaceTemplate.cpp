/*
 * Turns the XML text of an interface file into a tree of nodes and builds widgets from that tree
 * as often as needed. Get reads the file and answers the cached tree, calling Parse when the text
 * is new; Parse descends through ReadWidget, ReadProperty and ReadValue, and an element outside
 * the plain form fails the whole file. Build and BuildChildren walk the finished tree through
 * BuildOwned and BuildNode, asking the caller's factory for each widget. The tree is shared as
 * const, so building does not change it; the cache map is guarded by a mutex.
 */
#include "CXInterfaceTemplate.h"

#include <map>
#include <mutex>
#include <string_view>

#include <QComboBox>
#include <QFile>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRect>
#include <QTabWidget>
#include <QWidget>

#include "CXUIXmlReader.h"

namespace {

using Template = CXInterfaceTemplate;

// The last text seen at a path and the tree it gave. A null tree with read set records a text that
// failed to parse, so the same bad text is not parsed again.
struct CacheEntry {
    bool read = false;
    QByteArray text;
    std::shared_ptr<const Template> parsed;
};

std::mutex gCacheMutex;
std::map<std::string, CacheEntry>& Cache()
{
    static std::map<std::string, CacheEntry> cache;
    return cache;
}

using Reader = CXUIXmlReader;

QString ToQString(std::string_view inText)
{
    return QString::fromUtf8(inText.data(), static_cast<qsizetype>(inText.size()));
}

bool IsAscii(std::string_view inText)
{
    for (const char c : inText)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// A number as QString::trimmed().toInt() reads it; the usual short plain
// numbers without making a string.
int ToInt(std::string_view inText)
{
    std::string_view digits = inText;
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\n' || digits.front() == '\t' ||
                               digits.front() == '\r'))
        digits.remove_prefix(1);
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\n' || digits.back() == '\t' ||
                               digits.back() == '\r'))
        digits.remove_suffix(1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    // Nine digits reach at most 999999999, which fits an int, so the loop below cannot overflow.
    // Longer or empty text goes to Qt's conversion.
    if (digits.empty() || digits.size() > 9)
        return ToQString(inText).trimmed().toInt();
    int value = 0;
    for (const char c : digits) {
        // Anything but a digit, such as the plus sign of "+5", also falls back to Qt's conversion.
        if (c < '0' || c > '9')
            return ToQString(inText).trimmed().toInt();
        // For " -12 " the digits left are "12": value goes 1, then 1 * 10 + 2 = 12, and the result
        // is -12.
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// A property's value element: false for a kind the plain form does not
// keep.
bool ReadValue(Reader& ioReader, Template::Property& outProperty)
{
    const std::string_view kind = ioReader.Name();
    if (kind == "string") {
        outProperty.value = ToQString(ioReader.ElementText());
    } else if (kind == "number") {
        outProperty.value = ToInt(ioReader.ElementText());
    } else if (kind == "double") {
        outProperty.value = ToQString(ioReader.ElementText()).trimmed().toDouble();
    } else if (kind == "bool") {
        outProperty.value = ToQString(ioReader.ElementText()).trimmed() == u"true";
    } else if (kind == "enum" || kind == "set") {
        outProperty.value = ToQString(ioReader.ElementText()).trimmed();
        // The keys stay text here, because their numbers depend on the class of the widget;
        // WriteEnum looks them up once it exists.
        outProperty.isEnum = true;
    } else if (kind == "rect") {
        int x = 0, y = 0, width = 0, height = 0;
        // The parts may come in any order, a missing one stays 0, and an unknown one is read and
        // ignored.
        while (ioReader.NextStart()) {
            const std::string_view part = ioReader.Name();
            const int value = ToInt(ioReader.ElementText());
            if (part == "x")
                x = value;
            else if (part == "y")
                y = value;
            else if (part == "width")
                width = value;
            else if (part == "height")
                height = value;
        }
        outProperty.value = QRect(x, y, width, height);
    } else {
        return false;
    }
    return true;
}

// A <property> or <attribute> element: false when its value is not kept.
bool ReadProperty(Reader& ioReader, Template::Property& outProperty)
{
    const std::string_view name = ioReader.Attribute("name");
    // Property names are kept as Latin-1 bytes; pure ASCII is the same in both encodings and skips
    // the detour through QString.
    outProperty.name = IsAscii(name) ? QByteArray(name.data(), static_cast<qsizetype>(name.size()))
                                     : ToQString(name).toLatin1();
    bool read = false;
    while (ioReader.NextStart()) {
        // Exactly one value is allowed: a second value element fails here, and a property without
        // any leaves read false.
        if (read || !ReadValue(ioReader, outProperty))
            return false;
        read = true;
    }
    return read;
}

bool ReadWidget(Reader& ioReader, Template::Node& outNode)
{
    outNode.className = ToQString(ioReader.Attribute("class"));
    outNode.name = ToQString(ioReader.Attribute("name"));
    while (ioReader.NextStart()) {
        const std::string_view element = ioReader.Name();
        if (element == "property") {
            Template::Property property;
            if (!ReadProperty(ioReader, property))
                return false;
            outNode.properties.push_back(std::move(property));
        } else if (element == "attribute") {
            Template::Property title;
            // The title is the one attribute kept, and only as a plain value; any other fails the
            // file.
            if (!ReadProperty(ioReader, title) || title.name != "title" || title.isEnum)
                return false;
            outNode.tabTitle = title.value.toString();
        } else if (element == "item") {
            // A combo box item: its text only.
            QString text;
            while (ioReader.NextStart()) {
                Template::Property property;
                if (ioReader.Name() != "property" || !ReadProperty(ioReader, property) || property.name != "text")
                    return false;
                text = property.value.toString();
            }
            outNode.items.push_back(text);
        } else if (element == "widget") {
            Template::Node child;
            if (!ReadWidget(ioReader, child))
                return false;
            outNode.children.push_back(std::move(child));
        } else {
            return false; // layouts, spacers, actions, ...
        }
    }
    // The loop can also end because the reader met an error, so the end of the elements alone does
    // not prove success.
    return !ioReader.Failed();
}

// Writes an enum or set given by its keys ("QFrame::StyledPanel",
// "Qt::AlignRight|Qt::AlignVCenter").
void WriteEnum(QWidget* ioWidget, const Template::Property& inProperty)
{
    const QMetaObject* meta = ioWidget->metaObject();
    const int index = meta->indexOfProperty(inProperty.name.constData());
    // A property the widget's class does not declare is passed over without failing the build.
    if (index < 0)
        return;
    const QMetaProperty property = meta->property(index);
    const QMetaEnum enumerator = property.enumerator();
    int value = 0;
    bool ok = enumerator.isValid();
    for (const QString& key : inProperty.value.toString().split(u'|', Qt::SkipEmptyParts)) {
        // Drops the scope: in "QFrame::StyledPanel" the last colon is at index 7, so the key
        // starts at 8. Without a colon lastIndexOf gives -1 and the whole key is taken.
        const QString bare = key.mid(key.lastIndexOf(u':') + 1).trimmed();
        bool found = false;
        const int one = enumerator.keyToValue(bare.toLatin1().constData(), &found);
        ok = ok && found;
        // "Qt::AlignRight|Qt::AlignVCenter" gives 0x2 | 0x80 = 0x82. One unknown key clears ok,
        // and then nothing is written.
        value |= one;
    }
    if (ok)
        property.write(ioWidget, value);
}

void Apply(QWidget* ioWidget, const Template::Property& inProperty, bool inTop)
{
    if (inProperty.isEnum) {
        WriteEnum(ioWidget, inProperty);
    } else if (inProperty.name == "geometry" && inTop) {
        // The top widget takes only the size from its geometry; its position is left to whoever
        // places it.
        ioWidget->resize(inProperty.value.toRect().size());
    } else {
        // A name the class does not declare becomes a dynamic property, which is how controlID and
        // the control properties reach the widget.
        ioWidget->setProperty(inProperty.name.constData(), inProperty.value);
    }
}

QWidget* BuildOwned(const Template::Node& inNode, QWidget* inParent, const Template::Factory& inFactory, bool inTop);

QWidget* BuildNode(const Template::Node& inNode, QWidget* inParent, const Template::Factory& inFactory, bool inTop)
{
    QWidget* widget = inFactory(inNode.className, inParent, inNode.name);
    // A failure here or in a child returns at once and leaves the widgets made so far; BuildOwned
    // does the deleting.
    if (widget == nullptr)
        return nullptr;
    const Template::Property* currentIndex = nullptr;
    for (const Template::Property& property : inNode.properties) {
        // Applied early, an index of 2 would find no third item or page to select.
        if (property.name == "currentIndex")
            currentIndex = &property; // after the items and the pages
        else
            Apply(widget, property, inTop);
    }
    if (auto* box = qobject_cast<QComboBox*>(widget))
        for (const QString& item : inNode.items)
            box->addItem(item);
    auto* tabs = qobject_cast<QTabWidget*>(widget);
    for (const Template::Node& child : inNode.children) {
        // A tab's page is made on its own and then given to the tab widget,
        // as Qt's loader does: it starts at the size of a window, and views
        // bound to its edges follow it from there.
        QWidget* made = tabs != nullptr ? BuildOwned(child, nullptr, inFactory, false)
                                        : BuildNode(child, widget, inFactory, false);
        // A page that failed had no parent, so its own BuildOwned call has already deleted it.
        // Pages added earlier belong to the tab widget and go with it.
        if (made == nullptr)
            return nullptr;
        if (tabs != nullptr)
            tabs->addTab(made, child.tabTitle);
    }
    if (currentIndex != nullptr)
        Apply(widget, *currentIndex, inTop);
    return widget;
}

// A node built under inParent, or null with every widget it made deleted
// (its children are owned by its first widget).
QWidget* BuildOwned(const Template::Node& inNode, QWidget* inParent, const Template::Factory& inFactory, bool inTop)
{
    QWidget* first = nullptr;
    const Template::Factory keepFirst = [&](const QString& inClass, QWidget* inWidgetParent, const QString& inName) {
        QWidget* made = inFactory(inClass, inWidgetParent, inName);
        // BuildNode asks for the node's own widget before its children's, so the first one made is
        // the root of all the rest. If even that one is null, the delete below does nothing.
        if (first == nullptr)
            first = made;
        return made;
    };
    QWidget* built = BuildNode(inNode, inParent, keepFirst, inTop);
    if (built == nullptr)
        delete first;
    return built;
}

} // namespace

std::shared_ptr<const CXInterfaceTemplate> CXInterfaceTemplate::Parse(const QByteArray& inText)
{
    Reader reader(inText.constData(), static_cast<std::size_t>(inText.size()));
    if (!reader.NextStart() || reader.Name() != "ui")
        return nullptr;
    auto parsed = std::make_shared<CXInterfaceTemplate>();
    bool haveRoot = false;
    while (reader.NextStart()) {
        const std::string_view element = reader.Name();
        // A second top-level widget does not match this branch and falls through to the refusal at
        // the end.
        if (element == "widget" && !haveRoot) {
            if (!ReadWidget(reader, parsed->mRoot))
                return nullptr;
            haveRoot = true;
        } else if (element == "class" || element == "resources" || element == "connections") {
            reader.SkipElement();
        } else {
            return nullptr;
        }
    }
    // A file without a widget is refused, and so is one where the reader stopped on an error after
    // the root was complete.
    if (!haveRoot || reader.Failed())
        return nullptr;
    return parsed;
}

std::shared_ptr<const CXInterfaceTemplate> CXInterfaceTemplate::Get(const std::string& inPath)
{
    QFile file(QString::fromStdString(inPath));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // Reading the file costs little beside parsing it, and a file written
    // again is never built from its old text.
    QByteArray text = file.readAll();
    // Held during the parse as well, so a thread asking for a file that another is parsing waits
    // and shares the result. Requests for other paths wait too.
    const std::lock_guard<std::mutex> lock(gCacheMutex);
    CacheEntry& entry = Cache()[inPath];
    // The whole text is compared, not a file time. After a change the entry gets a new tree, while
    // holders of the old one keep it alive through their shared pointers.
    if (!entry.read || entry.text != text) {
        entry.read = true;
        entry.parsed = Parse(text);
        entry.text = std::move(text);
    }
    return entry.parsed;
}

const CXInterfaceTemplate::Node* CXInterfaceTemplate::FindNode(const std::string& inID) const
{
    ControlID wanted;
    if (!ControlID::Parse(inID, wanted))
        return nullptr;
    const std::function<const Node*(const Node&)> find = [&](const Node& inNode) -> const Node* {
        // A node is tested before its children, so the outermost and then the earliest match wins
        // when an ID occurs twice. The root itself can match.
        if (IDOf(inNode) == wanted)
            return &inNode;
        for (const Node& child : inNode.children)
            if (const Node* found = find(child))
                return found;
        return nullptr;
    };
    return find(mRoot);
}

bool CXInterfaceTemplate::BuildChildren(const Node& inNode, QWidget* inInto, const Factory& inFactory)
{
    std::vector<QWidget*> made;
    for (const Node& child : inNode.children) {
        QWidget* widget = BuildOwned(child, inInto, inFactory, false);
        if (widget == nullptr) {
            // BuildOwned has cleaned up the child that failed; this removes its finished siblings,
            // so the widgets inInto had before are all that stay.
            for (QWidget* built : made)
                delete built;
            return false;
        }
        made.push_back(widget);
    }
    return true;
}

ControlID CXInterfaceTemplate::IDOf(const Node& inNode)
{
    ControlID id;
    // A controlID property that parses wins over the object name; one that does not parse is
    // passed over.
    for (const Property& property : inNode.properties)
        if (property.name == "controlID" && !property.isEnum &&
            ControlID::Parse(property.value.toString().toStdString(), id))
            return id;
    // The result is not checked, so the caller must test the ID: BuildPart, for example, looks for
    // a signature other than 0.
    ControlID::Parse(inNode.name.toStdString(), id);
    return id;
}

QRect CXInterfaceTemplate::Geometry(const Node& inNode)
{
    for (const Property& property : inNode.properties)
        if (property.name == "geometry" && !property.isEnum)
            return property.value.toRect();
    // Without a geometry the rectangle is null, and BuildPart then reports a size of 0 by 0.
    return {};
}

QWidget* CXInterfaceTemplate::Build(QWidget* inParent, const Factory& inFactory) const
{
    // Only the root is built as the top; BuildNode passes false for everything below it, so
    // children keep their full geometry.
    return BuildOwned(mRoot, inParent, inFactory, true);
}
