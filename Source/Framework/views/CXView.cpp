/*
 * Gives the custom views their common behaviour on top of QWidget: settings, text drawing,
 * placement, lookup by ID, pictures and help tags. Initialize fills the members from a ParamBag,
 * paintEvent opens a painter and passes it to the virtual Draw, and a subclass's Draw may use
 * DrawText, which reads the stored title, colour and font settings. An ID is kept on a widget in
 * two forms, a property and the object name, and the finders accept either, preferring a custom
 * view to a plain widget with the same ID. Decoded pictures are shared by all views in one cache
 * behind a mutex.
 */
#include "CXView.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include <cmath>

#include <sys/stat.h>

#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QToolTip>

#include "AppResources.h"
#include "KeyModifiers.h"
#include "ParamBag.h"
#include "StatusCodes.h"
#include "ThemeFonts.h"
#include "CXViewPrms.h"

CXView::CXView(QWidget* inParent) : QWidget(inParent)
{
    setFont(ThemeFonts::ApplicationFont());
}

CXView::~CXView() = default;

// Each parameter is optional, and a missing one leaves its member as it was. The setters' answers
// are not passed on, so a font ID out of range keeps the old font and the call still succeeds.
OSStatus CXView::Initialize(const ParamBag& inParams)
{
    if (const auto message = inParams.GetLong(kTagA001))
        SetValueMessage(*message);
    if (const auto fontID = inParams.GetLong(kTagA003))
        SetFontID(*fontID);
    if (const auto justID = inParams.GetLong(kTagA004))
        SetFontHJustID(*justID);
    if (const auto title = inParams.GetPStr(kTagA002))
        SetDescriptor(*title);
    return kStatusNoErr;
}

// Nothing to do in the base; a subclass does here what needs its placeholder. CXSplitView, for
// one, loads its images.
OSStatus CXView::FinishCreate(QWidget*)
{
    return kStatusNoErr;
}

OSStatus CXView::FinishCreateByCreator(CXView* inView, QWidget* inPlaceholder)
{
    return inView != nullptr ? inView->FinishCreate(inPlaceholder) : kErrNilPointer;
}

CXView* CXView::GetXViewRef(QWidget* inWidget)
{
    // Null for a null pointer and for a plain widget alike. The finders below use this to tell a
    // custom view from its placeholder.
    return dynamic_cast<CXView*>(inWidget);
}

CXView* CXView::GetSuperCXView() const
{
    return GetXViewRef(parentWidget());
}

void CXView::SetValue(std::int32_t inValue, bool)
{
    // An equal value causes no repaint. Setting a value tells no receiver either; that takes a
    // separate call of BroadcastValueMessage.
    if (inValue != mValue) {
        mValue = inValue;
        update();
    }
}

void CXView::IncrementValue(float inStep)
{
    // The sum is cut towards zero, not rounded: 5 with a step of 0.5 stays 5, and 5 with a step of
    // -0.5 becomes 4.
    SetValue(static_cast<std::int32_t>(std::trunc(static_cast<float>(GetValue()) + inStep)), false);
}

void CXView::BroadcastValueMessage()
{
    // A message of 0 means that none is set.
    if (mValueMessage == 0)
        return;
    std::int32_t value = GetValue();
    // Receivers get the address of a local variable, so the pointer is good only during the call.
    BroadcastMessageToReceivers(mValueMessage, &value);
}

// Stores the text that DrawText falls back on when it is given none.
OSStatus CXView::SetDescriptor(const std::string& inTitle)
{
    mTitle = ParamBag::CutText(inTitle);
    update();
    return kStatusNoErr;
}

OSStatus CXView::SetTextColor(const RGBColor* inColor)
{
    if (inColor == nullptr)
        return kStatusBadArgument;
    // No repaint is asked for here, unlike in SetFontID, so the colour shows when the view is next
    // painted.
    mTextColor = *inColor;
    return kStatusNoErr;
}

OSStatus CXView::SetTextThemeInfo(const ThemeTextInfo* inInfo)
{
    if (inInfo == nullptr)
        return kStatusBadArgument;
    // The view keeps its own truncationHappened; the caller's value of that one field is ignored
    // while the rest is taken over.
    const bool happened = mThemeTextInfo.truncationHappened;
    mThemeTextInfo = *inInfo;
    mThemeTextInfo.truncationHappened = happened;
    return kStatusNoErr;
}

OSStatus CXView::GetTextThemeInfo(ThemeTextInfo* outInfo) const
{
    if (outInfo == nullptr)
        return kStatusBadArgument;
    *outInfo = mThemeTextInfo;
    return kStatusNoErr;
}

std::uint16_t CXView::FontIDToThemeFontID(std::int32_t inFontID)
{
    // Indexed by the font ID, 0 to 19: ID 7 gives 100 and ID 15 gives 7. The limit 19 here and in
    // SetFontID must follow the table's length.
    static constexpr std::uint16_t kThemeFonts[] = {0,   1,   2,   3,   4,   5,   6, 100, 101, 102,
                                                    103, 104, 105, 106, 107, 7,   8, 200, 108, 109};
    if (inFontID < 0 || inFontID > 19)
        return 0;
    return kThemeFonts[inFontID];
}

std::uint32_t CXView::FontHJustIDToThemeFontHJustID(std::int32_t inJustID)
{
    // 0 and 2 pass through and everything else becomes 1. DrawText reads these as left, right and
    // centred.
    return inJustID == 0 ? 0 : (inJustID == 2 ? 2 : 1);
}

OSStatus CXView::SetFontID(std::int32_t inFontID)
{
    // The cast folds two tests into one: -1 turns into 4294967295 and is refused along with 20 and
    // up. SetFontHJustID does the same with its limit of 2.
    if (static_cast<std::uint32_t>(inFontID) > 19)
        return kStatusBadArgument;
    mThemeTextInfo.fontID = FontIDToThemeFontID(inFontID);
    update();
    return kStatusNoErr;
}

OSStatus CXView::SetFontHJustID(std::int32_t inJustID)
{
    if (static_cast<std::uint32_t>(inJustID) > 2)
        return kStatusBadArgument;
    mThemeTextInfo.horizontalFlush = FontHJustIDToThemeFontHJustID(inJustID);
    update();
    return kStatusNoErr;
}

OSStatus CXView::SetHelpStrings(const std::string* inMain, const std::string* inExtended)
{
    // A null pointer keeps the old string, while an empty string clears it. Only the main text
    // goes to Qt's tool tip; event() shows the extended one.
    if (inMain != nullptr)
        mHelpMain = *inMain;
    if (inExtended != nullptr)
        mHelpExtended = *inExtended;
    setToolTip(QString::fromStdString(mHelpMain));
    return kStatusNoErr;
}

OSStatus CXView::GetHelpStrings(std::string* outMain, std::string* outExtended) const
{
    if (outMain != nullptr)
        *outMain = mHelpMain;
    if (outExtended != nullptr)
        *outExtended = mHelpExtended;
    return kStatusNoErr;
}

// The base paints nothing of its own.
void CXView::Draw(QPainter&) {}

void CXView::DrawText(QPainter& ioPainter, const std::string* inText) const
{
    // A null inText means the view's title, but an empty string draws nothing.
    const std::string& text = inText != nullptr ? *inText : mTitle;
    if (text.empty())
        return;
    // Font, pen and clip are changed below; save and restore keep those changes from whatever the
    // calling Draw paints next.
    ioPainter.save();
    QRectF box = rect();
    // Text set to the left or right keeps 4 pixels from both sides, so a view 100 wide leaves 92
    // for it. Centred text uses the full width.
    if (mThemeTextInfo.horizontalFlush != 1)
        box.adjust(4.0, 0.0, -4.0, 0.0);
    ioPainter.setFont(ThemeFonts::FontForThemeID(mThemeTextInfo.fontID));
    // Colour channels run from 0 to 65535 and Qt wants 0 to 1, hence the division.
    ioPainter.setPen(QColor::fromRgbF(mTextColor.red / 65535.0f, mTextColor.green / 65535.0f,
                                      mTextColor.blue / 65535.0f));
    // A text of more lines than one wraps anywhere (paths have no blanks);
    // the box clips what does not fit.
    int flags = mThemeTextInfo.truncationMaxLines > 1 ? Qt::TextWrapAnywhere : Qt::TextSingleLine;
    // Values other than 0 and 2 centre the text, both here and for the vertical setting below.
    flags |= mThemeTextInfo.horizontalFlush == 0 ? Qt::AlignLeft
             : mThemeTextInfo.horizontalFlush == 2 ? Qt::AlignRight
                                                   : Qt::AlignHCenter;
    flags |= mThemeTextInfo.verticalFlush == 0 ? Qt::AlignTop
             : mThemeTextInfo.verticalFlush == 2 ? Qt::AlignBottom
                                                 : Qt::AlignVCenter;
    if (mThemeTextInfo.truncationMaxLines > 1)
        ioPainter.setClipRect(box);
    ioPainter.drawText(box, flags, QString::fromStdString(text));
    ioPainter.restore();
}

std::int16_t CXView::HitTest(const QPointF& inPoint) const
{
    // The point is in the view's own coordinates, and the edges count as inside: at width 100, x =
    // 100.0 still hits. A subclass may answer its own part codes, as CXSplitView does with 0 to 3.
    return QRectF(rect()).contains(inPoint) ? 1 : 0;
}

OSStatus CXView::AdjustMouse()
{
    // Without a cursor of its own the widget shows its parent's.
    unsetCursor();
    return kStatusNoErr;
}

bool CXView::PointIsInFrame(float inX, float inY) const
{
    // geometry() is relative to the parent, so the point must be in the parent's coordinates,
    // unlike the one HitTest takes.
    return QRectF(geometry()).contains(QPointF(inX, inY));
}

void CXView::MoveBy(float inDX, float inDY, bool inRedraw)
{
    if (inDX == 0.0f && inDY == 0.0f)
        return;
    // Halves round away from zero, so 0.5 moves by 1 and -0.5 by -1. Each call rounds by itself
    // and keeps no remainder: two moves by 0.4 leave the view in place.
    move(x() + static_cast<int>(std::lround(inDX)), y() + static_cast<int>(std::lround(inDY)));
    if (inRedraw)
        update();
}

void CXView::ResizeFrameBy(float inDWidth, float inDHeight, bool inRedraw)
{
    if (inDWidth == 0.0f && inDHeight == 0.0f)
        return;
    resize(width() + static_cast<int>(std::lround(inDWidth)), height() + static_cast<int>(std::lround(inDHeight)));
    if (inRedraw)
        update();
}

void CXView::ResizeFrameTo(float inWidth, float inHeight, bool inRedraw)
{
    // Goes through the difference, so asking for the present size returns early without a resize
    // or repaint.
    ResizeFrameBy(inWidth - GetWidth(), inHeight - GetHeight(), inRedraw);
}

OSStatus CXView::PlaceInSuperviewAt(float inX, float inY, bool inRedraw)
{
    move(static_cast<int>(std::lround(inX)), static_cast<int>(std::lround(inY)));
    if (inRedraw)
        update();
    return kStatusNoErr;
}

OSStatus CXView::AdaptToSuperScroll(float inDX, float inDY)
{
    // The view is carried along by the distance given, and is repainted whatever the caller's
    // needs.
    MoveBy(inDX, inDY, true);
    return kStatusNoErr;
}

OSStatus CXView::LocalToWindowCoord(QPointF* ioPoint) const
{
    if (ioPoint == nullptr)
        return kErrNilPointer;
    *ioPoint = mapTo(window(), *ioPoint);
    return kStatusNoErr;
}

OSStatus CXView::LocalToGlobalCoord(QPointF* ioPoint) const
{
    if (ioPoint == nullptr)
        return kErrNilPointer;
    *ioPoint = mapToGlobal(*ioPoint);
    return kStatusNoErr;
}

// The property comes before the object name, which is used only when the property is missing or
// does not parse. A null widget answers a default ID.
ControlID CXView::WidgetID(const QWidget* inWidget)
{
    ControlID id;
    if (inWidget == nullptr)
        return id;
    const QVariant property = inWidget->property("controlID");
    if (property.isValid() && ControlID::Parse(property.toString().toStdString(), id))
        return id;
    ControlID::Parse(inWidget->objectName().toStdString(), id);
    return id;
}

namespace {

// An ID's two written forms, made once for a search over many widgets.
struct IDTexts {
    // Both texts are made up front, so testing a widget is a plain string comparison. A search
    // should build one IDTexts and reuse it, as the finders do, rather than call WidgetHasID for
    // each widget.
    explicit IDTexts(const ControlID& inID)
        : property(QString::fromStdString(inID.ToString())), name(QString::fromStdString(inID.ToObjectName()))
    {
    }
    bool Match(const QWidget* inWidget) const
    {
        if (inWidget == nullptr)
            return false;
        // The name first: it needs no property look-up.
        const QString widgetName = inWidget->objectName();
        if (widgetName == name)
            return true;
        // A name in ID form that is not the one sought settles the matter: the property would say
        // the same, so it is not read.
        if (IsIDName(widgetName))
            return false;
        QString value;
        return ReadProperty(inWidget, value) && value == property;
    }
    // A name that is an ID's written form ("cBtn_10152") names the widget's
    // ID: its control-ID property, when it has one, says the same (the
    // interface files and SetHIViewID keep them so), and reading it is
    // costly.
    static bool IsIDName(const QString& inName)
    {
        // Four characters, '_' and at least one more: "cBtn_10152" passes. "cBtn_-" is long enough
        // too, but is turned down below because no digit follows the sign.
        if (inName.size() < 6 || inName[4] != u'_')
            return false;
        qsizetype at = 5;
        if (inName[at] == u'-')
            ++at;
        if (at == inName.size())
            return false;
        for (; at < inName.size(); ++at)
            if (inName[at] < u'0' || inName[at] > u'9')
                return false;
        return true;
    }
    // The widget's control-ID property; false without one. Most widgets
    // carry none: a look at the dynamic names spares them the search
    // through every class's properties.
    static bool ReadProperty(const QWidget* inWidget, QString& outValue)
    {
        if (!inWidget->dynamicPropertyNames().contains("controlID"))
            return false;
        outValue = inWidget->property("controlID").toString();
        return true;
    }
    QString property;
    QString name;
};

} // namespace

bool CXView::WidgetHasID(const QWidget* inWidget, const ControlID& inID)
{
    return IDTexts(inID).Match(inWidget);
}

OSStatus CXView::GetHIViewID(ControlID& outID) const
{
    outID = WidgetID(this);
    return kStatusNoErr;
}

OSStatus CXView::SetHIViewID(const ControlID& inID)
{
    // Both forms must be written together. Match trusts a name in ID form without reading the
    // property, so with only one of them changed the view would answer to its old ID.
    setProperty("controlID", QString::fromStdString(inID.ToString()));
    setObjectName(QString::fromStdString(inID.ToObjectName()));
    return kStatusNoErr;
}

// Looks for many IDs in one walk over the tree instead of one walk each. An ID that no widget
// carries has no entry in the result, and one listed twice shares a single entry.
std::map<std::int32_t, QWidget*> CXView::FindHIViewsByID(QWidget* inRoot, OSType inSignature,
                                                         std::span<const std::int32_t> inIDs)
{
    std::map<std::int32_t, QWidget*> found;
    if (inRoot == nullptr)
        return found;
    std::vector<IDTexts> texts;
    texts.reserve(inIDs.size());
    for (std::int32_t id : inIDs)
        texts.emplace_back(ControlID{inSignature, id});
    std::vector<bool> final(inIDs.size(), false); // a custom view was found
    // The search covers descendants at every depth but not inRoot itself.
    for (QWidget* child : inRoot->findChildren<QWidget*>()) {
        const QString name = child->objectName();
        QString property;
        // Read once per widget, ahead of the loop over the IDs, and only when its name does not
        // already settle the ID.
        const bool hasProperty = !IDTexts::IsIDName(name) && IDTexts::ReadProperty(child, property);
        for (std::size_t i = 0; i < inIDs.size(); ++i) {
            if (final[i] || (name != texts[i].name && !(hasProperty && property == texts[i].property)))
                continue;
            // As FindHIViewByID: a custom view before its placeholder, else
            // the first widget found.
            if (GetXViewRef(child) != nullptr) {
                // Overwrites a plain widget found earlier. The final flag then keeps later widgets
                // from replacing the custom view.
                found[inIDs[i]] = child;
                final[i] = true;
            } else if (found.find(inIDs[i]) == found.end()) {
                found[inIDs[i]] = child;
            }
        }
    }
    return found;
}

QWidget* CXView::FindHIViewByID(QWidget* inRoot, const ControlID& inID, bool inMove, QWidget* inNewParent)
{
    if (inRoot == nullptr)
        return nullptr;
    QWidget* found = nullptr;
    const IDTexts texts(inID);
    // Placeholders come before the views that replace them; a custom view
    // answers before its placeholder.
    for (QWidget* child : inRoot->findChildren<QWidget*>()) {
        if (!texts.Match(child))
            continue;
        // A custom view ends the search at once, while a plain widget is only remembered, because
        // a custom view may still follow.
        if (GetXViewRef(child) != nullptr) {
            found = child;
            break;
        }
        if (found == nullptr)
            found = child;
    }
    // Nothing moves when the widget already has the wanted parent, so repeated calls leave its
    // place and visibility alone.
    if (found != nullptr && inMove && inNewParent != nullptr && found->parentWidget() != inNewParent) {
        // Worked out before setParent, while the old parent is still known. The position goes
        // through window coordinates so the widget stays where it was: at (10, 10) in a parent at
        // (100, 50) it is at (110, 60) in the window, and in a new parent at (20, 20) it lands at
        // (90, 40). The new parent must be in the same window for this mapping.
        const QPoint topLeft = found->parentWidget() != nullptr
                                   ? inNewParent->mapFrom(found->window(), found->parentWidget()->mapTo(found->window(), found->pos()))
                                   : found->pos();
        found->setParent(inNewParent);
        found->move(topLeft);
        // setParent hides a widget, so it has to be shown again.
        found->show();
    }
    return found;
}

QWidget* CXView::FindControlByID(const ControlID& inID, bool inMove)
{
    // Searches the whole window, not just this view's subviews; with inMove the widget found
    // becomes a subview of this one.
    return FindHIViewByID(window(), inID, inMove, this);
}

OSStatus CXView::AddSubviewsByID(OSType inSignature, std::uint32_t inFirst, std::uint32_t inLast)
{
    // The counter is 64 bits wide so that the loop also ends when inLast is 4294967295; a 32-bit
    // one would wrap to 0. IDs that are not found are passed over, and a first ID above the last
    // does nothing.
    for (std::uint64_t id = inFirst; id <= inLast; ++id)
        FindControlByID({inSignature, static_cast<std::int32_t>(id)}, true);
    return kStatusNoErr;
}

OSStatus CXView::AddAllSubviewsFromView(QWidget* inSource)
{
    if (inSource == nullptr)
        return kErrNilPointer;
    // Bottom first: each one moved goes on top, so the views keep the order
    // in which they cover each other.
    const QList<QWidget*> children = inSource->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The list was taken beforehand because each setParent removes a child from the source. It
    // also hides the child, hence the show().
    for (QWidget* child : children) {
        child->setParent(this);
        child->show();
    }
    return kStatusNoErr;
}

OSStatus CXView::GetBindings(ViewBindings& outBindings) const
{
    outBindings = LayoutBindings::Get(this);
    return kStatusNoErr;
}

OSStatus CXView::SetBindingsKind(std::uint16_t inTop, std::uint16_t inBottom, std::uint16_t inLeft,
                                 std::uint16_t inRight)
{
    // Mind the order: the parameters run top, bottom, left, right, but the structure is filled
    // top, left, bottom, right.
    LayoutBindings::Set(this, {inTop, inLeft, inBottom, inRight});
    return kStatusNoErr;
}

OSStatus CXView::CopyBindingsKind(const QWidget* inOther)
{
    if (inOther == nullptr)
        return kErrNilPointer;
    const ViewBindings other = LayoutBindings::Get(inOther);
    return SetBindingsKind(other.top, other.bottom, other.left, other.right);
}

namespace {

// Names one version of one file, read as one kind. The kind belongs to the key because it decides
// which reader decodes the file.
struct DecodedImageKey {
    QString path;
    std::int32_t kind = 0;
    qint64 modified = 0;
    qint64 size = 0;
    bool operator<(const DecodedImageKey& inOther) const
    {
        return std::tie(path, kind, modified, size) < std::tie(inOther.path, inOther.kind, inOther.modified, inOther.size);
    }
};

// Guards the map below. It is held for looking up and storing but not while decoding, so a slow
// picture does not block other threads.
std::mutex sDecodedImagesMutex;

std::map<DecodedImageKey, QImage>& DecodedImages()
{
    static std::map<DecodedImageKey, QImage> sImages;
    return sImages;
}

} // namespace

OSStatus CXView::LoadCGImageFromMainBundle(const std::string& inName, QImage& outImage, std::int32_t inKind)
{
    // An empty name counts as success and leaves outImage untouched, as does a missing resources
    // folder. A caller that needs a picture must therefore test the image as well as the status.
    if (inName.empty())
        return kStatusNoErr;
    const std::string folder = AppResources::GetResourcesFolder();
    if (folder.empty())
        return kStatusNoErr;
    // Names are resource names, never paths.
    if (inName.find('/') != std::string::npos || inName == "." || inName == "..")
        return kStatusParamErr;
    const std::string file = folder + "/Images/" + inName;
    // One look at the file (the controls of a window ask for dozens of
    // pictures): no check of its presence apart, no time of day in the
    // local zone.
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return kStatusParamErr;
    const QString path = QString::fromStdString(file);
    // The same picture serves many controls and every window: it is decoded
    // once, and again only when the file on disk changes.
    const qint64 modified = static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    const DecodedImageKey key{path, inKind, modified, static_cast<qint64>(status.st_size)};
    {
        const std::lock_guard<std::mutex> lock(sDecodedImagesMutex);
        if (const auto known = DecodedImages().find(key); known != DecodedImages().end()) {
            // QImage shares its pixels until one copy is changed, so handing out the cached
            // picture is cheap and a caller that draws on its own copy leaves the cache as it was.
            outImage = known->second;
            return kStatusNoErr;
        }
    }
    QImageReader reader(path);
    // A named format is read by its own reader alone: Qt otherwise loads
    // every image-format plug-in to ask each whether it reads the file.
    if (inKind == 0 || inKind == 1) {
        // Kind 0 is JPEG and kind 1 is PNG, whatever the file's extension says; with detection
        // off, a file of another format fails. Other kinds let Qt find the format.
        reader.setFormat(inKind == 0 ? "jpeg" : "png");
        reader.setAutoDetectImageFormat(false);
    }
    QImage image = reader.read();
    if (image.isNull())
        return (inKind == 0 || inKind == 1) ? kStatusParamErr : kStatusMemFull;
    // Premultiplied pixels draw without a conversion at every paint.
    outImage = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    // Taken anew, because another thread may have decoded the same file in the meantime. The erase
    // below drops that entry as well, so emplace, which does not overwrite, stores this one.
    const std::lock_guard<std::mutex> lock(sDecodedImagesMutex);
    auto& images = DecodedImages();
    // Older versions of a changed file are not kept.
    std::erase_if(images, [&](const auto& inEntry) { return inEntry.first.path == path && inEntry.first.kind == inKind; });
    images.emplace(key, outImage);
    return kStatusNoErr;
}

QCursor CXView::ResourceCursor(std::int32_t inID, Qt::CursorShape inFallback) const
{
    // X11 shows a cursor's picture pixel for pixel, while the themed cursors
    // grow with the screen's scale: on a scaled screen the picture grows as
    // much, its hot spot staying in its middle.
    const bool pixelForPixel = QGuiApplication::platformName() == QLatin1String("xcb");
    const qreal ratio = pixelForPixel ? std::max<qreal>(1.0, devicePixelRatioF()) : 1.0;
    // Only the low 16 bits of the ID count, here and in the file name, so 65537 means the same
    // cursor as 1. The scale is in the key because each scale has its own picture.
    const QString key = QStringLiteral("velmora-cursor-%1@%2").arg(inID & 0xFFFF).arg(ratio);
    QPixmap pixmap;
    // Only a picture that loaded is stored, so a missing one is looked for again at every call and
    // the fallback shape is used each time.
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage image;
        if (LoadCGImageFromMainBundle("Cursor" + std::to_string(inID & 0xFFFF) + ".png", image, 1) == kStatusNoErr &&
            !image.isNull()) {
            if (ratio > 1.0) {
                // Whole factors keep the picture's crisp pixels.
                const bool whole = ratio == std::floor(ratio);
                image = image.scaled((QSizeF(image.size()) * ratio).toSize(), Qt::IgnoreAspectRatio,
                                     whole ? Qt::FastTransformation : Qt::SmoothTransformation);
            }
            pixmap = QPixmap::fromImage(image);
            QPixmapCache::insert(key, pixmap);
        }
    }
    if (pixmap.isNull())
        return QCursor(inFallback);
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

OSStatus CXView::LoadImagePair(const std::string& inFirstName, const std::string& inSecondName, std::int32_t inKind,
                              QImage& outFirst, QImage& outSecond)
{
    // Cleared first because the loader leaves its output alone on failure or an empty name, and an
    // old picture would otherwise remain.
    outFirst = QImage();
    outSecond = QImage();
    const OSStatus first = LoadCGImageFromMainBundle(inFirstName, outFirst, inKind);
    const OSStatus second = LoadCGImageFromMainBundle(inSecondName, outSecond, inKind);
    // Both loads are always tried, so one picture may be there although a status is returned. When
    // both fail, the first one's status is given.
    return first != kStatusNoErr ? first : second;
}

void CXView::paintEvent(QPaintEvent*)
{
    // The painter lives only for this call, so Draw must not keep it.
    QPainter painter(this);
    Draw(painter);
}

// A subclass answers true for keys it wants for itself; event() asks before shortcuts get them.
bool CXView::UsesKey(int, Qt::KeyboardModifiers) const { return false; }

bool CXView::event(QEvent* inEvent)
{
    // Qt sends this event before it runs a shortcut. Accepting it makes the key arrive as an
    // ordinary key press in this view instead of setting off the shortcut.
    if (inEvent->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(inEvent);
        if (UsesKey(key->key(), key->modifiers())) {
            inEvent->accept();
            return true;
        }
    }
    if (inEvent->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(inEvent);
        // Holding Ctrl shows the extended text, but only when there is one; otherwise the main
        // text is shown.
        const bool extended = (CurrentKeyModifiers() & kModifierCtrl) != 0 && !mHelpExtended.empty();
        const std::string& text = extended ? mHelpExtended : mHelpMain;
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
        // The event is answered here in full, even with no text to show, so QWidget does not put
        // up its own tip.
        return true;
    }
    return QWidget::event(inEvent);
}
