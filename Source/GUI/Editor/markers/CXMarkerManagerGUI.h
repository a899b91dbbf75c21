#pragma once
// The marker list of an editor's drawer: one table of collapsible groups
// over a file's model. Rows 1 to 10 are fixed ("Main" with the playback and
// edit markers, "Selection" with its start and end, "Loop" with its two
// markers, "Generic Markers"), then one row per generic marker sorted by
// position, the "Audio Regions" header and three rows per region (the region
// and its start and end). Every marker and region row holds one reference
// on its object. The table changes only through the model's messages; its
// four buttons (1251 to 1254) send commands.

#include <cstdint>
#include <string>

#include <QPixmap>

#include "CAudioGeneratorGUI.h"
#include "CTimeDisplayer.h"
#include "CXHierarchyTable.h"
#include "CXViewPrms.h"
#include "MacTypes.h"

class CAudioFilePlayer;
class CAudioMarker;
class CAudioRegion;

class CXMarkerManagerGUI : public CXHierarchyTable, public CAudioGeneratorGUI, public CTimeDisplayer {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXMarkerManagerGUI";
    static constexpr OSType kKind = TypeCode("mkmG");
    static constexpr std::uint16_t kRowHeight = 16;
    static constexpr std::uint16_t kColumnWidths[4] = {24, 140, 80, 16};
    // Fixed rows (wide-open indices).
    enum : std::uint32_t {
        kRowMain = 1,
        kRowPlayback = 2,
        kRowEdit = 3,
        kRowSelection = 4,
        kRowSelectionStart = 5,
        kRowSelectionEnd = 6,
        kRowLoop = 7,
        kRowLoopStart = 8,
        kRowLoopEnd = 9,
        kRowGenericMarkers = 10,
        kFirstGenericRow = 11,
    };
    // The drawer's button messages.
    enum : std::int32_t { kMsgAddMarker = 1251, kMsgRemoveMarkers = 1252, kMsgAddRegion = 1253, kMsgRemoveRegion = 1254 };

    static constexpr RGBColor kBorderColor{0xA300, 0xA300, 0xA300};
    static constexpr RGBColor kEvenRowColor{0xBB00, 0xBB00, 0xBB00};
    static constexpr RGBColor kOddRowColor{0xB200, 0xB200, 0xB200};
    static constexpr RGBColor kSelectedColor{0x7500, 0x7500, 0x7500};
    static constexpr RGBColor kHeaderColor{0x5900, 0x9A00, 0x9900};
    static constexpr RGBColor kLeftBorderColor{0x7500, 0x7500, 0x7500};

    explicit CXMarkerManagerGUI(QWidget* inParent = nullptr);
    ~CXMarkerManagerGUI() override;
    OSType GetKind() const override { return kKind; }

    CAudioFilePlayer* GetPlayer() const;
    // The wide-open index of the "Audio Regions" row: 11 plus the generic rows.
    std::uint32_t GetRegionsHeaderRow() const { return mRegionsHeaderRow; }
    // Null for rows out of range, for rows at or after the regions header
    // (markers) or up to it (regions) and for fixed rows without an object.
    CAudioMarker* GetAudioMarkerRef(std::uint32_t inRow) const;
    CAudioRegion* GetAudioRegionRef(std::uint32_t inRow) const;
    // The texts a row shows in its name and time columns.
    std::string GetRowName(std::uint32_t inRow) const;
    std::string GetRowTime(std::uint32_t inRow) const;
    // Frames as the time display mode shows them (0 h:m:s:ms, 1 frames,
    // 2 seconds, 3 milliseconds).
    static std::string TimeText(std::uint64_t inFrames, double inRate, std::int16_t inMode);

    virtual void AddGenericMarkerRow(CAudioMarker* inMarker);
    virtual void RemoveGenericMarkerRow(std::int16_t inMarkerID);
    virtual void RemoveSelectedMarkerRows();
    virtual void UpdateGenericMarkerRow(const CAudioMarker* inMarker);
    virtual void AddRegionRow(CAudioRegion* inRegion);
    virtual void RemoveRegionRow(std::int16_t inRegionID);
    virtual void RemoveSelectedRegionRow();
    virtual void MoveRegionToPosition(std::int16_t inRegionID, std::uint32_t inPlace);
    virtual void DisposeAllMarkersRef();
    void RemoveAllRows(bool inRefresh) override;

    void DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter) override;

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

protected:
    OSStatus SetupSetManager(CManager* inManager) override;
    OSStatus SetManagerSelf() override;
    OSStatus SetDisplayModeSelf() override;

private:
    // The 4-byte object pointer a row holds, or null.
    void* RowData(std::uint32_t inRow) const;
    std::uint32_t RowCount() const;
    void RedrawCell(std::uint32_t inRow, std::uint16_t inCol);
    void RedrawFrom(std::uint32_t inRow);
    // The row after which a marker at inPosition goes (kRowGenericMarkers
    // for the first place); inSkipID's row counts as not greater.
    std::uint32_t FindGenericPlace(std::uint32_t inPosition) const;
    void InsertGenericRow(CAudioMarker* inMarker, std::uint32_t inAfter);
    void RemoveRegionRowWhere(bool inSelected, std::int16_t inRegionID);
    void RemoveAllGenericRows();
    void RemoveAllRegionRows();
    OSStatus SendCommand(std::int32_t inCommand, void* inParam);
    void Alert(const char* inText, OSStatus inCode) const;
    bool IsRowSelected(std::uint32_t inRow) const;
    // The lock a row shows: 0 none, 1 unlocked, 2 locked.
    int RowLock(std::uint32_t inRow) const;

    QPixmap mLockImage;
    QPixmap mOpenLockImage;
    std::uint32_t mRegionsHeaderRow = kFirstGenericRow;
};
