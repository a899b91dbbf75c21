// The constant full-scale test signal.
#include <gtest/gtest.h>

#include <vector>

#include "CTestGenerator.h"

// Calls both forms of Process on buffers prefilled with 0.5, so adding to old samples or touching
// an extra channel would break the exact comparisons.
TEST(CTestGeneratorTest, WritesFullScaleAndIgnoresAddFlag)
{
    CTestGenerator generator;
    std::vector<float> left(3, 0.5f), right(3, 0.5f), third(3, 0.5f);
    float* mono[1] = {left.data()};
    ASSERT_EQ(generator.Process(mono, 1, 3, 1, nullptr), 0);
    EXPECT_EQ(left, std::vector<float>(3, -1.0f));
    float* stereo[3] = {left.data(), right.data(), third.data()};
    // Left still holds -1 from the first call, so adding would give 0, not 1.
    ASSERT_EQ(generator.Process(nullptr, stereo, 3, 3, 1, nullptr), 0);
    EXPECT_EQ(left, std::vector<float>(3, 1.0f));
    EXPECT_EQ(right, std::vector<float>(3, -1.0f));
    EXPECT_EQ(third, std::vector<float>(3, 0.5f));
}

TEST(CTestGeneratorTest, RefusesMissingOutputAndNoChannels)
{
    CTestGenerator generator;
    float sample = 0.0f;
    float* out[1] = {&sample};
    // Zero frames succeeds and writes nothing; zero channels and null buffers each return their
    // own error.
    EXPECT_EQ(generator.Process(out, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(sample, 0.0f);
    EXPECT_EQ(generator.Process(out, 0, 1, 0, nullptr), 29300);
    EXPECT_EQ(generator.Process(nullptr, 1, 1, 0, nullptr), 27728);
}
