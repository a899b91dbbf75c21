#pragma once
// A table whose rows form a tree (CollapsableTree): a row may have child
// rows, and a collapsible row shows a disclosure triangle that hides or
// shows its descendants. The table's rows and the geometry's rows are the
// exposed rows; the storage holds one record per row of the whole tree in
// wide-open order, so a subclass turns table row r into GetWideOpenIndex(r)
// before it reads the row's record. Row arguments below are wide-open
// indices. A click on the triangle collapses or expands the row; with Alt or
// Shift held (window managers often take Alt-clicks) the whole subtree.

#include <cstdint>
#include <memory>

#include "CXTableView.h"
#include "CXViewPrms.h"

class CollapsableTree;

class CXHierarchyTable : public CXTableView {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXHierarchyTable";
    static constexpr OSType kKind = TypeCode("htab");

    explicit CXHierarchyTable(QWidget* inParent = nullptr);
    ~CXHierarchyTable() override;
    OSType GetKind() const override { return kKind; }

    // Takes the tree (owned); the table's rows become its exposed rows.
    virtual void SetCollapsableTree(std::unique_ptr<CollapsableTree> inTree);
    CollapsableTree& GetCollapsableTree() const { return *mTree; }

    void GetWideOpenTableSize(std::uint32_t& outRows, std::uint32_t& outCols) const;
    std::uint32_t GetWideOpenIndex(std::uint32_t inExposedIndex) const;
    std::uint32_t GetExposedIndex(std::uint32_t inWideOpenIndex) const;
    std::uint32_t GetParentIndex(std::uint32_t inRow) const;
    std::uint32_t GetNestingLevel(std::uint32_t inRow) const;
    std::uint32_t CountAllDescendents(std::uint32_t inRow) const;
    bool IsCollapsable(std::uint32_t inRow) const;
    bool IsExpanded(std::uint32_t inRow) const;

    // Sibling rows, not collapsible.
    void InsertRows(std::uint32_t inHowMany, std::uint32_t inAfterRow, const void* inData, std::uint32_t inSize,
                    bool inRefresh) override;
    virtual std::uint32_t InsertSiblingRows(std::uint32_t inHowMany, std::uint32_t inAfterRow, const void* inData,
                                            std::uint32_t inSize, bool inCollapsible, bool inRefresh);
    virtual std::uint32_t InsertChildRows(std::uint32_t inHowMany, std::uint32_t inParentRow, const void* inData,
                                          std::uint32_t inSize, bool inCollapsible, bool inRefresh);
    virtual std::uint32_t AddLastChildRow(std::uint32_t inParentRow, const void* inData, std::uint32_t inSize,
                                          bool inCollapsible, bool inRefresh);
    // Removes one row with all its descendants; any count but 1 does nothing.
    void RemoveRows(std::uint32_t inHowMany, std::uint32_t inFromRow, bool inRefresh) override;
    void RemoveAllRows(bool inRefresh) override;

    virtual void CollapseRow(std::uint32_t inRow);
    virtual void DeepCollapseRow(std::uint32_t inRow);
    virtual void ExpandRow(std::uint32_t inRow);
    virtual void DeepExpandRow(std::uint32_t inRow);
    // Expands every ancestor of a hidden row.
    virtual void RevealRow(std::uint32_t inRow);
    virtual void RefreshRowsDownFrom(std::uint32_t inRow);
    virtual void RefreshRowsBelow(std::uint32_t inRow);
    virtual void ConcealRowsBelow(std::uint32_t inHowMany, std::uint32_t inRow);
    virtual void RevealRowsBelow(std::uint32_t inHowMany, std::uint32_t inRow);

    // The triangle's rectangle in a cell (frame coordinates).
    virtual QRect CalcCellFlagRect(const STableCell& inCell) const;
    // Draws the triangle of a collapsible row in the cell.
    virtual void DrawDropFlag(QPainter& ioPainter, const STableCell& inCell, std::uint32_t inRow);

    std::int16_t Track(const TableClick& inClick) override;

private:
    std::unique_ptr<CollapsableTree> mTree;
    QRect mFlagRect{2, 2, 16, 12};
};
