// The process entry: brings up the window system and hands over to the program's entry.
#include <QApplication>

#include "platform/system/entry.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Wendle16");
    char commandLine[] = "";
    constexpr HINSTANCE programInstance = 1;
    return WinMain(programInstance, 0, commandLine, SW_SHOWNORMAL);
}
