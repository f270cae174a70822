// The program's help: its own page, shipped as a resource, in a help window of its own. The
// window opens beside the dialog where there is room, whole on the dialog's screen at any
// display scale, in the dialog's light look whatever the desktop's palette; Esc and Ctrl+W
// close it.
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/dialogs/accessible_control.h"
#include "platform/dialogs/control_look.h"
#include "platform/dialogs/detail/help_document.h"
#include "platform/dialogs/detail/help_place.h"
#include "platform/dialogs/detail/observer.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/windows/window_registry.h"

namespace {

// As large as a page reads well, where the screen has room for it.
constexpr QSize wantedSize(520, 480);

class HelpWindow : public QWidget, public platform::AccessibleControl {
   public:
    HelpWindow() {
        setObjectName(QStringLiteral("wendle-help"));
        setPalette(platform::DialogPalette(platform::plainFace));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        document_ = new platform::HelpDocument(this);
        layout->addWidget(document_);
        for (const QKeySequence& key :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto* shortcut = new QShortcut(key, this);
            QObject::connect(shortcut, &QShortcut::activated, this, &QWidget::close);
        }
    }

    // Named by its title, as every window is.
    QAccessibleInterface* makeAccessibleInterface() override {
        return new platform::ControlInterface(this, QAccessible::Window);
    }

    platform::HelpDocument& document() { return *document_; }

    // Beside the dialog that asked for it, on the dialog's screen.
    void placeBeside(const QWidget* dialog) {
        QScreen* shown = dialog != nullptr ? dialog->screen() : screen();
        if (shown == nullptr) {
            resize(wantedSize);
            return;
        }
        const QRect frame = dialog != nullptr ? dialog->frameGeometry() : QRect();
        const QRect inside = dialog != nullptr ? dialog->geometry() : QRect();
        // The window manager frames this window as it framed the dialog.
        const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                               frame.right() - inside.right(), frame.bottom() - inside.bottom());
        setGeometry(
            platform::HelpWindowPlace(shown->availableGeometry(), frame, wantedSize, margins));
    }

   private:
    platform::HelpDocument* document_;
};

// Guarded: a window left open when the application ends goes with the application.
QPointer<HelpWindow>& helpWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

// The help file's page, from the program's resources; false when it has none.
bool OpenHelpIndex(HWND owner, const char* file) {
    const HelpResource* page = FindHelpResource(file);
    if (page == nullptr) return false;
    auto& window = helpWindow();
    if (window.isNull()) {
        window = new HelpWindow;
        platform::WindowObject* dialog = platform::FindWindowObject(owner);
        window->placeBeside(dialog != nullptr ? dialog->widget() : nullptr);
    }
    const QString title = QString::fromUtf8(page->title);
    window->setWindowTitle(title);
    platform::HelpDocument& document = window->document();
    document.setAccessibleName(title);
    document.setSource(QUrl(QStringLiteral("qrc") + QString::fromUtf8(page->path)));
    document.home();
    document.moveCursor(QTextCursor::Start);
    window->show();
    window->raise();
    window->activateWindow();
    document.setFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace

BOOL WinHelp(HWND window, const char* file, UINT command, DWORD) {
    if (auto* observer = platform::DialogObserverInUse()) observer->HelpCalled(command);
    switch (command) {
        case HELP_INDEX:
            return OpenHelpIndex(window, file) ? TRUE : FALSE;
        case HELP_QUIT:
            delete helpWindow().data();
            return TRUE;
        default:
            return FALSE;
    }
}
