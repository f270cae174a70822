// The program's resources and the control pack, in place before any test of a group that builds
// the program's dialogs or the pack's controls.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/control_pack/control_pack.h"
#include "platform/dialogs/dialog_template.h"

namespace testsupport {
namespace {

class ProgramEnvironment : public ::testing::Environment {
   public:
    void SetUp() override {
        // The name the process entry gives the program, which the socket library's
        // description carries.
        QCoreApplication::setApplicationName(QStringLiteral("Wendle16"));
        UseProgramResources(programResources);
        PackRegister(0);
    }
};

// Registered as the group's binary starts; gtest sets it up once the window system runs.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

}  // namespace
}  // namespace testsupport
