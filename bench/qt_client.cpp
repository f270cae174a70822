// A small Qt Widgets window that probes a Time server as a Qt program would.
#include "qt_client.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHostAddress>
#include <QLabel>
#include <QTcpSocket>
#include <QTimeZone>
#include <QWidget>
#include <cerrno>
#include <cstring>

namespace bench {

struct QtTimeClient::State {
    std::uint16_t port = 0;
    QWidget window;
    QLabel* timeOnLine = nullptr;
    QLabel* sent = nullptr;
    QLabel* receivedLabel = nullptr;
    QLabel* result = nullptr;
    int seconds = 0;
    int sentCount = 0;
    int receivedCount = 0;

    void replied(QTcpSocket* socket) {
        const QByteArray reply = socket->read(4);
        socket->abort();
        socket->deleteLater();
        if (reply.size() != 4) {
            result->setText(QStringLiteral("Time from 127.0.0.1 didn't come in.."));
            return;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(reply.constData());
        const std::uint32_t value = (std::uint32_t{bytes[0]} << 24) |
                                    (std::uint32_t{bytes[1]} << 16) |
                                    (std::uint32_t{bytes[2]} << 8) | bytes[3];
        const QDateTime when =
            QDateTime::fromSecsSinceEpoch(qint64{value} - 2208988800LL, QTimeZone::utc());
        result->setText(QStringLiteral("Time from 127.0.0.1: %1\nClock not set: %2")
                            .arg(when.toString(QStringLiteral("ddd MMM dd HH:mm:ss yyyy")),
                                 QString::fromLocal8Bit(std::strerror(EPERM))));
        receivedLabel->setText(QString::number(++receivedCount));
    }
};

QtTimeClient::QtTimeClient(std::uint16_t port) : state_(std::make_unique<State>()) {
    state_->port = port;
    auto* layout = new QGridLayout(&state_->window);
    state_->timeOnLine = new QLabel(QStringLiteral("00:00:00"));
    state_->sent = new QLabel(QStringLiteral("0"));
    state_->receivedLabel = new QLabel(QStringLiteral("0"));
    state_->result = new QLabel;
    state_->result->setTextFormat(Qt::PlainText);
    state_->result->setWordWrap(true);
    layout->addWidget(new QLabel(QStringLiteral("Time on Line")), 0, 0);
    layout->addWidget(state_->timeOnLine, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Sent")), 1, 0);
    layout->addWidget(state_->sent, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Received")), 2, 0);
    layout->addWidget(state_->receivedLabel, 2, 1);
    layout->addWidget(state_->result, 3, 0, 1, 2);
    state_->window.resize(485, 252);
}

QtTimeClient::~QtTimeClient() = default;

void QtTimeClient::show() {
    state_->window.show();
}

void QtTimeClient::probe() {
    State& s = *state_;
    ++s.seconds;
    s.timeOnLine->setText(QStringLiteral("%1:%2:%3")
                              .arg(s.seconds / 3600, 2, 10, QLatin1Char('0'))
                              .arg(s.seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(s.seconds % 60, 2, 10, QLatin1Char('0')));
    auto* socket = new QTcpSocket;
    QObject::connect(socket, &QTcpSocket::readyRead, [&s, socket] {
        if (socket->bytesAvailable() >= 4) s.replied(socket);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, [&s, socket] {
        if (socket->state() != QAbstractSocket::UnconnectedState || socket->bytesAvailable() > 0)
            s.replied(socket);
    });
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), s.port);
    s.sent->setText(QString::number(++s.sentCount));
}

int QtTimeClient::received() const {
    return state_->receivedCount;
}

}  // namespace bench
