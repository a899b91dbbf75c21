#pragma once
// A window loaded from an interface file that slides out of an edge of a
// parent window: a tool window with its own title bar, kept flush with that
// edge of the parent (left by default) while the parent moves or resizes.
// Where the screen has no room on either side of the parent, the parent
// gives up the room on the drawer's side, so that the drawer never covers
// it; it gets that room back (a maximised parent is maximised again) when
// the drawer is closed (Hide, the close box), unless it was resized
// meanwhile. Show opens it, Hide closes it; both finish at once. A drawer
// only hidden for a while (hide) keeps the room. The leading and trailing
// offsets shorten it at the parent's top (left) and bottom (right) ends.

#include <cstdint>
#include <string>

#include <QMargins>
#include <QPointer>
#include <QRect>

#include "CXViewCreator.h"
#include "CXWindow.h"
#include "StatusCodes.h"

class CController;
class CReceiver;
class CXScrollableView;
class CXScrollerView;

// Edges and states of drawers.
enum : std::uint32_t {
    kWindowEdgeDefault = 0,
    kWindowEdgeTop = 1 << 0,
    kWindowEdgeLeft = 1 << 1,
    kWindowEdgeBottom = 1 << 2,
    kWindowEdgeRight = 1 << 3,
};
enum : std::uint32_t {
    kWindowDrawerOpening = 1,
    kWindowDrawerOpen = 2,
    kWindowDrawerClosing = 3,
    kWindowDrawerClosed = 4,
};

class CXDrawerWindow : public CXWindow {
public:
    CXDrawerWindow(const std::string& inWindowName, const std::string& inFileName, QWidget* inParentWindow,
                   std::uint32_t inPreferredEdge);
    ~CXDrawerWindow() override;

    virtual void Show();
    virtual void Hide();
    virtual OSStatus ToggleDrawer();
    // The close box closes the drawer as Hide does.
    void Close() override;

    virtual OSStatus SetDrawerParent(QWidget* inParentWindow);
    virtual QWidget* GetDrawerParent() const { return mDrawerParent; }
    virtual OSStatus SetDrawerOffsets(float inLeading, float inTrailing);
    virtual OSStatus GetDrawerOffsets(float* outLeading, float* outTrailing) const;
    virtual OSStatus SetDrawerPreferredEdge(std::uint32_t inEdge);
    virtual std::uint32_t GetDrawerPreferredEdge() const { return mPreferredEdge; }
    virtual std::uint32_t GetDrawerCurrentEdge() const;
    virtual std::uint32_t GetDrawerState() const;

    // Puts the drawer against its parent's edge.
    void PlaceAgainstParent();
    // The parent's frame inFrame with the room it gave up for this drawer
    // given back, as closing the drawer gives it back (the available area
    // for a parent that was maximised): the frame a window stores as its
    // own. inFrame itself when it gave none.
    QRect ParentFrameWithRoom(const QRect& inFrame) const;

protected:
    // What a table drawer is made of: header pictures over the placeholders
    // inFirst..inLast, a scroller that takes the table placeholder's place
    // and frames inTable, buttons inFirst..inLast whose values (their own
    // IDs) go to inTable, and the title from a string list.
    void MakeHeaderImages(std::int32_t inFirst, std::int32_t inLast);
    OSStatus FrameTable(QWidget* inPlaceholder, const ControlID& inTableID, CXScrollableView* inTable,
                        CXScrollerView** outScroller);
    OSStatus MakeTableButtons(std::int32_t inFirst, std::int32_t inLast, CReceiver* inTable);
    void SetTitleFromList(std::int16_t inList, std::int16_t inEntry);

    // The placeholders and texts of a table drawer.
    struct TableDrawerLayout {
        ControlID table;
        std::int32_t firstHeader, lastHeader;
        std::int32_t firstButton, lastButton;
        std::int16_t titleList, titleEntry;
    };
    // The whole table drawer: header pictures, the table made once on its
    // placeholder and bound to inModel, framed by a scroller, the buttons
    // and the title.
    template <class Table, class Model>
    OSStatus BuildTableDrawer(const TableDrawerLayout& inLayout, Model* inModel, Table*& ioTable,
                              CXScrollerView*& ioScroller)
    {
        MakeHeaderImages(inLayout.firstHeader, inLayout.lastHeader);
        if (QWidget* placeholder = FindControlByID(inLayout.table); placeholder != nullptr && ioTable == nullptr) {
            ioTable = CXViewCreator::Create<Table>(placeholder);
            if (ioTable == nullptr)
                return kStatusNilPointer;
            if (const OSStatus status = ioTable->SetManager(inModel); status != kStatusNoErr)
                return status;
            if (const OSStatus status = FrameTable(placeholder, inLayout.table, ioTable, &ioScroller);
                status != kStatusNoErr)
                return status;
        }
        if (const OSStatus status = MakeTableButtons(inLayout.firstButton, inLayout.lastButton, ioTable);
            status != kStatusNoErr)
            return status;
        SetTitleFromList(inLayout.titleList, inLayout.titleEntry);
        return kStatusNoErr;
    }

    bool eventFilter(QObject* inObject, QEvent* inEvent) override;

private:
    // The drawer's size with the frame the window manager gives it.
    QSize FrameSize() const;
    // Puts the drawer against its parent's edge, making room there first
    // when inMakeRoom is set.
    void PlaceBesideParent(bool inMakeRoom);
    // Narrows the parent when neither side has room for a side drawer.
    void MakeRoomBesideParent(std::uint32_t inEdge);
    // Gives the parent the frame inFrame and notes what it was left.
    void LeaveParentFrame(const QRect& inFrame);
    // Widens the parent again by the room it gave up (maximises it again
    // when it was maximised), while it still has the width it was narrowed
    // to.
    void GiveBackRoom();
    // The parent gave up room and still has the inside width it was left.
    bool StillNarrowed() const;
    // The parent is to get back the room it gave up (or its maximised
    // state): the user has not resized it since.
    bool GivesBackRoom() const;
    bool mPlacing = false;
    // A change of the parent is to be answered by making room.
    bool mRoomAsked = false;
    // The room taken from the parent: on which side, how wide its frame was
    // before, whether it was maximised, the frame it was left with the
    // border it had then, and how wide its inside was left (0: not narrowed
    // yet).
    std::uint32_t mRoomEdge = kWindowEdgeDefault;
    int mParentWidthBefore = 0;
    bool mParentWasMaximized = false;
    QRect mParentFrameLeft;
    QMargins mParentMarginsLeft;
    int mParentInsideWidthLeft = 0;
    QPointer<QWidget> mDrawerParent;
    std::uint32_t mPreferredEdge = kWindowEdgeDefault;
    float mLeading = 0.0f;
    float mTrailing = 0.0f;
};
