// The program's notification on the session bus: one call to the service at a time, each
// notification in place of the one before, and the service's signals about it.
#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/windows/win_types.h"

namespace platform::notify {

// A notification as the program asked for it, its texts already as a person reads them.
struct Notice {
    HWND window;  // brought back by the notification's default action
    QString summary;
    QString body;  // plain text, escaped on its way to a service that reads the body as markup
    UINT urgency;
};

class Notifier final : public QObject {
    Q_OBJECT

   public:
    // The application's notifier, made with the application and gone with it; null when there
    // is no application.
    static Notifier* instance();

    // Sends the notice, or keeps it while a call is out until that call has been answered: a
    // notice kept is replaced by the next one, so that a service slow to answer is never sent
    // a pile. Answers false when there is no session bus.
    bool show(Notice notice);

   private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

   private:
    explicit Notifier(QObject* parent);

    void sendNext(QDBusConnection& bus);
    void askCapabilities(QDBusConnection& bus);
    void send(QDBusConnection& bus, const Notice& notice);
    void capabilitiesAnswered(const QStringList& capabilities);
    void notifyAnswered(uint id, HWND window);
    void callFailed(const QDBusError& error);
    void tellNotShown(const QString& why);

    bool listening_ = false;
    bool callOut_ = false;
    std::optional<Notice> waiting_;
    // Whether the service reads the body as markup; unknown until it has said, and again
    // after a call has failed, since the service that answers next may be another.
    std::optional<bool> bodyMarkup_;
    uint shownId_ = 0;  // the service's id of the program's notification; 0 when none shows
    HWND shownWindow_ = 0;
    bool toldNotShown_ = false;
};

}  // namespace platform::notify
