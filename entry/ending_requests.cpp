// The ending signals reach the event loop through a pipe: the handler only writes the signal's
// number into it, which is safe in a signal handler; a notifier on the loop reads it and closes
// the running dialog. The display's loss is heard from the window system's last words: it
// says so just before it ends the process itself (exit(1) on X11, _exit(1) on Wayland), and
// the message handler that hears it is the one place left to end as the program ends.
#include "entry/ending_requests.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <vector>

#include "platform/dialogs/dialog_window.h"
#include "platform/dialogs/message_boxes.h"
#include "platform/windows/messages.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

constexpr std::array endingSignals{SIGTERM, SIGINT, SIGHUP};
// While no dialog runs yet (a box before it, or the start), the request waits for one.
constexpr int RETRY_MILLISECONDS = 100;
// How long the session's end waits for the dialog to end; Exit itself takes milliseconds.
constexpr int SESSION_END_MILLISECONDS = 5000;
constexpr int SESSION_POLL_MILLISECONDS = 10;

// The pipe's write end and the signals taken over, for the handler, which can reach nothing
// else.
int signalWriteEnd = -1;
std::array<volatile sig_atomic_t, endingSignals.size()> takenSignals{};

// From the start of the end to the process's own exit no ending signal can cut it short, nor
// a storm of them keep it from getting on. Safe in a signal handler.
void IgnoreEndingSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        if (takenSignals[i] != 0) sigaction(endingSignals[i], &ignore, nullptr);
}

void OnEndingSignal(int number) {
    const int savedErrno = errno;
    // The first request ends the program; the ones after it would change nothing.
    IgnoreEndingSignals();
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &byte, 1);
    errno = savedErrno;
}

// The dialogs that run and have not ended.
std::vector<HWND> RunningDialogs() {
    std::vector<HWND> running;
    for (WindowObject* window : AllWindowObjects()) {
        auto* dialog = dynamic_cast<DialogWindow*>(window);
        if (dialog != nullptr && !dialog->ended(nullptr)) running.push_back(dialog->handle());
    }
    return running;
}

// What the close button does, for each running dialog; false when none runs.
bool CloseRunningDialogs() {
    const std::vector<HWND> running = RunningDialogs();
    for (HWND dialog : running) SendMessage(dialog, WM_CLOSE, 0, 0);
    return !running.empty();
}

// What the window system says as its connection breaks, just before it ends the process.
constexpr std::array lostDisplayMessages{"The X11 connection broke", "The Wayland connection broke",
                                         "The Wayland connection experienced a fatal error"};

// The requests that hear the window system's messages, and the handler that heard them before.
std::atomic<EndingRequests*> listening{nullptr};
QtMessageHandler earlierHandler = nullptr;

// A loss told on another thread waits for the ending on the GUI thread, but not for ever: the
// GUI thread may itself be waiting for the display.
constexpr auto LOST_DISPLAY_WAIT = std::chrono::seconds(5);
std::mutex lostDisplayMutex;
std::condition_variable lostDisplayEnded;
bool lostDisplayDone = false;

bool OnGuiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

bool TellsLostDisplay(const QString& message) {
    return std::any_of(lostDisplayMessages.begin(), lostDisplayMessages.end(),
                       [&](const char* lost) { return message.startsWith(QLatin1String(lost)); });
}

void OnWindowSystemMessage(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (earlierHandler != nullptr) earlierHandler(type, context, message);
    if (listening == nullptr || !TellsLostDisplay(message)) return;
    // The dialog's widgets are reached from the GUI thread only.
    if (OnGuiThread()) {
        listening.load()->endForLostDisplay();
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (EndingRequests* requests = listening) requests->endForLostDisplay();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(lostDisplayMutex);
    lostDisplayEnded.wait_for(lock, LOST_DISPLAY_WAIT, [] { return lostDisplayDone; });
}

}  // namespace

struct EndingRequests::State {
    std::array<int, 2> pipe{-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer retry;
    bool requested = false;
    bool displayLost = false;
};

EndingRequests::EndingRequests() : state_(std::make_unique<State>()) {
    for (volatile sig_atomic_t& taken : takenSignals) taken = 0;
    if (::pipe2(state_->pipe.data(), O_CLOEXEC | O_NONBLOCK) == 0) {
        signalWriteEnd = state_->pipe[1];
        state_->notifier =
            std::make_unique<QSocketNotifier>(state_->pipe[0], QSocketNotifier::Read);
        QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, [this] {
            unsigned char numbers[16];
            while (::read(state_->pipe[0], numbers, sizeof numbers) > 0) {
            }
            request();
        });
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < endingSignals.size(); ++i) {
            struct sigaction earlier {};
            sigaction(endingSignals[i], nullptr, &earlier);
            // Started with nohup, the program outlives its terminal, as it was asked to.
            if (endingSignals[i] == SIGHUP && earlier.sa_handler == SIG_IGN) continue;
            takenSignals[i] = sigaction(endingSignals[i], &action, nullptr) == 0 ? 1 : 0;
        }
    }

    state_->retry.setInterval(RETRY_MILLISECONDS);
    QObject::connect(&state_->retry, &QTimer::timeout, [this] {
        if (CloseRunningDialogs()) {
            state_->retry.stop();
        } else if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();  // a box before the dialog would otherwise keep it from opening
        }
    });

    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(application, &QGuiApplication::commitDataRequest,
                         [this](QSessionManager&) { endForSession(); });
    }

    {
        const std::lock_guard lock(lostDisplayMutex);
        lostDisplayDone = false;
    }
    listening = this;
    earlierHandler = qInstallMessageHandler(OnWindowSystemMessage);
}

EndingRequests::~EndingRequests() {
    qInstallMessageHandler(earlierHandler);
    listening = nullptr;
    // What is left of the program's end (the application's teardown, the exit) runs with the
    // signals ignored: the program ends with its own status, never by a late signal.
    IgnoreEndingSignals();
    signalWriteEnd = -1;
    state_->notifier.reset();
    for (int fd : state_->pipe)
        if (fd >= 0) ::close(fd);
}

void EndingRequests::request() {
    if (state_->requested) return;
    state_->requested = true;
    // No one is there to answer a box that the ending would show (the settings not saved).
    AnswerBoxesUnattended();
    if (!CloseRunningDialogs()) state_->retry.start();
}

void EndingRequests::endForSession() {
    request();
    const QDeadlineTimer deadline(SESSION_END_MILLISECONDS);
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (RunningDialogs().empty() || deadline.hasExpired()) wait.quit();
    });
    poll.start(SESSION_POLL_MILLISECONDS);
    if (!RunningDialogs().empty()) wait.exec();
}

void EndingRequests::endForLostDisplay() {
    if (state_->displayLost) return;
    state_->displayLost = true;
    state_->requested = true;
    state_->retry.stop();
    IgnoreEndingSignals();
    // Paints, ticks and notices that waited are for a window that can no longer be shown;
    // the Close command's own posts (the program's Exit) are delivered here.
    DropPostedMessages();
    AnswerBoxesUnattended();  // a box could show nowhere
    CloseRunningDialogs();
    DeliverPostedMessages();
    // What waits for the end of the message under way (the settings' writes) is done now: the
    // message will never end.
    EndMessageHandlingNow();
    const std::lock_guard lock(lostDisplayMutex);
    lostDisplayDone = true;
    lostDisplayEnded.notify_all();
}

}  // namespace platform
