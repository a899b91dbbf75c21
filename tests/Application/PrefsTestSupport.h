#pragma once
// Runs the preferences dialog of a preference manager under the scripted
// modal runner: inAction acts on the open dialog, then inCommand ends it.
#include <gtest/gtest.h>

#include <functional>

#include "CVELMOPrefManager.h"
#include "CXVelmoraPrefDLG.h"
#include "Qt/ScriptedModalRunner.h"

namespace apptest {

inline void RunPreferences(CVELMOPrefManager& ioManager, const std::function<void(CXVelmoraPrefDLG&)>& inAction,
                           std::int32_t inCommand)
{
    ScriptedModalRunner runner;
    runner.mAction = [&](QDialog& ioDialog) {
        auto* dialog = dynamic_cast<CXVelmoraPrefDLG*>(CXDialogWindow::FromWidget(&ioDialog));
        ASSERT_NE(dialog, nullptr);
        inAction(*dialog);
        dialog->ProcessCommand(inCommand);
    };
    EXPECT_EQ(ioManager.ExecuteDialog(), 0);
    EXPECT_EQ(runner.mRuns, 1);
}

} // namespace apptest
