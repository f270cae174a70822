// The program's help: its own page, shipped as a resource, in a help window of its own.
#include <QTextBrowser>
#include <QUrl>
#include <memory>

#include "platform/dialogs/detail/observer.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_template.h"

namespace {

std::unique_ptr<QTextBrowser>& helpWindow() {
    static std::unique_ptr<QTextBrowser> window;
    return window;
}

// The help file's page, from the program's resources; false when it has none.
bool OpenHelpIndex(const char* file) {
    const HelpResource* page = FindHelpResource(file);
    if (page == nullptr) return false;
    auto& window = helpWindow();
    if (!window) {
        window = std::make_unique<QTextBrowser>();
        window->setOpenExternalLinks(false);
        window->resize(520, 480);
    }
    window->setWindowTitle(QString::fromUtf8(page->title));
    window->setSource(QUrl(QStringLiteral("qrc") + QString::fromUtf8(page->path)));
    window->home();
    window->moveCursor(QTextCursor::Start);
    window->show();
    window->raise();
    return true;
}

}  // namespace

BOOL WinHelp(HWND, const char* file, UINT command, DWORD) {
    if (auto* observer = platform::DialogObserverInUse()) observer->HelpCalled(command);
    switch (command) {
        case HELP_INDEX:
            return OpenHelpIndex(file) ? TRUE : FALSE;
        case HELP_QUIT:
            helpWindow().reset();
            return TRUE;
        default:
            return FALSE;
    }
}
