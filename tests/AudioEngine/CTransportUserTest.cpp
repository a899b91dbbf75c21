/*
 * Sends numbered commands to a transport whose position changes are recorded instead of carried
 * out, then compares state, direction and recorded positions with tables of expected values. A
 * recording view attached to the transport shows which commands were announced. Each table row
 * gets a new transport, so rows do not affect one another, while the steps inside a row build on
 * the state left by the step before. The return-on-stop flag belongs to the class, not to an
 * object, so it outlives a transport and has to be put back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CTransportUser.h"
#include "EngineTestDoubles.h"

namespace {

// A transport user that records where it was sent.
class GoToRecorder : public CTransportUser {
public:
    OSStatus DoGoTo(std::uint32_t inPosition) override
    {
        goTo.push_back(inPosition);
        return 0;
    }
    // No test passes 4321 in, so finding it in goTo proves that the transport asked for its
    // position here and later went back to it.
    std::uint32_t GetCurrentRelativePosition() const override { return 4321; }
    std::vector<std::uint32_t> goTo;
};

struct Step {
    std::int32_t command;
    std::int16_t state;     // after the command
    std::int16_t direction; // after the command
};

// The steps must not be empty, because the test reads the last one after the loop.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

TEST(Transport, CommandsDriveTheStateMachine)
{
    // A wind remembers both state and direction: after 126 (1, -1), 129 gives 2, 1 and 130 brings
    // back 1, -1. A repeated 129 must not store the wind itself as the state to return to.
    const Scenario scenarios[] = {
        {"play, backward, stop", {{125, 1, 1}, {126, 1, -1}, {127, 0, -1}}},
        {"pause, scrub", {{136, 8, 1}, {134, 4, 1}}},
        {"forward from pause returns to pause", {{136, 8, 1}, {129, 2, 1}, {130, 8, 1}}},
        {"forward from backward play returns to it", {{126, 1, -1}, {129, 2, 1}, {130, 1, -1}}},
        {"forward twice keeps the first previous state", {{125, 1, 1}, {129, 2, 1}, {129, 2, 1}, {130, 1, 1}}},
        {"backward wind from stop stops", {{131, 3, -1}, {132, 0, 1}}},
        {"backward wind over forward wind", {{129, 2, 1}, {131, 3, -1}, {132, 2, 1}}},
        {"forward wind over backward wind", {{131, 3, -1}, {129, 2, 1}, {130, 3, -1}}},
        {"a wind's release without the wind leaves a stop after play", {{125, 1, 1}, {127, 0, 1}, {130, 0, 1}}},
        {"switch play toggles", {{137, 1, 1}, {137, 0, 1}, {136, 8, 1}, {137, 1, 1}}},
        {"switch pause toggles", {{138, 1, 1}, {138, 8, 1}, {138, 1, 1}}},
        {"space bar is switch play", {{140, 1, 1}, {140, 0, 1}}},
        {"return key pauses a running transport", {{125, 1, 1}, {139, 8, 1}}},
        {"record keeps the state in the base", {{128, 0, 1}}},
        {"non-transport codes leave the state", {{133, 0, 1}, {148, 0, 1}, {150, 0, 1}, {153, 0, 1}}},
    };
    for (const Scenario& scenario : scenarios) {
        GoToRecorder transport;
        RecordingView view;
        view.SetManager(&transport);
        for (const Step& step : scenario.steps) {
            EXPECT_EQ(transport.DoCommand(step.command, nullptr), 0) << scenario.name << " " << step.command;
            EXPECT_EQ(transport.GetPlayingState(), step.state) << scenario.name << " " << step.command;
            EXPECT_EQ(transport.GetPlaybackDirection(), step.direction) << scenario.name << " " << step.command;
            EXPECT_EQ(transport.GetRequestedPlayingState(), transport.GetPlayingState()) << scenario.name;
        }
        // At least one, not exactly one: the last command may occur earlier too, as 137 does three
        // times in the switch play row.
        EXPECT_GE(view.Count(scenario.steps.back().command), 1) << scenario.name;
        view.SetManager(nullptr);
    }
}

TEST(Transport, StopMovesThePositionByTheStateItLeaves)
{
    // goTo is the whole expected list of moves, so an empty one means that the stop must not move
    // the position.
    struct Case {
        const char* name;
        std::vector<std::int32_t> before;
        std::uint8_t returnFlag;
        std::vector<std::uint32_t> goTo;
    };
    const Case cases[] = {
        {"stop while stopped goes to 0", {}, 1, {0}},
        {"stop after play returns to the start of play", {151, 125}, 1, {4321}},
        {"stop after play without the flag stays", {151, 125}, 0, {}},
        {"stop after pause stays", {136}, 1, {}},
        {"stop after winding stays", {129}, 1, {}},
        {"return key when stopped goes to start", {}, 1, {0}},
    };
    for (const Case& c : cases) {
        // The setter is static, so each case sets the flag anew rather than inheriting the
        // previous case's value.
        CTransportUser::SetReturnToStartPositionOnStopFlag(c.returnFlag);
        GoToRecorder transport;
        for (std::int32_t command : c.before)
            transport.DoCommand(command, nullptr);
        // The start of the name picks the command, so renaming a case can change what it tests.
        // "stop after play returns..." has the word further in and still sends stop.
        transport.DoCommand(std::string(c.name).rfind("return", 0) == 0 ? kTransportCmdReturnKey : kTransportCmdStop,
                            nullptr);
        EXPECT_EQ(transport.goTo, c.goTo) << c.name;
    }
    CTransportUser::SetReturnToStartPositionOnStopFlag(1);
}

TEST(Transport, ParameterCommands)
{
    GoToRecorder transport;
    std::uint32_t position = 777;
    transport.DoCommand(kTransportCmdGoTo, &position);
    transport.DoCommand(kTransportCmdGoTo, nullptr);
    transport.DoCommand(kTransportCmdGoToStart, nullptr);
    // Three commands leave two entries: a go-to without a parameter moves nothing.
    EXPECT_EQ(transport.goTo, (std::vector<std::uint32_t>{777, 0}));

    struct CutOff {
        float value;
        OSStatus expected;
    };
    // 0.5 is the first refused value, and there is no lower limit at zero. The order matters,
    // since the check after the loop expects the last value, -0.1, to be stored.
    for (const CutOff c : {CutOff{0.5f, kStatusCutOffOutOfRange}, CutOff{0.49f, 0}, CutOff{-0.1f, 0}}) {
        float value = c.value;
        EXPECT_EQ(transport.DoCommand(kTransportCmdSetLPCutOff, &value), c.expected) << c.value;
    }
    EXPECT_FLOAT_EQ(transport.GetLPCutOffFreq(), -0.1f);

    EXPECT_EQ(transport.DoSetCycleON(), 0);
    EXPECT_TRUE(transport.IsCycleON());
    EXPECT_EQ(transport.DoSetCycleOFF(), 1);
    EXPECT_FALSE(transport.IsCycleON());
    // An end before the start must give length 0; subtracting 1000 from 500 unsigned would wrap to
    // a huge number.
    transport.SetCycleMode(1, 1000, 500);
    EXPECT_EQ(transport.GetCycleLength(), 0u);
    transport.SetCycleMode(1, 500, 1000);
    EXPECT_EQ(transport.GetCycleLength(), 500u);
    transport.SetCycleMode(0, 500, 1000);
    EXPECT_EQ(transport.GetCycleLength(), 0u);
    EXPECT_EQ(transport.DoCommand(kTransportCmdUpdateCycleMode, nullptr), 0);
}

TEST(Transport, SetPlayingStateIssuesTheCommandOfTheState)
{
    struct Case {
        std::int16_t state;
        std::int16_t direction;
        std::int32_t command; // 0: none
    };
    // States 5 and 6 have no command: the call still returns 0 but the view hears nothing.
    const Case cases[] = {{0, 1, 127}, {1, 1, 125}, {1, -1, 126}, {2, 1, 129}, {3, 1, 131},
                          {4, 1, 134}, {7, 1, 128}, {8, 1, 136}, {5, 1, 0},   {6, 1, 0}};
    for (const Case& c : cases) {
        GoToRecorder transport;
        if (c.direction < 0)
            transport.DoPlay(-1);
        // Attached after the backward play above, so that the view hears just what SetPlayingState
        // issues.
        RecordingView view;
        view.SetManager(&transport);
        EXPECT_EQ(transport.SetPlayingState(c.state), 0);
        if (c.command == 0)
            EXPECT_TRUE(view.mTold.empty()) << c.state;
        else
            EXPECT_EQ(view.Count(c.command), 1) << c.state;
        view.SetManager(nullptr);
    }
}

} // namespace
