// The main of the document tests: the folders of every test binary, Qt on
// the offscreen platform, and one QApplication for all tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>

#include "CXViewRegistry.h"
#include "TestHome.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const TestHome home(true);
    if (!home.Ok())
        return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    CXViewRegistry::RegisterFrameworkClasses();
    return RUN_ALL_TESTS();
}
