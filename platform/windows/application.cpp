// The application's name is the window system's: the entry gives it once at start.
#include "platform/windows/application.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace platform {

std::string ApplicationName() {
    return QCoreApplication::applicationName().toStdString();
}

void PrepareWindowSystem() {
    // Read once, when the toolkit opens its connection to the X server.
    constexpr const char* noSharedMemory = "QT_XCB_NO_MITSHM";
    if (!qEnvironmentVariableIsSet(noSharedMemory)) qputenv(noSharedMemory, "1");
}

}  // namespace platform
