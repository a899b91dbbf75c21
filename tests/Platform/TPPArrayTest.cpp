/*
 * Checks a one-based array and the iterator that walks it while items come and go. MakeArray fills
 * an array through AddItem, and Walk drains a fresh iterator to show what a new walk would find.
 * The iterator tests change the array inside the loop, so the walk has to follow items as their
 * indexes shift.
 */
#include "TPPArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Walk(TPPArray<int>& array)
{
    std::vector<int> seen;
    TPPArrayIterator<int> iterator(array);
    int item = 0;
    while (iterator.Next(item))
        seen.push_back(item);
    return seen;
}

TPPArray<int> MakeArray(std::initializer_list<int> items)
{
    TPPArray<int> array;
    for (int item : items)
        array.AddItem(item);
    return array;
}

} // namespace

TEST(TPPArray, IsOneBasedAndFindsByValue)
{
    TPPArray<int> array = MakeArray({10, 20, 30});
    EXPECT_EQ(array.GetCount(), 3u);
    EXPECT_EQ(array[1], 10);
    EXPECT_EQ(array.FetchIndexOf(30), 3u);
    EXPECT_EQ(array.FetchIndexOf(99), kIndex_Bad);
    int item = 0;
    // With three items the valid indexes are 1 to 3, so 0 and 4 are the nearest misses on either
    // side.
    EXPECT_FALSE(array.FetchItemAt(0, item));
    EXPECT_FALSE(array.FetchItemAt(4, item));
    array.Remove(99); // absent: nothing happens
    EXPECT_EQ(array.GetCount(), 3u);
}

TEST(TPPArray, LockedArrayRefusesInsertionsAndRemovals)
{
    TPPArray<int> array = MakeArray({1, 2});
    array.Lock();
    EXPECT_EQ(array.AddItem(3), kIndex_Bad);
    array.Remove(1);
    EXPECT_EQ(array.GetCount(), 2u);
    array.Unlock();
    array.Unlock(); // never below zero
    EXPECT_EQ(array.AddItem(3), 3u);
}

TEST(TPPArrayIterator, SkipsItemsRemovedBeforeTheirTurnAndVisitsAppendedOnes)
{
    TPPArray<int> array = MakeArray({1, 2, 3, 4});
    std::vector<int> seen;
    TPPArrayIterator<int> iterator(array);
    int item = 0;
    while (iterator.Next(item)) {
        seen.push_back(item);
        if (item == 1)
            array.Remove(3); // ahead of the walk: never visited
        if (item == 2) {
            array.Remove(2); // the current item itself
            array.AddItem(5); // appended: visited
        }
    }
    // Removing 3 leaves 1, 2, 4; removing 2 and adding 5 leaves 1, 4, 5, and the walk goes on with
    // 4, then 5.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(Walk(array), (std::vector<int>{1, 4, 5}));
}

TEST(TPPArrayIterator, RemovingEarlierItemsDoesNotRepeatOrSkip)
{
    TPPArray<int> array = MakeArray({1, 2, 3, 4});
    std::vector<int> seen;
    TPPArrayIterator<int> iterator(array);
    int item = 0;
    while (iterator.Next(item)) {
        seen.push_back(item);
        if (item == 3) {
            array.Remove(1);
            array.InsertItemsAt(1, 1, 0); // inserted behind the walk
        }
    }
    // The removal moves 4 from index 4 to 3 and the insertion moves it back, so the walk neither
    // loses it nor meets the new 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST(TPPArrayIterator, OutlivingItsArrayIsSafe)
{
    auto* array = new TPPArray<int>(MakeArray({1}));
    TPPArrayIterator<int> iterator(*array);
    // The iterator now refers to a destroyed array, so Next must report the end instead of reading
    // it.
    delete array;
    int item = 0;
    EXPECT_FALSE(iterator.Next(item));
}
