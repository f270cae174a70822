// The program's help: its own page, shipped as a resource, in a help window of its own.
#include <QTextBrowser>
#include <QUrl>
#include <memory>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing.h"

namespace {

const QUrl helpPage(QStringLiteral("qrc:/resources/wendle.html"));

struct HelpState {
    std::unique_ptr<QTextBrowser> window;
    int calls = 0;
    UINT lastCommand = 0;
};

HelpState& help() {
    static HelpState state;
    return state;
}

void OpenHelpIndex() {
    auto& window = help().window;
    if (!window) {
        window = std::make_unique<QTextBrowser>();
        window->setWindowTitle(QStringLiteral("Wendle16 Help"));
        window->setOpenExternalLinks(false);
        window->resize(520, 480);
    }
    window->setSource(helpPage);
    window->home();
    window->moveCursor(QTextCursor::Start);
    window->show();
    window->raise();
}

}  // namespace

BOOL WinHelp(HWND, const char*, UINT command, DWORD) {
    HelpState& state = help();
    ++state.calls;
    state.lastCommand = command;
    switch (command) {
        case HELP_INDEX:
            OpenHelpIndex();
            return TRUE;
        case HELP_QUIT:
            state.window.reset();
            return TRUE;
        default:
            return FALSE;
    }
}

namespace platform::testing {

int HelpCallCount() {
    return help().calls;
}
UINT LastHelpCommand() {
    return help().lastCommand;
}
bool HelpWindowOpen() {
    return help().window != nullptr && help().window->isVisible();
}

}  // namespace platform::testing
