#pragma once
// A run-length array of sizes, items numbered from 1: equal neighbours share
// one run, so a table whose rows all have the same height stores one run
// however many rows it has, and sums and hit tests cost one step per run.

#include <cstdint>
#include <vector>

class TableRunArray {
public:
    std::uint32_t GetCount() const { return mCount; }
    // The item's value; 0 for an index outside 1..count.
    double Get(std::uint32_t inIndex) const;
    // Inserts n copies at the index (beyond the end: appended).
    void Insert(std::uint32_t inCount, std::uint32_t inAtIndex, double inValue);
    // Removes up to n items from the index.
    void Remove(std::uint32_t inCount, std::uint32_t inAtIndex);
    // Sets items first..last (inclusive, within the array) to the value.
    void Assign(std::uint32_t inFirst, std::uint32_t inLast, double inValue);
    // The sum of items 1 to index - 1 (the start of item index).
    double SumBefore(std::uint32_t inIndex) const;
    // The first item whose running end is greater than the position; count
    // + 1 when none is.
    std::uint32_t HitBy(double inPosition) const;

private:
    struct Run {
        std::uint32_t count;
        double value;
    };
    // Splits so that a run starts at the index (1..count+1); answers its run.
    std::size_t SplitAt(std::uint32_t inIndex);
    void Merge();

    std::vector<Run> mRuns;
    std::uint32_t mCount = 0;
};
