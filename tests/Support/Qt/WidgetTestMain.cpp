// The main of the widget and editor window tests: the folders of every test
// binary, Qt on the offscreen platform with a private runtime folder, and one
// QApplication with the application font for all tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>

#include "CXViewRegistry.h"
#include "TestHome.h"
#include "ThemeFonts.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const TestHome home(true);
    if (!home.Ok())
        return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QApplication::setFont(ThemeFonts::ApplicationFont());
    CXViewRegistry::RegisterFrameworkClasses();
    return RUN_ALL_TESTS();
}
