// The main of the drag tests: the folders of the test binary and one
// QApplication (offscreen unless a display is given, as the drag between
// two processes under Xvfb needs).
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>

#include "TestHome.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const TestHome home(true);
    if (!home.Ok())
        return 2;
    if (std::getenv("VELMORA_DRAG_DISPLAY") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
