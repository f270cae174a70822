// The tests' main: the window system (offscreen unless a display is asked for) around
// GoogleTest. Pictures for a person to look at go to $WENDLE_ARTEFACTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/windows/application.h"

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("WENDLE_ARTEFACTS", WENDLE_ARTEFACTS_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    platform::PrepareWindowSystem();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
