// A small Qt Widgets window that probes a server as a Qt program would.
#include "qt_client.h"

#include <QHostAddress>
#include <QLabel>
#include <QTcpSocket>
#include <QWidget>

#include "qt_replies.h"

namespace bench {

namespace {
constexpr int REPLY_BYTES = 255;
}  // namespace

struct QtClient::State {
    std::uint16_t port = 0;
    Service service = Service::Time;
    QWidget window;
    // The labels are children of window, which deletes them; these pointers own nothing.
    QLabel* timeOnLine = nullptr;
    QLabel* sent = nullptr;
    QLabel* receivedLabel = nullptr;
    QLabel* result = nullptr;
    QTcpSocket socket;
    bool pending = false;
    int seconds = 0;
    int sentCount = 0;
    int receivedCount = 0;

    QLabel* label(const QString& text, int x, int y, int width, int height) {
        auto* made = new QLabel(text, &window);
        made->setGeometry(x, y, width, height);
        return made;
    }

    void replied() {
        // One reply can raise readyRead more than once, and the error signal may follow it; only
        // the first call after probe() gets past this line.
        if (!pending) return;
        pending = false;
        result->setText(QStringLiteral("Reading"));
        const QString host = QStringLiteral("127.0.0.1");
        // A Time reply of fewer than four bytes, or of value zero, comes back as an error and
        // leaves the received count as it was. A Quote is never an error, and what lies beyond
        // REPLY_BYTES is dropped by the close.
        const ReplyText reply = service == Service::Time
                                    ? TimeReplyText(socket.read(4), host, QStringLiteral("PST8PST"))
                                    : QuoteReplyText(socket.read(REPLY_BYTES), host);
        result->setText(reply.text);
        if (!reply.isError) receivedLabel->setText(QString::number(++receivedCount));
        socket.close();
    }
};

QtClient::QtClient(std::uint16_t port, Service service) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.port = port;
    s.service = service;
    s.timeOnLine = s.label(QStringLiteral("00:00:00"), 428, 83, 42, 13);
    s.sent = s.label(QStringLiteral("0"), 269, 83, 33, 13);
    s.receivedLabel = s.label(QStringLiteral("0"), 266, 96, 36, 13);
    s.result = s.label(QString(), 249, 117, 228, 83);
    s.result->setWordWrap(true);
    QPalette palette = s.result->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    s.result->setPalette(palette);
    s.window.resize(485, 252);
    QObject::connect(&s.socket, &QTcpSocket::readyRead, [&s] { s.replied(); });
    // The server's closing of the connection is also reported as an error. Bytes still unread then
    // count as the reply; a refused connection has none and changes nothing.
    QObject::connect(&s.socket, &QAbstractSocket::errorOccurred, [&s] {
        if (s.socket.bytesAvailable() > 0) s.replied();
    });
}

// Defined here, where State is complete, as the unique_ptr needs in order to delete it.
QtClient::~QtClient() = default;

void QtClient::show() {
    state_->window.show();
}

void QtClient::probe() {
    State& s = *state_;
    // Each call counts as one second, so the time shown is right only if probe() is called once a
    // second.
    ++s.seconds;
    s.timeOnLine->setText(
        QString::asprintf("%02d:%02d:%02d", s.seconds / 3600, s.seconds / 60 % 60, s.seconds % 60));
    s.socket.connectToHost(QHostAddress(QHostAddress::LocalHost), s.port);
    s.pending = true;
    s.sent->setText(QString::number(++s.sentCount));
}

int QtClient::received() const {
    return state_->receivedCount;
}

}  // namespace bench
