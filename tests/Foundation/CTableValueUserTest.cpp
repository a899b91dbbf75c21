// Positions to values and back, through a table or a linear range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CTableValueUser.h"

TEST(CTableValueUser, LinearRangeWithoutATable)
{
    CTableValueUser user;
    EXPECT_FALSE(user.HasTable());
    // The range starts as 0 to 1, so a position comes back unchanged.
    EXPECT_DOUBLE_EQ(user.Norm2TableValue(0.25), 0.25);
    user.SetTableMinValue(-60.0);
    user.SetTableMaxValue(0.0);
    // -60 + 0.5 * 60 = -30, and the way back for -15 is 45 / 60 = 0.75. Input outside the range is
    // held at the nearer end in both directions.
    EXPECT_DOUBLE_EQ(user.Norm2TableValue(0.5), -30.0);
    EXPECT_DOUBLE_EQ(user.Norm2TableValue(2.0), 0.0);
    EXPECT_DOUBLE_EQ(user.TableValue2Norm(-15.0), 0.75);
    EXPECT_DOUBLE_EQ(user.TableValue2Norm(10.0), 1.0);
    EXPECT_DOUBLE_EQ(user.TableValue2Norm(-100.0), 0.0);
}

TEST(CTableValueUser, TableLooksUpBothWays)
{
    const double table[] = {0, 10, 20, 40};
    CTableValueUser user;
    ASSERT_EQ(user.SetTable(table, 4), 0);
    EXPECT_EQ(user.GetTableLength(), 4u);

    struct Case {
        double position;
        double value;
    };
    // Four entries span three equal steps. Position 0.5 is index 1.5, halfway between 10 and 20,
    // which gives 15.
    for (const Case& c : {Case{1.0, 40}, Case{0.5, 15}, Case{-0.2, 0}, Case{0.0, 0}, Case{1.0 / 3.0, 10},
                          Case{5.0, 40}}) {
        EXPECT_NEAR(user.Norm2TableValue(c.position), c.value, 1e-12) << c.position;
    }
    // 30 lies halfway between entries 2 and 3, so its index is 2.5 and its position 2.5 / 3 = 5/6.
    for (const Case& c : {Case{5.0 / 6.0, 30}, Case{1.0, 40}, Case{1.0, 50}, Case{0.0, 0}, Case{0.0, -5},
                          Case{0.5, 15}}) {
        EXPECT_NEAR(user.TableValue2Norm(c.value), c.position, 1e-12) << c.value;
    }
}

TEST(CTableValueUser, FlatStepsAndSingleEntries)
{
    // The step from 10 to 10 has no width to interpolate over, so the search must pass it and take
    // 10 as the start of the next step, index 2 of 3.
    const double flat[] = {0, 10, 10, 20};
    CTableValueUser user;
    user.SetTable(flat, 4);
    EXPECT_DOUBLE_EQ(user.TableValue2Norm(10.0), 2.0 / 3.0); // the first step where it fits: [10, 20)

    // One entry makes no step at all: every position reads it, and its value maps back to the end,
    // 1.0.
    const double single[] = {7};
    user.SetTable(single, 1);
    for (double position : {0.0, 0.5, 1.0})
        EXPECT_DOUBLE_EQ(user.Norm2TableValue(position), 7.0);
    EXPECT_DOUBLE_EQ(user.TableValue2Norm(7.0), 1.0);
}

TEST(CTableValueUser, RemovingTheTableReturnsToTheRange)
{
    const double table[] = {0, 10};
    CTableValueUser user;
    user.SetTable(table, 2);
    // Either a null pointer or a length of 0 removes the table, whatever the other argument says.
    EXPECT_EQ(user.SetTable(nullptr, 5), 0);
    EXPECT_FALSE(user.HasTable());
    EXPECT_EQ(user.GetTableLength(), 0u);
    user.SetTable(table, 2);
    user.SetTable(table, 0);
    EXPECT_FALSE(user.HasTable());
    EXPECT_DOUBLE_EQ(user.Norm2TableValue(0.5), 0.5);
}

TEST(CTableValueUser, NotANumberGivesTheStart)
{
    // Comparisons with NaN are false, so limiting by comparison alone would let it through to the
    // index. Both the range and the table path are checked.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double table[] = {0, 10, 20};
    CTableValueUser user;
    EXPECT_DOUBLE_EQ(user.Norm2TableValue(nan), 0.0);
    EXPECT_DOUBLE_EQ(user.TableValue2Norm(nan), 0.0);
    user.SetTable(table, 3);
    EXPECT_DOUBLE_EQ(user.Norm2TableValue(nan), 0.0);
    EXPECT_DOUBLE_EQ(user.TableValue2Norm(nan), 0.0);
}
