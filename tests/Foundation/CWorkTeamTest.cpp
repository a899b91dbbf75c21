// The work team: every index runs once, each thread number is used by one
// thread at a time, and a task's exception comes back to the caller after
// every thread has stopped; in a round of its own (Start) as in one the
// caller takes part in (Run).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CWorkTeam.h"

namespace {

enum class Round { kRun, kStart };

void Do(CWorkTeam& ioTeam, Round inRound, std::uint32_t inCount, CWorkTeam::Task inTask)
{
    if (inRound == Round::kRun) {
        ioTeam.Run(inCount, std::move(inTask));
    } else {
        ioTeam.Start(inCount, std::move(inTask));
        ioTeam.Wait();
    }
}

TEST(CWorkTeamTest, EveryIndexRunsOnceOnAThreadOfTheTeam)
{
    for (const Round round : {Round::kRun, Round::kStart}) {
        for (const unsigned threads : {1u, 3u, 16u}) {
            SCOPED_TRACE(testing::Message() << (round == Round::kRun ? "Run, " : "Start, ") << threads);
            CWorkTeam team(threads);
            ASSERT_EQ(team.Size(), threads);
            std::vector<std::atomic<int>> runs(1000);
            std::vector<std::atomic<int>> busy(threads);
            std::atomic<bool> shared{false};
            std::atomic<bool> outside{false};
            Do(team, round, 1000, [&](std::uint32_t inIndex, unsigned inThread) {
                if (inThread >= threads) {
                    outside = true;
                    return;
                }
                if (busy[inThread].fetch_add(1) != 0)
                    shared = true;
                runs[inIndex].fetch_add(1);
                busy[inThread].fetch_sub(1);
            });
            EXPECT_FALSE(shared);
            EXPECT_FALSE(outside);
            for (std::size_t i = 0; i < runs.size(); ++i)
                ASSERT_EQ(runs[i].load(), 1) << "index " << i;
            Do(team, round, 0, [](std::uint32_t, unsigned) { ADD_FAILURE() << "no index to run"; });
        }
    }
    EXPECT_EQ(CWorkTeam().Size(), CWorkTeam::Cores());
}

TEST(CWorkTeamTest, ATasksExceptionReachesTheCallerAndStopsTheRest)
{
    for (const Round round : {Round::kRun, Round::kStart}) {
        CWorkTeam team(4);
        std::atomic<int> ran{0};
        std::atomic<bool> thrown{false};
        // The indices handed out after the failing one wait for its throw and
        // then take a millisecond each, so that the rest could not all start
        // before the team stops, however long the failing thread is kept off
        // a core on a loaded machine.
        EXPECT_THROW(Do(team, round, 100000,
                        [&](std::uint32_t inIndex, unsigned) {
                            ran.fetch_add(1);
                            if (inIndex == 10) {
                                thrown = true;
                                throw std::runtime_error("task failed");
                            }
                            if (inIndex > 10) {
                                while (!thrown)
                                    std::this_thread::yield();
                                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            }
                        }),
                     std::runtime_error);
        EXPECT_LT(ran.load(), 100000);
        // The team serves again afterwards.
        std::atomic<int> again{0};
        Do(team, round, 50, [&](std::uint32_t, unsigned) { again.fetch_add(1); });
        EXPECT_EQ(again.load(), 50);
    }
}

} // namespace
