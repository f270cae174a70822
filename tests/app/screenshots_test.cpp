// The main dialog as a person sees it, kept as PNG files for review: idle after start,
// after a Tovo probe, and with a failure in red.
#include <QDir>
#include <cstdlib>

#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

class Screenshot : public TorvinTest {
   protected:
    void Save(const char* name) const {
        const char* artefacts = std::getenv("WENDLE_ARTEFACTS");
        const QString directory = artefacts != nullptr ? artefacts : QDir::tempPath();
        ASSERT_TRUE(QDir().mkpath(directory));
        platform::testing::ProcessMessages(200);
        const std::string path = QDir(directory).filePath(name).toStdString();
        EXPECT_TRUE(platform::testing::SaveWindowImage(dialog, path)) << path;
    }
};

TEST_F(Screenshot, Idle) {
    Open();
    Save("main_idle.png");
}

TEST_F(Screenshot, AfterATovoProbe) {
    ASSERT_NO_FATAL_FAILURE(OpenWithTovoListener());
    GoByHand();
    ASSERT_EQ(sentCount, 1);
    Save("main_tovo.png");
}

TEST_F(Screenshot, FailureInRed) {
    Open();
    SetText(IDC_HOST, "127.0.0.1");  // nothing listens on port 23
    GoByHand();
    ASSERT_TRUE(resultIsError);
    Save("main_failure.png");
}

}  // namespace
}  // namespace apptest
