/*
 * Converts between a position in 0..1 and a value, in both directions. With a table set, the
 * entries are taken as evenly spaced over the positions and interpolated linearly; without one,
 * the minimum and maximum span a straight line. SetTable copies the caller's values, and the
 * inverse direction expects them in ascending order.
 */
#include "CTableValueUser.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "CAppError.h"
#include "LException.h"

OSStatus CTableValueUser::SetTable(const double* inValues, std::uint32_t inCount)
{
    // The old table goes first, so inValues must not point into it. Null or zero input just clears
    // it, and a failed allocation also leaves the object on the straight line.
    mTable.reset();
    mTableLength = 0;
    if (inValues != nullptr && inCount > 0) {
        mTable.reset(new (std::nothrow) double[inCount]);
        if (!mTable) {
            DoErrorDebug("CTableValueUser::SetTable FAILED", kErrNilPointer);
            return ToShortStatus(kErrNilPointer);
        }
        std::copy(inValues, inValues + inCount, mTable.get());
        mTableLength = inCount;
    }
    return SetTableSelf();
}

bool CTableValueUser::HasTable() const
{
    return mTableLength > 0;
}

std::uint32_t CTableValueUser::GetTableLength() const
{
    return mTableLength;
}

double CTableValueUser::Norm2TableValue(double inPosition) const
{
    const double position = std::isnan(inPosition) ? 0.0 : std::clamp(inPosition, 0.0, 1.0);
    if (!HasTable())
        return mMinimum + position * (mMaximum - mMinimum);

    const double last = static_cast<double>(mTableLength - 1);
    const double x = position * last;
    // Keeps the upper index below inside the table and also answers for a single entry, where last
    // is 0.
    if (x >= last)
        return mTable[mTableLength - 1];
    // For the table 0, 10, 40 and position 0.75, x is 1.5, so the result lies halfway between 10
    // and 40: 25.
    const auto i = static_cast<std::uint32_t>(x);
    const auto j = static_cast<std::uint32_t>(x + 1.0);
    const double fraction = x - static_cast<double>(i);
    return mTable[i] + fraction * (mTable[j] - mTable[i]);
}

double CTableValueUser::TableValue2Norm(double inValue) const
{
    if (std::isnan(inValue))
        return 0.0;
    if (!HasTable()) {
        if (inValue >= mMaximum)
            return 1.0;
        if (inValue <= mMinimum)
            return 0.0;
        // Equal limits never reach this division, as one of the two tests above has then returned.
        return (inValue - mMinimum) / (mMaximum - mMinimum);
    }

    if (inValue >= mTable[mTableLength - 1])
        return 1.0;
    if (inValue <= mTable[0])
        return 0.0;
    // Finds the step holding the value and reverses the interpolation: 25 in 0, 10, 40 gives (1 +
    // 15 / 30) / 2 = 0.75.
    for (std::uint32_t i = 0; i + 1 < mTableLength; ++i) {
        if (mTable[i] <= inValue && inValue < mTable[i + 1]) {
            const double position = mTable[i] == mTable[i + 1]
                                        ? static_cast<double>(i)
                                        : static_cast<double>(i) + (inValue - mTable[i]) / (mTable[i + 1] - mTable[i]);
            return position / static_cast<double>(mTableLength - 1);
        }
    }
    // Not in any step (not-a-number, or a table that is not ascending).
    return 0.0;
}

void CTableValueUser::SetTableMinValue(double inValue)
{
    mMinimum = inValue;
}

void CTableValueUser::SetTableMaxValue(double inValue)
{
    mMaximum = inValue;
}

double CTableValueUser::GetTableMinValue() const
{
    return mMinimum;
}

double CTableValueUser::GetTableMaxValue() const
{
    return mMaximum;
}

// Runs as the last step of SetTable, also after clearing, and supplies its result.
OSStatus CTableValueUser::SetTableSelf()
{
    return 0;
}
