#pragma once
// CTableValueUser: maps a normalised position (0 to 1) onto a value and back,
// through a table of values sampled at equal steps of the position (linear
// between neighbours) or, without a table, linearly between a minimum and a
// maximum. Meters turn levels into bar positions with it; envelope stages use
// it for their curve tables. The table is expected to be ascending.

#include <cstdint>
#include <memory>

#include "MacTypes.h"

class CTableValueUser {
public:
    CTableValueUser() = default;
    CTableValueUser(const CTableValueUser&) = delete;
    CTableValueUser& operator=(const CTableValueUser&) = delete;
    virtual ~CTableValueUser() = default;

    // Copies the values (null or 0 values remove the table), then answers
    // SetTableSelf; the short form of 'nilP' when the copy cannot be made.
    virtual OSStatus SetTable(const double* inValues, std::uint32_t inCount);
    virtual bool HasTable() const;
    virtual std::uint32_t GetTableLength() const;

    // The value at a position (clamped to 0 to 1; not-a-number counts as 0).
    virtual double Norm2TableValue(double inPosition) const;
    // The position of a value, 0 to 1.
    virtual double TableValue2Norm(double inValue) const;

    // The linear range used without a table (initially 0 to 1).
    virtual void SetTableMinValue(double inValue);
    virtual void SetTableMaxValue(double inValue);
    virtual double GetTableMinValue() const;
    virtual double GetTableMaxValue() const;

protected:
    // Hook after the table changed; 0 in the base.
    virtual OSStatus SetTableSelf();

private:
    std::unique_ptr<double[]> mTable;
    std::uint32_t mTableLength = 0;
    double mMinimum = 0.0;
    double mMaximum = 1.0;
};
