/*
 * Keeps a tree as a flat list in display order, each node with its level; a node's descendants are
 * the run of deeper rows right after it. Rows count from 1 in two ways: over the full list (wide
 * open) and over the exposed rows, those without a collapsed ancestor. Exposure works out the
 * second afresh on each call, so no edit has to keep it in step. Collapsing, expanding and
 * removing report how many exposed rows changed.
 */
#include "CollapsableTree.h"

#include <algorithm>

// One pass from the top. For levels 0, 1, 2, 1, 0 with row 2 collapsed, hiddenBelow becomes 1, row
// 3 (level 2) is hidden, and row 4 (level 1) ends the hidden run. An expanded node inside that run
// is skipped, so it cannot show its children.
std::vector<bool> CollapsableTree::Exposure() const
{
    std::vector<bool> exposed(mNodes.size(), false);
    // Rows deeper than this level are hidden (UINT32_MAX: none hidden).
    std::uint32_t hiddenBelow = UINT32_MAX;
    for (std::size_t i = 0; i < mNodes.size(); ++i) {
        const Node& node = mNodes[i];
        if (node.level <= hiddenBelow)
            hiddenBelow = UINT32_MAX;
        if (hiddenBelow != UINT32_MAX)
            continue;
        exposed[i] = true;
        if (node.collapsible && !node.expanded)
            hiddenBelow = node.level;
    }
    return exposed;
}

std::uint32_t CollapsableTree::CountExposedNodes() const
{
    const std::vector<bool> exposed = Exposure();
    return static_cast<std::uint32_t>(std::count(exposed.begin(), exposed.end(), true));
}

std::uint32_t CollapsableTree::GetWideOpenIndex(std::uint32_t inExposedIndex) const
{
    if (inExposedIndex == 0)
        return 0;
    const std::vector<bool> exposed = Exposure();
    std::uint32_t seen = 0;
    // The count rises on exposed rows only. If row 3 of 5 is hidden, exposed index 3 gives row 4;
    // an index past the last exposed row gives 0.
    for (std::size_t i = 0; i < exposed.size(); ++i)
        if (exposed[i] && ++seen == inExposedIndex)
            return static_cast<std::uint32_t>(i + 1);
    return 0;
}

std::uint32_t CollapsableTree::GetExposedIndex(std::uint32_t inWideOpenIndex) const
{
    if (!IsRow(inWideOpenIndex))
        return 0;
    const std::vector<bool> exposed = Exposure();
    if (!exposed[inWideOpenIndex - 1])
        return 0;
    return static_cast<std::uint32_t>(std::count(exposed.begin(), exposed.begin() + inWideOpenIndex, true));
}

std::uint32_t CollapsableTree::GetParentIndex(std::uint32_t inRow) const
{
    if (!IsRow(inRow) || At(inRow).level == 0)
        return 0;
    // The nearest row above with a lower level is the parent; siblings and their descendants are
    // passed over.
    for (std::uint32_t row = inRow - 1; row >= 1; --row)
        if (At(row).level < At(inRow).level)
            return row;
    return 0;
}

std::uint32_t CollapsableTree::GetNestingLevel(std::uint32_t inRow) const
{
    return IsRow(inRow) ? At(inRow).level : 0;
}

bool CollapsableTree::IsCollapsable(std::uint32_t inRow) const
{
    return IsRow(inRow) && At(inRow).collapsible;
}

bool CollapsableTree::IsExpanded(std::uint32_t inRow) const
{
    return IsRow(inRow) && At(inRow).expanded;
}

std::uint32_t CollapsableTree::CountAllDescendents(std::uint32_t inRow) const
{
    if (!IsRow(inRow))
        return 0;
    std::uint32_t count = 0;
    for (std::uint32_t row = inRow + 1; row <= mNodes.size() && At(row).level > At(inRow).level; ++row)
        ++count;
    return count;
}

std::uint32_t CollapsableTree::CountExposedDescendents(std::uint32_t inRow) const
{
    if (!IsRow(inRow))
        return 0;
    const std::vector<bool> exposed = Exposure();
    const std::uint32_t last = inRow + CountAllDescendents(inRow);
    // Row inRow + 1 sits at offset inRow, so this counts from the first descendant to the last and
    // leaves out the node itself.
    return static_cast<std::uint32_t>(std::count(exposed.begin() + inRow, exposed.begin() + last, true));
}

std::uint32_t CollapsableTree::InsertSiblingNodes(std::uint32_t inHowMany, std::uint32_t inAfterRow,
                                                  bool inCollapsible)
{
    const std::uint32_t after = std::min(inAfterRow, CountAllNodes());
    const std::uint32_t level = after == 0 ? 0 : At(after).level;
    // New siblings go below the whole subtree of the row they follow, or they would split it from
    // its children. With levels 0, 1, 1, 0, inserting after row 1 gives 1 + 2 + 1 = 4.
    const std::uint32_t first = after == 0 ? 1 : after + CountAllDescendents(after) + 1;
    mNodes.insert(mNodes.begin() + (first - 1), inHowMany, Node{level, inCollapsible, true});
    return first;
}

std::uint32_t CollapsableTree::InsertChildNodes(std::uint32_t inHowMany, std::uint32_t inParentRow,
                                                bool inCollapsible)
{
    if (!IsRow(inParentRow))
        return InsertSiblingNodes(inHowMany, CountAllNodes(), inCollapsible);
    // CollapseNode and ExpandNode ignore a node that is not collapsible, so a parent gains the
    // flag with its first child.
    if (inHowMany > 0)
        At(inParentRow).collapsible = true;
    mNodes.insert(mNodes.begin() + inParentRow, inHowMany, Node{At(inParentRow).level + 1, inCollapsible, true});
    return inParentRow + 1;
}

std::uint32_t CollapsableTree::AddLastChildNode(std::uint32_t inParentRow, bool inCollapsible)
{
    if (!IsRow(inParentRow))
        return InsertSiblingNodes(1, CountAllNodes(), inCollapsible);
    // Past the parent's last descendant, where InsertChildNodes puts new nodes directly below the
    // parent.
    const std::uint32_t row = inParentRow + CountAllDescendents(inParentRow) + 1;
    At(inParentRow).collapsible = true;
    mNodes.insert(mNodes.begin() + (row - 1), Node{At(inParentRow).level + 1, inCollapsible, true});
    return row;
}

void CollapsableTree::RemoveNode(std::uint32_t inRow, std::uint32_t& outTotal, std::uint32_t& outExposed)
{
    outTotal = 0;
    outExposed = 0;
    if (!IsRow(inRow))
        return;
    // Counted before the erase, while the rows still exist. Removing a collapsed, exposed node
    // with one child gives a total of 2 and 1 exposed.
    const std::vector<bool> exposed = Exposure();
    outTotal = CountAllDescendents(inRow) + 1;
    outExposed = static_cast<std::uint32_t>(
        std::count(exposed.begin() + (inRow - 1), exposed.begin() + (inRow - 1 + outTotal), true));
    mNodes.erase(mNodes.begin() + (inRow - 1), mNodes.begin() + (inRow - 1 + outTotal));
}

std::uint32_t CollapsableTree::CollapseNode(std::uint32_t inRow)
{
    if (!IsCollapsable(inRow) || !At(inRow).expanded)
        return 0;
    const bool shown = GetExposedIndex(inRow) != 0;
    // Taken before the flag changes, since afterwards the descendants no longer count as exposed.
    const std::uint32_t hidden = shown ? CountExposedDescendents(inRow) : 0;
    At(inRow).expanded = false;
    return hidden;
}

std::uint32_t CollapsableTree::DeepCollapseNode(std::uint32_t inRow)
{
    // Runs first so the count reflects what was showing; the descendants' flags are cleared after
    // that.
    const std::uint32_t hidden = CollapseNode(inRow);
    if (!IsRow(inRow))
        return hidden;
    const std::uint32_t last = inRow + CountAllDescendents(inRow);
    for (std::uint32_t row = inRow + 1; row <= last; ++row)
        if (At(row).collapsible)
            At(row).expanded = false;
    return hidden;
}

std::uint32_t CollapsableTree::ExpandNode(std::uint32_t inRow)
{
    if (!IsCollapsable(inRow) || At(inRow).expanded)
        return 0;
    // Set before counting, the reverse of CollapseNode. Collapsed descendants keep their own rows
    // hidden and out of the count.
    At(inRow).expanded = true;
    return GetExposedIndex(inRow) != 0 ? CountExposedDescendents(inRow) : 0;
}

std::uint32_t CollapsableTree::DeepExpandNode(std::uint32_t inRow)
{
    if (!IsCollapsable(inRow))
        return 0;
    // Rows already showing are subtracted at the end: an open node with 2 of 5 descendants exposed
    // returns 5 - 2 = 3.
    const std::uint32_t before = At(inRow).expanded && GetExposedIndex(inRow) != 0 ? CountExposedDescendents(inRow) : 0;
    const std::uint32_t last = inRow + CountAllDescendents(inRow);
    for (std::uint32_t row = inRow + 1; row <= last; ++row)
        if (At(row).collapsible)
            At(row).expanded = true;
    At(inRow).expanded = true;
    if (GetExposedIndex(inRow) == 0)
        return 0;
    return CountExposedDescendents(inRow) - before;
}
