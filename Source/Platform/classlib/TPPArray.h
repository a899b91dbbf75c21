#pragma once
// The class library's 1-based typed array and its iterator. The array does not
// own pointer items. Items are appended at the end and found by value;
// removing an absent item does nothing; an iterator stays valid while items are
// removed (an item removed before its turn is skipped) or appended (it is
// visited) during its walk; a locked array refuses insertions and removals.
// Used on one thread at a time.

#include <algorithm>
#include <cstdint>
#include <vector>

using ArrayIndex = std::uint32_t;

constexpr ArrayIndex kIndex_Bad = 0;          // "no such item"
constexpr ArrayIndex kIndex_Last = 0xFFFFFFFFu; // with InsertItemsAt: append

template <typename T>
class TPPArrayIterator;

template <typename T>
class TPPArray {
public:
    TPPArray() = default;
    TPPArray(const TPPArray& inOther) : mItems(inOther.mItems) {}
    TPPArray& operator=(const TPPArray& inOther)
    {
        if (this != &inOther && !IsLocked()) {
            RemoveAllItems();
            for (const T& item : inOther.mItems)
                AddItem(item);
        }
        return *this;
    }
    ~TPPArray()
    {
        for (TPPArrayIterator<T>* iterator : mIterators)
            iterator->mArray = nullptr;
    }

    ArrayIndex GetCount() const { return static_cast<ArrayIndex>(mItems.size()); }
    bool IsEmpty() const { return mItems.empty(); }
    bool ValidIndex(ArrayIndex inIndex) const { return inIndex >= 1 && inIndex <= GetCount(); }

    // Appends; answers the new item's index, or kIndex_Bad when locked.
    ArrayIndex AddItem(const T& inItem) { return InsertItemsAt(1, kIndex_Last, inItem); }

    // Inserts inCount copies before inAtIndex (past the end appends); answers
    // the index of the first inserted item, or kIndex_Bad when locked.
    ArrayIndex InsertItemsAt(ArrayIndex inCount, ArrayIndex inAtIndex, const T& inItem)
    {
        if (IsLocked() || inCount == 0)
            return kIndex_Bad;
        if (inAtIndex == kIndex_Bad)
            inAtIndex = 1;
        if (inAtIndex > GetCount())
            inAtIndex = GetCount() + 1;
        mItems.insert(mItems.begin() + (inAtIndex - 1), inCount, inItem);
        for (TPPArrayIterator<T>* iterator : mIterators)
            iterator->ItemsInserted(inCount, inAtIndex);
        return inAtIndex;
    }

    // Removes inCount items from inAtIndex on; out-of-range parts are ignored.
    void RemoveItemsAt(ArrayIndex inCount, ArrayIndex inAtIndex)
    {
        if (IsLocked() || !ValidIndex(inAtIndex) || inCount == 0)
            return;
        const ArrayIndex available = GetCount() - inAtIndex + 1;
        inCount = std::min(inCount, available);
        mItems.erase(mItems.begin() + (inAtIndex - 1), mItems.begin() + (inAtIndex - 1 + inCount));
        for (TPPArrayIterator<T>* iterator : mIterators)
            iterator->ItemsRemoved(inCount, inAtIndex);
    }

    // Removes the first item equal to inItem; nothing when absent.
    void Remove(const T& inItem)
    {
        const ArrayIndex index = FetchIndexOf(inItem);
        if (index != kIndex_Bad)
            RemoveItemsAt(1, index);
    }

    void RemoveAllItems()
    {
        if (!mItems.empty())
            RemoveItemsAt(GetCount(), 1);
    }

    // Index of the first item equal to inItem, kIndex_Bad when absent.
    ArrayIndex FetchIndexOf(const T& inItem) const
    {
        const auto found = std::find(mItems.begin(), mItems.end(), inItem);
        return found == mItems.end() ? kIndex_Bad : static_cast<ArrayIndex>(found - mItems.begin()) + 1;
    }

    bool ContainsItem(const T& inItem) const { return FetchIndexOf(inItem) != kIndex_Bad; }

    // Copies the item at a 1-based index; false when the index is out of range.
    bool FetchItemAt(ArrayIndex inIndex, T& outItem) const
    {
        if (!ValidIndex(inIndex))
            return false;
        outItem = mItems[inIndex - 1];
        return true;
    }

    // Replaces the item at a 1-based index; false when out of range.
    bool SetItemAt(ArrayIndex inIndex, const T& inItem)
    {
        if (!ValidIndex(inIndex))
            return false;
        mItems[inIndex - 1] = inItem;
        return true;
    }

    // 1-based access; the index must be valid.
    T& operator[](ArrayIndex inIndex) { return mItems[inIndex - 1]; }
    const T& operator[](ArrayIndex inIndex) const { return mItems[inIndex - 1]; }

    void Lock() { ++mLockCount; }
    void Unlock()
    {
        if (mLockCount > 0)
            --mLockCount;
    }
    bool IsLocked() const { return mLockCount > 0; }

    // Plain access for algorithms that do not change the array.
    typename std::vector<T>::const_iterator begin() const { return mItems.begin(); }
    typename std::vector<T>::const_iterator end() const { return mItems.end(); }

private:
    friend class TPPArrayIterator<T>;

    std::vector<T> mItems;
    std::vector<TPPArrayIterator<T>*> mIterators;
    std::uint32_t mLockCount = 0;
};

enum class ArrayIteratorFrom { Start, End };

template <typename T>
class TPPArrayIterator {
public:
    explicit TPPArrayIterator(TPPArray<T>& inArray, ArrayIteratorFrom inFrom = ArrayIteratorFrom::Start)
        : mArray(&inArray)
    {
        mArray->mIterators.push_back(this);
        ResetTo(inFrom);
    }
    // Starts so that Next answers the item at inIndex first.
    TPPArrayIterator(TPPArray<T>& inArray, ArrayIndex inIndex) : mArray(&inArray)
    {
        mArray->mIterators.push_back(this);
        mCurrentIndex = inIndex > 0 ? inIndex - 1 : 0;
    }
    TPPArrayIterator(const TPPArrayIterator&) = delete;
    TPPArrayIterator& operator=(const TPPArrayIterator&) = delete;
    ~TPPArrayIterator()
    {
        if (mArray != nullptr)
            std::erase(mArray->mIterators, this);
    }

    void ResetTo(ArrayIteratorFrom inFrom)
    {
        mCurrentIndex = (inFrom == ArrayIteratorFrom::Start || mArray == nullptr) ? 0 : mArray->GetCount() + 1;
    }

    // The next item after the current one; false at the end.
    bool Next(T& outItem)
    {
        if (mArray == nullptr || mCurrentIndex >= mArray->GetCount())
            return false;
        ++mCurrentIndex;
        mCurrentRemoved = false;
        outItem = (*mArray)[mCurrentIndex];
        return true;
    }

    // The item before the current one; false at the start.
    bool Previous(T& outItem)
    {
        if (mArray == nullptr)
            return false;
        if (mCurrentIndex > mArray->GetCount() + 1)
            mCurrentIndex = mArray->GetCount() + 1;
        if (mCurrentIndex <= 1)
            return false;
        --mCurrentIndex;
        mCurrentRemoved = false;
        outItem = (*mArray)[mCurrentIndex];
        return true;
    }

    // The current item (the one last answered); false when there is none.
    bool Current(T& outItem) const
    {
        if (mArray == nullptr || !mArray->ValidIndex(mCurrentIndex) || mCurrentRemoved)
            return false;
        outItem = (*mArray)[mCurrentIndex];
        return true;
    }

    ArrayIndex GetCurrentIndex() const { return mCurrentIndex; }

private:
    friend class TPPArray<T>;

    void ItemsInserted(ArrayIndex inCount, ArrayIndex inAtIndex)
    {
        // Items inserted at or before the current position shift it along, so
        // the walk neither repeats nor skips items.
        if (inAtIndex <= mCurrentIndex)
            mCurrentIndex += inCount;
    }

    void ItemsRemoved(ArrayIndex inCount, ArrayIndex inAtIndex)
    {
        if (inAtIndex > mCurrentIndex)
            return; // removed items are still ahead: they are simply not visited
        const ArrayIndex lastRemoved = inAtIndex + inCount - 1;
        if (lastRemoved < mCurrentIndex) {
            mCurrentIndex -= inCount;
        } else {
            // The current item itself went away: step back so that Next
            // answers the item that followed it.
            mCurrentIndex = inAtIndex - 1;
            mCurrentRemoved = true;
            return;
        }
        mCurrentRemoved = false;
    }

    TPPArray<T>* mArray;
    ArrayIndex mCurrentIndex = 0;
    bool mCurrentRemoved = false;
};
