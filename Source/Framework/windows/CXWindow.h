#pragma once
// The program's window: a top-level widget whose content view (ID 'wind' 1)
// is loaded from an interface file, with sizing and placement, access to
// controls by ID, keys and activation hooks. A window that cannot be loaded
// exists without content (IsLoaded answers false) and callers check it.

#include <cstdint>
#include <string>

#include <QPointer>
#include <QWidget>

#include "ControlID.h"
#include "MacTypes.h"

class QMenuBar;

class CXWindow : public QWidget {
public:
    static constexpr ControlID kContentViewID{TypeCode("wind"), 1};

    CXWindow(const std::string& inWindowName, const std::string& inFileName, QWidget* inParent = nullptr);
    ~CXWindow() override;

    bool IsLoaded() const { return mContent != nullptr; }
    OSStatus GetLoadStatus() const { return mLoadStatus; }
    static CXWindow* GetCXWindowFromWindowRef(QWidget* inWidget);

    void SetDescriptor(const std::string& inTitle);
    std::string GetDescriptor() const;
    bool IsSelected() const;
    bool IsActive() const { return isActiveWindow(); }

    // Content size, each edge at most 32767.
    OSStatus ResizeWindowTo(std::int16_t inWidth, std::int16_t inHeight);
    OSStatus MoveWindowBy(std::int16_t inDX, std::int16_t inDY);
    OSStatus MoveTopLeftOfContentTo(std::int16_t inH, std::int16_t inV);
    // Fills the main screen's available area (without panels and docks)
    // below the program's main window while that is shown, less a left and
    // a top margin where the area is larger than the margin.
    OSStatus MaximazeWindowToMainDisplay(std::int16_t inLeftMargin, std::int16_t inTopMargin);
    OSStatus SetContentSize(std::int16_t inWidth, std::int16_t inHeight);
    // Moves the content's views inSignature inFirstID to inFirstID + 2
    // sideways so that they stand centred as one block in inWidth, on whole
    // pixels and keeping their spacing; false (nothing moved) when one of
    // them is missing.
    bool CentreControlGroups(OSType inSignature, std::int32_t inFirstID, int inWidth);
    void Invalidate() { update(); }
    void UpdateNow() { repaint(); }
    OSStatus GetBounds(Rect* outBounds) const;
    // top = minimum height, left = minimum width, bottom = maximum height,
    // right = maximum width.
    Rect GetMinMaxSize() const;
    void SetMinMaxSize(const Rect& inLimits);

    QWidget* GetRootControl() const { return mContent; }
    QWidget* FindControlByID(const ControlID& inID) const;
    QWidget* FindControlByID(OSType inSignature, std::int32_t inID) const { return FindControlByID({inSignature, inID}); }
    OSStatus EnableControlByID(const ControlID& inID);
    OSStatus DisableControlByID(const ControlID& inID);
    OSStatus ShowControlByID(const ControlID& inID);
    OSStatus HideControlByID(const ControlID& inID);

    bool SetHideOnDeactivated(bool inHide);
    bool ShouldHideOnDeactivated() const { return mHideOnDeactivated; }

    // The size of the window as its interface file lays it out, with its
    // menu bar.
    QSize sizeHint() const override { return mLoadedSize + QSize(0, GetMenuBarHeight()); }

    // A menu bar across the top: the content moves down by the bar's height
    // and the window grows by as much; the window owns the bar. Null takes
    // the bar away again.
    void SetMenuBar(QMenuBar* inBar);
    QMenuBar* GetMenuBar() const;
    int GetMenuBarHeight() const;

    // A window-modal dialog of this window is open.
    bool HasOpenSheet() const;

    // Keys: character, key code, modifiers, keyboard type; kStatusCommandNotTaken
    // lets the widget's own handling run.
    virtual OSStatus HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                    std::uint32_t inKeyboard);
    virtual OSStatus HandleKeyDown(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                   std::uint32_t inKeyboard);
    virtual OSStatus HandleKeyUp(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                 std::uint32_t inKeyboard);
    // Commands and menu status for this window; the base declines commands
    // and enables only 'clos'.
    virtual bool HandleCommand(std::int32_t inCommand);
    virtual bool UpdateCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText);
    // The close box or a close request; the base closes the window.
    virtual void Close();
    virtual OSStatus Activated() { return 0; }
    virtual OSStatus Deactivated() { return 0; }
    virtual OSStatus FinishCreateSelf() { return 0; }

    // Modifier bits of a Qt key or mouse event.
    static std::uint32_t ModifierBits(Qt::KeyboardModifiers inModifiers);

protected:
    void closeEvent(QCloseEvent* inEvent) override;
    void keyPressEvent(QKeyEvent* inEvent) override;
    void keyReleaseEvent(QKeyEvent* inEvent) override;
    // Offers a key press or release to HandleKeyDown and HandleKeyPress (or
    // HandleKeyUp); true when taken (an open sheet takes every key).
    bool OfferKey(QKeyEvent* inEvent);
    void changeEvent(QEvent* inEvent) override;
    void resizeEvent(QResizeEvent* inEvent) override;
    // Tab and Shift-Tab go through the window's controls in reading order
    // (the interface files give no order of their own, and views put in
    // place of their placeholders would come last), the window itself
    // first when it takes the focus (the document's keys).
    bool focusNextPrevChild(bool inNext) override;
    // The content takes the room below the menu bar of a window of the size
    // given (a window whose content follows the size the user gives it calls
    // this from its resizeEvent).
    void FitContentTo(const QSize& inWindowSize);
    // Set while Close runs the base's closing.
    bool mClosingByBase = false;
    bool mInCloseEvent = false;
    bool mAcceptClose = false;

private:
    // Moves the content below the bar and grows or shrinks the window (and
    // its height limits) by the change of the bar's height.
    void MakeRoomForMenuBar(int inPreviousHeight);
    // The bar's height made what its titles need now.
    void FitMenuBarHeight();

    QWidget* mContent = nullptr;
    QPointer<QMenuBar> mMenuBar;
    int mMenuBarHeight = 0;
    QSize mLoadedSize;
    OSStatus mLoadStatus = 0;
    bool mHideOnDeactivated = false;
    bool mWasActive = false;
};
