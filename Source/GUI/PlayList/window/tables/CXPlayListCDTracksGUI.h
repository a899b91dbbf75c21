#pragma once
// The CD-track table of the PlayList window: a header row and one row per
// CD track in CD order with its number, pause, start, title, length, pause
// mode, copy and pre-emphasis flags, ISRC and comment. A plain click selects
// one CD track, Shift extends from the last plain click, Ctrl (or Command)
// toggles one; a click in the "Mode" column switches the pause between
// automatic and manual; a double click opens the CD-track parameters. The
// CD track being played is marked apart from the selection.

#include <cstdint>
#include <string>

#include "CXPlayListTableGUI.h"

class CXPlayListCDTracksGUI : public CXPlayListTableGUI {
public:
    static constexpr const char* kClassName = "CXPlayListCDTracksGUI";
    static constexpr OSType kKind = TypeCode("plCD");
    static constexpr std::uint32_t kColumns = 11;
    // Application command that opens the CD-track parameters sheet.
    static constexpr std::int32_t kCmdEditCDTrackPrms = 17613;
    // Modifier bits of a click (KeyModifiers).
    static constexpr std::uint32_t kCommandKey = 0x0100;
    static constexpr std::uint32_t kShiftKey = 0x0200;
    static constexpr std::uint32_t kControlKey = 0x1000;

    explicit CXPlayListCDTracksGUI(QWidget* inParent = nullptr);
    ~CXPlayListCDTracksGUI() override;
    OSType GetKind() const override { return kKind; }

    std::uint32_t CDIndexToRowIndex(std::int32_t inIndex) const;
    static std::int32_t RowIndexToCDIndex(std::uint32_t inRow) { return inRow <= 1 ? 0 : inRow - 1; }
    std::string GetCellText(const STableCell& inCell) const override;
    std::uint32_t GetAnchorRow() const { return mAnchorRow; }

    OSStatus ClickCell(const STableCell& inCell, const TableClick& inClick) override;
    virtual OSStatus DoOneClick(const STableCell& inCell, const TableClick& inClick);
    virtual OSStatus DoDoubleClick(const STableCell& inCell, const TableClick& inClick);
    void DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    // The arrows stand on the first selected track; a track they reach is
    // selected alone, as a click on its title does.
    std::uint32_t GetKeyRow() const override;
    void SelectKeyRow(std::uint32_t inRow) override;

protected:
    std::uint32_t ItemCount(const CPlayList& inPlayList) const override;
    std::int32_t ItemID(const CPlayList& inPlayList, std::uint32_t inNumber) const override;
    OSStatus UpdatePlayingRow() override;
    OSStatus SetupSetManager(CManager* inManager) override;
    OSStatus SetManagerSelf() override;

private:

    std::uint32_t mAnchorRow = 1;
};
