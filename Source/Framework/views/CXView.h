#pragma once
// The base of every custom view: a QWidget that is also a broadcaster
// (CController) and a command handler. It keeps a clamped 32-bit value with
// the message it broadcasts, a title drawn in a theme font, help tags (tool
// tips; the extended text while Ctrl is held), its identity (ControlID) and
// side bindings, and the geometry, hierarchy and image operations views use.
// Views are created from interface files or code by CXViewCreator: the
// factory makes the widget, Initialize applies the creation parameters and
// FinishCreate builds subviews. paintEvent calls Draw.

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include <QCursor>
#include <QImage>
#include <QWidget>

#include "CCommandHandler.h"
#include "CController.h"
#include "ControlID.h"
#include "LayoutBindings.h"
#include "MacTypes.h"
#include "RGBColor.h"

class ParamBag;
class QPainter;

// Layout of the title: the theme font and its horizontal and vertical flush
// (0 left/top, 1 centre, 2 right/bottom).
struct ThemeTextInfo {
    std::uint32_t version = 0;
    std::uint32_t state = 1;
    std::uint16_t fontID = 0;
    std::uint32_t horizontalFlush = 1;
    std::uint32_t verticalFlush = 1;
    std::uint32_t options = 0;
    std::uint32_t truncationPosition = 1;
    std::uint32_t truncationMaxLines = 1;
    bool truncationHappened = false;
};

class CXView : public QWidget, public CController, public CCommandHandler {
public:
    explicit CXView(QWidget* inParent = nullptr);
    ~CXView() override;

    // Both halves of the kind are the class's four-character code.
    virtual OSType GetKind() const { return TypeCode("Cxvw"); }

    // Creation: the parameters of the creation record, then the subviews
    // (the placeholder replaced, or null).
    virtual OSStatus Initialize(const ParamBag& inParams);
    virtual OSStatus FinishCreate(QWidget* inPlaceholder);
    // A subview's image or frame changed (a scroller adjusts its bars).
    virtual void SubImageChanged(CXView* /*inSubview*/) {}
    static OSStatus FinishCreateByCreator(CXView* inView, QWidget* inPlaceholder);

    // The view behind a widget; null when it is not a custom view.
    static CXView* GetXViewRef(QWidget* inWidget);
    CXView* GetSuperCXView() const;

    // Value, clamped by the controls (CXControl).
    virtual std::int32_t GetValue() const { return mValue; }
    virtual void SetValue(std::int32_t inValue, bool inForce = false);
    std::int32_t GetMinimum() const { return mMinimum; }
    std::int32_t GetMaximum() const { return mMaximum; }
    void SetMinimum(std::int32_t inMinimum) { mMinimum = inMinimum; }
    void SetMaximum(std::int32_t inMaximum) { mMaximum = inMaximum; }
    virtual void IncrementValue(float inStep);
    virtual std::int32_t GetValueMessage() const { return mValueMessage; }
    virtual void SetValueMessage(std::int32_t inMessage) { mValueMessage = inMessage; }
    // Broadcasts the value message (when not 0) with the address of a
    // signed 32-bit copy of the value.
    virtual void BroadcastValueMessage();

    // The title (UTF-8).
    virtual std::string GetDescriptor() const { return mTitle; }
    virtual OSStatus SetDescriptor(const std::string& inTitle);
    void SetText(const std::string& inText) { SetDescriptor(inText); }

    OSStatus SetTextColor(const RGBColor* inColor);
    OSStatus SetTextThemeInfo(const ThemeTextInfo* inInfo);
    OSStatus GetTextThemeInfo(ThemeTextInfo* outInfo) const;
    // IDs 0 to 19; kStatusBadArgument otherwise (nothing changes).
    OSStatus SetFontID(std::int32_t inFontID);
    // 0 left, 1 centre, 2 right; kStatusBadArgument otherwise.
    OSStatus SetFontHJustID(std::int32_t inJustID);
    static std::uint16_t FontIDToThemeFontID(std::int32_t inFontID);
    static std::uint32_t FontHJustIDToThemeFontHJustID(std::int32_t inJustID);

    // Help tag texts; a null pointer leaves that text as it is.
    OSStatus SetHelpStrings(const std::string* inMain, const std::string* inExtended);
    OSStatus GetHelpStrings(std::string* outMain, std::string* outExtended) const;

    // Drawing: Draw paints the view; DrawText paints the title in the theme
    // text (inset by 4 on each side unless centred).
    virtual void Draw(QPainter& ioPainter);
    // inText replaces the title when given.
    void DrawText(QPainter& ioPainter, const std::string* inText = nullptr) const;
    void DrawNow() { repaint(); }

    // Hit testing: part 1 inside the bounds, 0 outside.
    virtual std::int16_t HitTest(const QPointF& inPoint) const;
    // The cursor over the view; the base sets the arrow.
    virtual OSStatus AdjustMouse();

    // Geometry.
    float GetWidth() const { return static_cast<float>(width()); }
    float GetHeight() const { return static_cast<float>(height()); }
    bool PointIsInFrame(float inX, float inY) const;
    void MoveBy(float inDX, float inDY, bool inRedraw);
    void ResizeFrameBy(float inDWidth, float inDHeight, bool inRedraw);
    void ResizeFrameTo(float inWidth, float inHeight, bool inRedraw);
    OSStatus PlaceInSuperviewAt(float inX, float inY, bool inRedraw);
    OSStatus AdaptToSuperScroll(float inDX, float inDY);
    OSStatus LocalToWindowCoord(QPointF* ioPoint) const;
    OSStatus LocalToGlobalCoord(QPointF* ioPoint) const;

    // Identity and hierarchy.
    OSStatus GetHIViewID(ControlID& outID) const;
    OSStatus SetHIViewID(const ControlID& inID);
    static bool WidgetHasID(const QWidget* inWidget, const ControlID& inID);
    static ControlID WidgetID(const QWidget* inWidget);
    // The view with the ID in this view's window; with the move flag it
    // becomes a subview of this view.
    QWidget* FindControlByID(const ControlID& inID, bool inMove);
    // The widgets of several IDs of one signature below inRoot, found in one
    // pass with the rule of FindHIViewByID; an ID not found is left out.
    static std::map<std::int32_t, QWidget*> FindHIViewsByID(QWidget* inRoot, OSType inSignature,
                                                            std::span<const std::int32_t> inIDs);
    // The view with the ID under inRoot; moved under inNewParent when asked.
    static QWidget* FindHIViewByID(QWidget* inRoot, const ControlID& inID, bool inMove = false,
                                   QWidget* inNewParent = nullptr);
    OSStatus AddSubviewsByID(OSType inSignature, std::uint32_t inFirst, std::uint32_t inLast);
    OSStatus AddAllSubviewsFromView(QWidget* inSource);

    // Bindings (top, bottom, left, right order as the callers pass them).
    OSStatus GetBindings(ViewBindings& outBindings) const;
    OSStatus SetBindingsKind(std::uint16_t inTop, std::uint16_t inBottom, std::uint16_t inLeft, std::uint16_t inRight);
    OSStatus CopyBindingsKind(const QWidget* inOther);

    // The kinds of image LoadCGImageFromMainBundle reads.
    static constexpr std::int32_t kJPEGImage = 0;
    static constexpr std::int32_t kPNGImage = 1;
    // An image of Resources/Images: kind 0 JPEG, 1 PNG, other any format
    // Qt reads. 0 with the image; kStatusParamErr (-50) when the name is not
    // there or does not decode (kind 0, 1); kStatusMemFull for other kinds
    // that do not decode. An empty name answers 0 and leaves the image.
    static OSStatus LoadCGImageFromMainBundle(const std::string& inName, QImage& outImage, std::int32_t inKind);
    // The two images of a state pair (lit and unlit, down and up), both
    // emptied first; the first failure is answered, what loaded stays.
    // The cursor of Resources/Images/Cursor<ID>.png with its hot spot in the
    // middle (cached), as large on the view's screen as the themed cursors;
    // the fallback shape when the picture is missing.
    QCursor ResourceCursor(std::int32_t inID, Qt::CursorShape inFallback) const;
    static OSStatus LoadImagePair(const std::string& inFirstName, const std::string& inSecondName,
                                  std::int32_t inKind, QImage& outFirst, QImage& outSecond);

    // Whether the view acts on the key when it has the focus (none here):
    // such a key is not a menu shortcut while it has the focus.
    virtual bool UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const;

protected:
    void paintEvent(QPaintEvent* inEvent) override;
    bool event(QEvent* inEvent) override;

private:
    std::int32_t mValue = 0;
    std::int32_t mMinimum = 0;
    std::int32_t mMaximum = 0;
    std::int32_t mValueMessage = 0;
    std::string mTitle;
    RGBColor mTextColor;
    ThemeTextInfo mThemeTextInfo;
    std::string mHelpMain;
    std::string mHelpExtended;
};
