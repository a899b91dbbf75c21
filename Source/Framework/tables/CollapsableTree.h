#pragma once
// The rows of a hierarchy table as a tree kept in pre-order ("wide-open"
// order: a parent before its children, as if every row were expanded), each
// row with its nesting level and its collapsible and expanded flags. Rows
// are numbered from 1 in that order; the exposed index of a row is its
// place among the rows not hidden under a collapsed ancestor (0 when
// hidden). New rows start expanded; a row that gets children becomes
// collapsible. Qt-free.

#include <cstdint>
#include <vector>

class CollapsableTree {
public:
    std::uint32_t CountAllNodes() const { return static_cast<std::uint32_t>(mNodes.size()); }
    std::uint32_t CountExposedNodes() const;
    std::uint32_t GetWideOpenIndex(std::uint32_t inExposedIndex) const;
    std::uint32_t GetExposedIndex(std::uint32_t inWideOpenIndex) const;
    std::uint32_t GetParentIndex(std::uint32_t inRow) const;
    std::uint32_t GetNestingLevel(std::uint32_t inRow) const;
    bool IsCollapsable(std::uint32_t inRow) const;
    bool IsExpanded(std::uint32_t inRow) const;
    std::uint32_t CountAllDescendents(std::uint32_t inRow) const;
    std::uint32_t CountExposedDescendents(std::uint32_t inRow) const;

    // Rows after the after-row's subtree, at its level (after 0: the first
    // top-level rows); answers the first new row.
    std::uint32_t InsertSiblingNodes(std::uint32_t inHowMany, std::uint32_t inAfterRow, bool inCollapsible);
    // The first children of the parent; answers parent + 1.
    std::uint32_t InsertChildNodes(std::uint32_t inHowMany, std::uint32_t inParentRow, bool inCollapsible);
    // One last child; answers its row.
    std::uint32_t AddLastChildNode(std::uint32_t inParentRow, bool inCollapsible);
    // The row and its descendants; the numbers removed in all and exposed.
    void RemoveNode(std::uint32_t inRow, std::uint32_t& outTotal, std::uint32_t& outExposed);

    // Each answers how many rows the row itself hid or showed (0 when it
    // was in that state already, is not collapsible or is itself hidden).
    std::uint32_t CollapseNode(std::uint32_t inRow);
    std::uint32_t DeepCollapseNode(std::uint32_t inRow);
    std::uint32_t ExpandNode(std::uint32_t inRow);
    std::uint32_t DeepExpandNode(std::uint32_t inRow);

private:
    struct Node {
        std::uint32_t level = 0;
        bool collapsible = false;
        bool expanded = true;
    };
    bool IsRow(std::uint32_t inRow) const { return inRow >= 1 && inRow <= mNodes.size(); }
    const Node& At(std::uint32_t inRow) const { return mNodes[inRow - 1]; }
    Node& At(std::uint32_t inRow) { return mNodes[inRow - 1]; }
    // The exposed flag of every row.
    std::vector<bool> Exposure() const;

    std::vector<Node> mNodes;
};
