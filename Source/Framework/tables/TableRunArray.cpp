/*
 * Keeps a list of sizes as runs of equal values and answers lookups, sums and hit tests by walking
 * the runs from the front. Insert, Remove and Assign split runs at the edges of the range they
 * touch, add or erase whole runs, then call Merge to join equal neighbours again. mCount has to
 * equal the sum of the run counts, because the range checks and clamps rely on it.
 */
#include "TableRunArray.h"

#include <algorithm>

double TableRunArray::Get(std::uint32_t inIndex) const
{
    if (inIndex == 0 || inIndex > mCount)
        return 0.0;
    std::uint32_t start = 1;
    for (const Run& run : mRuns) {
        if (inIndex < start + run.count)
            return run.value;
        start += run.count;
    }
    return 0.0;
}

// The index must be at least 1, since with 0 the head length would wrap around. Splitting a single
// run of 5 at index 2 leaves runs of 1 and 4 and answers 1; count + 1 answers the place past the
// last run.
std::size_t TableRunArray::SplitAt(std::uint32_t inIndex)
{
    std::uint32_t start = 1;
    for (std::size_t i = 0; i < mRuns.size(); ++i) {
        if (inIndex == start)
            return i;
        if (inIndex < start + mRuns[i].count) {
            const std::uint32_t head = inIndex - start;
            const Run tail{mRuns[i].count - head, mRuns[i].value};
            mRuns[i].count = head;
            mRuns.insert(mRuns.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
            return i + 1;
        }
        start += mRuns[i].count;
    }
    return mRuns.size();
}

void TableRunArray::Merge()
{
    std::vector<Run> merged;
    merged.reserve(mRuns.size());
    for (const Run& run : mRuns) {
        if (run.count == 0)
            continue;
        // Values are compared exactly, so sizes that differ by a rounding error stay in separate
        // runs.
        if (!merged.empty() && merged.back().value == run.value)
            merged.back().count += run.count;
        else
            merged.push_back(run);
    }
    mRuns.swap(merged);
}

void TableRunArray::Insert(std::uint32_t inCount, std::uint32_t inAtIndex, double inValue)
{
    if (inCount == 0)
        return;
    const std::uint32_t at = std::clamp<std::uint32_t>(inAtIndex, 1, mCount + 1);
    const std::size_t run = SplitAt(at);
    mRuns.insert(mRuns.begin() + static_cast<std::ptrdiff_t>(run), Run{inCount, inValue});
    mCount += inCount;
    Merge();
}

void TableRunArray::Remove(std::uint32_t inCount, std::uint32_t inAtIndex)
{
    if (inCount == 0 || inAtIndex == 0 || inAtIndex > mCount)
        return;
    const std::uint32_t count = std::min(inCount, mCount - inAtIndex + 1);
    const std::size_t first = SplitAt(inAtIndex);
    // This split inserts behind the run at first, so first stays valid; splitting in the other
    // order would shift last.
    const std::size_t last = SplitAt(inAtIndex + count);
    mRuns.erase(mRuns.begin() + static_cast<std::ptrdiff_t>(first), mRuns.begin() + static_cast<std::ptrdiff_t>(last));
    mCount -= count;
    Merge();
}

void TableRunArray::Assign(std::uint32_t inFirst, std::uint32_t inLast, double inValue)
{
    if (inFirst == 0 || inLast < inFirst || inLast > mCount)
        return;
    const std::size_t first = SplitAt(inFirst);
    const std::size_t last = SplitAt(inLast + 1);
    mRuns.erase(mRuns.begin() + static_cast<std::ptrdiff_t>(first), mRuns.begin() + static_cast<std::ptrdiff_t>(last));
    mRuns.insert(mRuns.begin() + static_cast<std::ptrdiff_t>(first), Run{inLast - inFirst + 1, inValue});
    Merge();
}

double TableRunArray::SumBefore(std::uint32_t inIndex) const
{
    double sum = 0.0;
    std::uint32_t remaining = inIndex > 0 ? std::min(inIndex - 1, mCount) : 0;
    for (const Run& run : mRuns) {
        if (remaining == 0)
            break;
        const std::uint32_t taken = std::min(remaining, run.count);
        sum += static_cast<double>(taken) * run.value;
        remaining -= taken;
    }
    return sum;
}

std::uint32_t TableRunArray::HitBy(double inPosition) const
{
    double start = 0.0;
    std::uint32_t first = 1;
    for (const Run& run : mRuns) {
        const double end = start + static_cast<double>(run.count) * run.value;
        if (inPosition < end) {
            if (run.value <= 0.0 || inPosition < start)
                return first;
            // Inside this run: the item whose end first passes the position.
            const auto offset = static_cast<std::uint32_t>((inPosition - start) / run.value);
            // With 3 items of 20 and 2 of 30, position 70 lies 10 into the second run and gives
            // item 4. The limit keeps a quotient rounded up to run.count from naming an item of
            // the next run.
            return first + std::min(offset, run.count - 1);
        }
        start = end;
        first += run.count;
    }
    return mCount + 1;
}
