// The application's name is the window system's: the entry gives it once at start.
#include "platform/windows/application.h"

#include <QCoreApplication>

namespace platform {

std::string ApplicationName() {
    return QCoreApplication::applicationName().toStdString();
}

}  // namespace platform
