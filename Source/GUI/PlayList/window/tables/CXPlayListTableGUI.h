#pragma once
// The common part of the PlayList window's two tables (region list and
// CD-track table): a table view bound to the PlayList as its generator view,
// following the application's time display mode. Row 1 is the header; every
// other row keeps the ID of its item as its column-1 data and reads what it
// shows from the PlayList when drawn. The playback follower marks the row
// of the item being played with its own highlight and never touches the
// selection. Main thread only.

#include <cstdint>
#include <string>

#include <QImage>

#include "CAudioGeneratorGUI.h"
#include "CTimeDisplayer.h"
#include "CXTableView.h"
#include "CXViewPrms.h"

class CPlayList;

class CXPlayListTableGUI : public CAudioGeneratorGUI, public CTimeDisplayer, public CXTableView {
public:
    using Prms = CXViewPrms;

    // Greys and colours of the cells (16-bit components).
    static constexpr RGBColor kHeaderColor{0x5900, 0x9A00, 0x9900};
    static constexpr RGBColor kBorderColor{0xA300, 0xA300, 0xA300};
    static constexpr std::uint16_t kSelectedGrey = 0x7500;
    static constexpr std::uint16_t kEvenRowGrey = 0xBB00;
    static constexpr std::uint16_t kOddRowGrey = 0xB200;
    static constexpr std::uint16_t kTextGrey = 0x0700;
    static constexpr RGBColor kPlayingColor{0x2000, 0xB000, 0x3800};

    CXPlayListTableGUI(QWidget* inParent, const double* inWidths, std::uint32_t inColumns);
    ~CXPlayListTableGUI() override;

    CPlayList* GetPlayList() const;

    // The ID of a row's item: 0 for the header, rows past the items and
    // without a PlayList. inFromTable reads the row's data, otherwise the
    // PlayList's order.
    virtual std::int32_t RowIndexToTrackID(std::uint32_t inRow, bool inFromTable) const;
    // The first row from 2 whose item has the ID; 0 when none.
    std::uint32_t TrackIDToRowIndex(std::int32_t inID, bool inFromTable) const;
    // The text a cell shows (header texts included); empty for pictures.
    virtual std::string GetCellText(const STableCell& inCell) const = 0;
    // The row marked as playing; 0 for none.
    std::uint32_t GetPlayingRow() const { return mPlayingRow; }
    // Brings the rows to the PlayList's items (count and IDs), marks the
    // playing row and redraws; 'nilP' without a PlayList, 'asrt' without
    // the header row.
    virtual OSStatus UpdateAllTrackIDToPlayList();

    void RemoveAllRows(bool inRefresh) override;
    // The arrows pass over the header row.
    std::uint32_t GetFirstKeyRow() const override { return 2; }
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    // "001", "042", "1234".
    static std::string OrderText(std::int32_t inNumber);
    // A frame count in a time display mode at a rate: 0 "hh:mm:ss:mmm", 1 and
    // others frames, 2 seconds with two decimals, 3 milliseconds; empty for
    // a rate of 0 or below.
    static std::string TimeText(std::uint64_t inFrames, double inRate, std::int16_t inMode);

protected:
    OSStatus SetDisplayModeSelf() override;
    // The number of items the PlayList has, and the ID of item n (from 1).
    virtual std::uint32_t ItemCount(const CPlayList& inPlayList) const = 0;
    virtual std::int32_t ItemID(const CPlayList& inPlayList, std::uint32_t inNumber) const = 0;
    // Marks the row of the item being played.
    virtual OSStatus UpdatePlayingRow() = 0;
    // Makes the header row, loads the pictures and fills the rows; the
    // load's status on failure, after which the table keeps no row.
    OSStatus BindRows(const char* inWhere, const char* const* inImages, QImage* const* outImages,
                      std::uint32_t inCount);
    // The ID a row keeps as its column-1 data (0 when none).
    std::int32_t GetRowData(std::uint32_t inRow) const;
    // A command to the PlayList; "done, tell the views" counts as success.
    OSStatus SendCommand(std::int32_t inCommand, void* inParam);
    // Marks the row as playing (0: none), redrawing what changed.
    void SetPlayingRow(std::uint32_t inRow);
    void DrawCellBackground(QPainter& ioPainter, const STableCell& inCell, const QRect& inRect, bool inSelected,
                            bool inAntialias);
    void DrawTrackText(QPainter& ioPainter, const std::string& inText, const QRect& inRect, int inInset);
    void DrawTrackIcon(QPainter& ioPainter, const QImage& inImage, const QRect& inRect);

    QImage mHeaderImage;

private:
    std::uint32_t mPlayingRow = 0;
};
