/*
 * Checks how a command sent through the application object becomes a status. ScriptedApplication
 * picks an outcome by command number, and ProcessCommandByApp turns a returned bool or a thrown
 * exception into the answer. The object is the current application from its construction until its
 * destruction.
 */
#include "CXApplication.h"
#include "StatusCodes.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// Takes command 1, refuses the rest, and fails in the ways a handler can.
class ScriptedApplication : public CXApplication {
public:
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        mLastParam = ioParam;
        switch (inCommand) {
        case 1:
            return true;
        case 2:
            // The throw leaves the switch, so case 2 needs no break. The -43 it carries comes back
            // unchanged as the answer, while the standard exceptions below map to fixed statuses.
            LException::Throw(-43);
        case 3:
            throw std::bad_alloc();
        case 4:
            throw std::runtime_error("unexpected");
        default:
            return false;
        }
    }
    void* mLastParam = nullptr;
};

} // namespace

TEST(CXApplication, ProcessCommandByAppAnswersTheHandlersOutcome)
{
    ScriptedApplication application;
    ASSERT_EQ(CXApplication::GetApplication(), &application);
    int param = 0;

    struct Case {
        std::int32_t command;
        OSStatus answer;
    };
    for (const Case& c : {Case{1, kStatusNoErr}, Case{99, kStatusCommandNotTaken}, Case{2, -43},
                          Case{3, kStatusMemFull}, Case{4, kStatusGeneralFailure}}) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(CXApplication::ProcessCommandByApp(c.command, &param), c.answer);
    }
    EXPECT_EQ(application.mLastParam, &param);
    EXPECT_EQ(kStatusCommandNotTaken, -9874);
}

TEST(CXApplication, WithoutAnApplicationCommandsAnswerNilP)
{
    {
        ScriptedApplication application;
    }
    EXPECT_EQ(CXApplication::GetApplication(), nullptr);
    // Command 1 would succeed with a handler, so this answer comes from the missing application
    // alone.
    EXPECT_EQ(CXApplication::ProcessCommandByApp(1, nullptr), FourCC("nilP"));
}
