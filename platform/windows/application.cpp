// The application's name is the window system's: the entry gives it once at start.
#include "platform/windows/application.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace platform {

std::string ApplicationName() {
    return QCoreApplication::applicationName().toStdString();
}

void PrepareWindowSystem() {
    // Both are read once, as the application is made and as it opens its connection to the X
    // server.
    for (const char* variable : {"QT_NO_GLIB", "QT_XCB_NO_MITSHM"}) {
        if (!qEnvironmentVariableIsSet(variable)) qputenv(variable, "1");
    }
}

}  // namespace platform
