// The native twin, as a Qt programmer writes that dialog: widgets placed where the template
// puts the program's, slots for the buttons and the socket's signals.
#include "twin_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOption>
#include <QTcpSocket>
#include <QTimer>
#include <cstdlib>
#include <initializer_list>

#include "app/version.h"
#include "event_pump.h"
#include "qt_replies.h"

namespace bench {
namespace {

// The standard ports of the Time and Quote of the Day services.
constexpr int TIME_PORT = 37;
constexpr int QUOTE_PORT = 17;
// The most that is shown of a quote: replied() reads once and then closes, so later bytes are
// dropped.
constexpr int REPLY_BYTES = 255;

// A button that shows one of its bitmap faces, each fitted to the button the first time it is
// drawn at its size.
class FaceButton : public QPushButton {
   public:
    // The faces of one button lie at fixed distances from its id: 201 takes 1201.xpm, 3201.xpm and
    // 5201.xpm from the resources. There is none for the disabled state, which paintEvent makes.
    FaceButton(int id, QWidget* parent)
        : QPushButton(parent),
          up_(Face(id + 1000)),
          pressed_(Face(id + 3000)),
          focused_(Face(id + 5000)) {}

   protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The order settles overlapping states: disabled hides everything else, and a held button
        // that also has the focus shows the pressed face.
        Fitted& face = !isEnabled() ? disabled_ : isDown() ? pressed_ : hasFocus() ? focused_ : up_;
        // The disabled face is derived from the normal one by the style, once, the first time the
        // button is painted disabled.
        if (face.source.isNull() && &face == &disabled_) {
            QStyleOption option;
            option.initFrom(this);
            face.source = style()->generatedIconPixmap(QIcon::Disabled, up_.source, &option);
        }
        // Compares with the button size the face was fitted for, not with the size of the fitted
        // pixmap: keeping the aspect ratio can leave that smaller than the button, and the face
        // would then be scaled again at every paint. A 100 by 50 face on a 60 by 40 button becomes
        // 60 by 30 and is drawn 5 pixels down. Scaling starts from the source each time, so
        // resizing does not add up losses.
        if (face.shown.isNull() || face.size != size()) {
            face.shown = face.source.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            face.size = size();
        }
        painter.drawPixmap((width() - face.shown.width()) / 2, (height() - face.shown.height()) / 2,
                           face.shown);
    }

   private:
    struct Fitted {
        QPixmap source;
        QPixmap shown;
        QSize size;
    };
    static Fitted Face(int number) {
        return {QPixmap(QStringLiteral(":/resources/%1.xpm").arg(number)), {}, {}};
    }
    Fitted up_, pressed_, focused_, disabled_;
};

}  // namespace

// The widgets are children of the dialog, which deletes them; the pointers here own nothing.
// Members are destroyed in reverse order, so the socket and the timer, whose slots use the
// widgets, go before the dialog does.
struct TwinDialog::State {
    QDialog dialog;
    QFont font;
    int baseX = 6, baseY = 13;

    QRadioButton* tovo = nullptr;
    QRadioButton* dayTime = nullptr;
    QRadioButton* time = nullptr;
    QRadioButton* quote = nullptr;
    QRadioButton* finger = nullptr;
    QRadioButton* users = nullptr;
    QLineEdit* host = nullptr;
    QLineEdit* interval = nullptr;
    QLineEdit* zone = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* minimize = nullptr;
    QLineEdit* alarm = nullptr;
    QLineEdit* rate = nullptr;
    QCheckBox* autoStart = nullptr;
    QLabel* userLabel = nullptr;
    QLabel* zoneLabel = nullptr;
    QLabel* result = nullptr;
    QLabel* winsock = nullptr;
    QLabel* sent = nullptr;
    QLabel* receivedLabel = nullptr;
    QLabel* timeOnLine = nullptr;
    QLabel* charge = nullptr;
    FaceButton* go = nullptr;
    FaceButton* stop = nullptr;
    FaceButton* exit = nullptr;
    FaceButton* help = nullptr;

    QSettings settings;
    QTimer timer;
    QTcpSocket socket;
    // True from the connect until closeProbe(). It allows one probe at a time and makes replied()
    // and failed() ignore signals that come after a probe is over.
    bool pending = false;
    // The kind of result the label's colour was last set for, so that show() touches the palette
    // only when the kind changes.
    bool resultIsError = false;
    int seconds = 0;
    // Copied from the field when Go is pressed, so typing in the field during a run has no effect
    // until the next Go.
    int interval_ = 1;
    int sentCount = 0;
    int receivedCount = 0;
    // The host as it was when the probe connected; the field may be edited before the reply comes.
    QString probeHost;

    // The environment variable must be set before this object is made, which
    // bench::PrepareEnvironment sees to. The twin subfolder keeps this file apart from others in
    // the same directory.
    State()
        : settings(QString::fromLocal8Bit(std::getenv("WENDLE_BENCH_SETTINGS")) +
                       QStringLiteral("/twin/WENDLE.INI"),
                   QSettings::IniFormat) {}

    // Turns dialog units into pixels: a quarter of baseX across and an eighth of baseY down, with
    // half the divisor added to round. With bases 6 and 13, the Go button's 83, 130, 38, 19
    // becomes 125, 211, 57, 31. build() must have set the font and both bases first.
    template <typename Widget>
    Widget* place(Widget* widget, int x, int y, int cx, int cy) {
        widget->setFont(font);
        widget->setGeometry((x * baseX + 2) / 4, (y * baseY + 4) / 8, (cx * baseX + 2) / 4,
                            (cy * baseY + 4) / 8);
        return widget;
    }
    QLabel* label(const char* text, int x, int y, int cx, int cy,
                  Qt::Alignment alignment = Qt::AlignLeft) {
        auto* made = place(new QLabel(QString::fromLatin1(text), &dialog), x, y, cx, cy);
        made->setAlignment(alignment | Qt::AlignTop);
        return made;
    }
    QGroupBox* box(const char* title, int x, int y, int cx, int cy) {
        auto* made = place(new QGroupBox(QString::fromLatin1(title), &dialog), x, y, cx, cy);
        made->setAlignment(Qt::AlignHCenter);
        return made;
    }
    QRadioButton* radio(const char* text, int x, int y, int cx, int cy) {
        return place(new QRadioButton(QString::fromLatin1(text), &dialog), x, y, cx, cy);
    }
    QLineEdit* field(int x, int y, int cx, int cy) {
        return place(new QLineEdit(&dialog), x, y, cx, cy);
    }
    FaceButton* button(int id, int x, int y, int cx, int cy) {
        auto* made = place(new FaceButton(id, &dialog), x, y, cx, cy);
        // Accepts the focus from both Tab and a click, which the focused face depends on.
        made->setFocusPolicy(Qt::StrongFocus);
        return made;
    }

    // The font comes first, then the bases measured from it, then the widgets, because place()
    // uses all three. The signals are connected last.
    void build() {
        font = QFont(QStringLiteral("Arial"));
        font.setPixelSize(11);
        const QFontMetrics metrics(font);
        // The average letter width, rounded: the 52 letters' width is divided by 26 and then by 2
        // with one added between. A width of 318 gives 12, then 13, then 6.
        baseX = (metrics.horizontalAdvance(
                     QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                     26 +
                 1) /
                2;
        baseY = metrics.height();
        dialog.setWindowTitle(QStringLiteral(WENDLE_CAPTION));
        // With bases 6 and 13 this is 485 by 252 pixels.
        dialog.setFixedSize((323 * baseX + 2) / 4, (155 * baseY + 4) / 8);

        // Each box is made before the controls inside it. They are siblings, and later siblings
        // lie on top, so a box made afterwards would cover its contents and take their clicks.
        box("Settings", 3, 2, 157, 124);
        box("Service", 6, 13, 150, 33);
        // All six radio buttons have the dialog as parent, which is what makes them exclude one
        // another.
        tovo = radio("Tovo", 8, 24, 42, 10);
        dayTime = radio("DayTime", 64, 24, 40, 10);
        time = radio("Time", 116, 24, 32, 10);
        quote = radio("Quote", 8, 34, 32, 10);
        finger = radio("Finger", 64, 34, 41, 10);
        users = radio("Users", 116, 34, 32, 10);
        // Out of the user's reach, but quote can still be checked from code, as TwinDialog::select
        // does.
        for (QRadioButton* unused : {quote, finger, users}) {
            unused->hide();
            unused->setEnabled(false);
        }
        label("Host Address or Name", 9, 48, 81, 8);
        host = field(9, 58, 145, 12);
        interval = field(9, 82, 36, 12);
        interval->setAlignment(Qt::AlignRight);
        zone = field(57, 82, 38, 12);
        label("Interval (Sec.)", 9, 72, 44, 8);
        userLabel = label("User to Finger", 105, 72, 48, 8);
        user = field(105, 82, 51, 12);
        zoneLabel = label("Time Zone", 59, 72, 40, 8);
        QLabel* minimizeLabel = label("Minimize at", 10, 101, 39, 8);
        QLabel* alarmHits = label("hits", 67, 114, 14, 8);
        QLabel* alarmLabel = label("Alarm at", 16, 114, 32, 8);
        QLabel* rateLabel = label("Hourly rate", 89, 114, 38, 8);
        minimize = field(52, 100, 11, 10);
        alarm = field(52, 112, 11, 10);
        autoStart = place(new QCheckBox(QStringLiteral("Auto start "), &dialog), 88, 100, 54, 10);
        rate = field(129, 113, 25, 10);
        QLabel* minimizeHits = label("hits", 67, 101, 13, 8);
        box("Results", 163, 2, 157, 124);
        result = label("", 166, 72, 152, 51);
        result->setWordWrap(true);
        box("Winsock version", 167, 12, 150, 26);
        winsock = label("", 169, 23, 145, 14);
        box("Statistics", 167, 40, 150, 29);
        label("Sent", 205, 51, 24, 8);
        label("Received", 205, 59, 34, 8);
        sent = label("0", 179, 51, 22, 8, Qt::AlignRight);
        receivedLabel = label("0", 177, 59, 24, 8, Qt::AlignRight);
        label("Time on Line", 240, 51, 42, 8);
        timeOnLine = label("0", 285, 51, 28, 8);
        QLabel* chargeLabel = label("Online Charge", 240, 59, 46, 8);
        charge = label("", 288, 59, 27, 8);
        go = button(201, 83, 130, 38, 19);
        stop = button(202, 123, 130, 38, 19);
        exit = button(203, 163, 130, 38, 19);
        help = button(200, 203, 130, 38, 19);
        // Hidden, not left out: load() still fills the fields among them, and goPressed() reads
        // and saves several.
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 rate, rateLabel, charge, chargeLabel, alarm, alarmLabel, alarmHits, minimize,
                 minimizeLabel, minimizeHits, autoStart})
            widget->hide();
        winsock->setText(QStringLiteral("Qt %1 network").arg(QString::fromLatin1(qVersion())));

        QObject::connect(go, &QPushButton::clicked, [this] { goPressed(); });
        QObject::connect(stop, &QPushButton::clicked, [this] { stopPressed(); });
        QObject::connect(exit, &QPushButton::clicked, [this] { exitPressed(); });
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { replied(); });
        // Qt also reports the server closing the connection as an error, so the normal end of a
        // reply can arrive here; failed() sorts that out.
        QObject::connect(&socket, &QAbstractSocket::errorOccurred,
                         [this](QAbstractSocket::SocketError error) { failed(error); });
        // clicked, unlike toggled, is not emitted by setChecked, so code that checks a button must
        // call showServiceFields() itself, as load() and TwinDialog::start do.
        for (QRadioButton* button : {tovo, dayTime, time, quote, finger, users})
            QObject::connect(button, &QRadioButton::clicked, [this] { showServiceFields(); });
    }

    // Each missing key falls back to the default given beside it, so an absent file still fills
    // the dialog. The host is cut to 39 characters.
    void load() {
        settings.beginGroup(QStringLiteral("Default"));
        host->setText(settings.value(QStringLiteral("Host"), QStringLiteral("time.nist.gov"))
                          .toString()
                          .left(39));
        interval->setText(
            settings.value(QStringLiteral("Interval"), QStringLiteral("60")).toString());
        user->setText(settings.value(QStringLiteral("User"), QStringLiteral(" ")).toString());
        zone->setText(settings.value(QStringLiteral("TZ"), QStringLiteral("PST8PST")).toString());
        alarm->setText(settings.value(QStringLiteral("Alarm"), QStringLiteral("60")).toString());
        minimize->setText(settings.value(QStringLiteral("GoMin"), QStringLiteral("2")).toString());
        rate->setText(
            settings.value(QStringLiteral("Hourly Rate"), QStringLiteral("0")).toString());
        charge->setText(QStringLiteral("$0.00"));
        autoStart->setChecked(settings.value(QStringLiteral("AutoStart"), 0).toInt() != 0);
        // Compared without regard to case; an absent or unknown service selects tovo.
        const QString service = settings.value(QStringLiteral("Service")).toString();
        settings.endGroup();
        (service.compare(QStringLiteral("DayTime"), Qt::CaseInsensitive) == 0 ? dayTime
         : service.compare(QStringLiteral("Time"), Qt::CaseInsensitive) == 0  ? time
                                                                              : tovo)
            ->setChecked(true);
        showServiceFields();
    }

    void showServiceFields() {
        zone->setVisible(time->isChecked());
        zoneLabel->setVisible(time->isChecked());
        user->setVisible(finger->isChecked());
        userLabel->setVisible(finger->isChecked());
    }

    // Stop and Exit are left out, so that a run can be ended. Locking the services matters because
    // replied() reads the radio button again to decide how to take the bytes.
    void enableCycle(bool enable) {
        for (QWidget* widget :
             std::initializer_list<QWidget*>{go, tovo, finger, time, quote, dayTime, users})
            widget->setEnabled(enable);
    }

    void goPressed() {
        enableCycle(false);
        sentCount = 0;
        receivedCount = 0;
        seconds = 0;
        // Text that is not a number becomes 0, which tick() takes as a probe every second.
        interval_ = interval->text().trimmed().toInt();
        timer.start(1000);
        // The first tick would otherwise come a whole second later. It is queued, so it runs after
        // this method has finished, and makes seconds 1, for which tick() probes whatever the
        // interval.
        QTimer::singleShot(0, &dialog, [this] { tick(); });
        // Zero, a negative number or text that is no number minimizes at once; TwinDialog::start
        // enters 9999 to prevent that.
        if (minimize->text().trimmed().toInt() <= 0) dialog.showMinimized();
        settings.beginGroup(QStringLiteral("Default"));
        settings.setValue(QStringLiteral("Host"), host->text());
        settings.setValue(QStringLiteral("Interval"), interval->text());
        settings.setValue(QStringLiteral("User"), user->text());
        settings.setValue(QStringLiteral("TZ"), zone->text());
        settings.setValue(QStringLiteral("Alarm"), alarm->text());
        settings.setValue(QStringLiteral("GoMin"), minimize->text());
        settings.setValue(QStringLiteral("Autostart"), autoStart->isChecked() ? 1 : 0);
        settings.endGroup();
        // Writes the file now, inside the press of Go, rather than at some later turn of the event
        // loop.
        settings.sync();
    }

    void stopPressed() {
        timer.stop();
        QApplication::beep();
        // The probe is dropped before the services are enabled again, so that no late reply is
        // read as that of another service.
        closeProbe();
        enableCycle(true);
        dialog.showNormal();
    }

    void exitPressed() {
        timer.stop();
        closeProbe();
        dialog.accept();
    }

    // One second of a run, whether it comes from the timer, from the queued call in goPressed() or
    // from TwinDialog::tick. 3725 seconds show as 01:02:05.
    void tick() {
        ++seconds;
        timeOnLine->setText(
            QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60));
        charge->setText(QStringLiteral("$0.00"));
        // An interval of 60 probes at seconds 1, 60, 120 and so on. The test for a positive
        // interval comes first and also keeps the remainder from dividing by zero.
        if (interval_ > 0 && seconds % interval_ != 0 && seconds != 1) return;
        const int port = time->isChecked() ? TIME_PORT : quote->isChecked() ? QUOTE_PORT : 0;
        // tovo and dayTime have port 0: the time goes on counting but nothing connects. While a
        // probe is still out, the new one is skipped, not queued.
        if (port == 0 || pending) return;
        probeHost = host->text();
        QHostAddress address;
        // Neither branch waits: the socket looks up a name and connects in the background, and the
        // outcome arrives in replied() or failed().
        if (address.setAddress(probeHost)) {
            socket.connectToHost(address, static_cast<quint16>(port));
        } else {
            socket.connectToHost(probeHost, static_cast<quint16>(port));
        }
        // Counts connects begun, so it includes those that fail later.
        sent->setText(QString::number(++sentCount));
        pending = true;
    }

    void show(const ReplyText& reply) {
        if (reply.isError != resultIsError) {
            QPalette palette = result->palette();
            palette.setColor(QPalette::WindowText, reply.isError ? Qt::red : Qt::blue);
            result->setPalette(palette);
            resultIsError = reply.isError;
        }
        result->setText(reply.text);
    }

    // Runs on the first bytes to arrive and reads only once, so a reply split over several
    // arrivals is judged by its first part. Closing the probe at the end lets the next tick
    // connect again.
    void replied() {
        if (!pending) return;
        result->setText(QStringLiteral("Reading"));
        if (time->isChecked()) {
            const ReplyText reply = TimeReplyText(socket.read(4), probeHost, zone->text());
            show(reply);
            // A Time reply that ends in an error is shown but not counted, while every quote read
            // is.
            if (!reply.isError) receivedLabel->setText(QString::number(++receivedCount));
        } else {
            show(QuoteReplyText(socket.read(REPLY_BYTES), probeHost));
            receivedLabel->setText(QString::number(++receivedCount));
        }
        closeProbe();
    }

    void failed(QAbstractSocket::SocketError error) {
        if (!pending) return;
        // The end of a reply whose bytes are still to be read is no failure.
        if (error == QAbstractSocket::RemoteHostClosedError && socket.bytesAvailable() > 0) {
            replied();
            return;
        }
        // Reached also when the server closes without sending a byte.
        show({QStringLiteral("Had to Stop - %1:\nCouldn't connect socket\nPlease connect first")
                  .arg(socket.errorString()),
              true});
        closeProbe();
        // One failure ends the whole run. The stop is queued so that it runs after the socket's
        // signal handler has returned; its own closeProbe() then finds nothing pending.
        QTimer::singleShot(0, &dialog, [this] { stopPressed(); });
    }

    void closeProbe() {
        if (!pending) return;
        // Cleared before the close, so that a signal the socket emits while closing is ignored by
        // the slots.
        pending = false;
        socket.close();
    }
};

// Needs a running QApplication for the widgets and the screen. build() comes before load(), which
// fills its widgets, and before the centring, which uses the size it fixes.
TwinDialog::TwinDialog() : state_(std::make_unique<State>()) {
    state_->build();
    state_->load();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    state_->dialog.move((screen.width() - state_->dialog.width()) / 2,
                        (screen.height() - state_->dialog.height()) / 2);
    state_->dialog.show();
}

TwinDialog::~TwinDialog() = default;

// Starts a run through the Go button, as a user would, against the loopback address. The settings
// loaded before are overridden in the fields first, because goPressed() reads them there.
void TwinDialog::start(Service service, bool driven, int interval) {
    state_->host->setText(QStringLiteral("127.0.0.1"));
    state_->interval->setText(QString::number(interval));
    state_->minimize->setText(QStringLiteral("9999"));
    select(service);
    state_->showServiceFields();
    Click(state_->go);
    // Only possible after the click, since goPressed() starts the timer. A driven run then
    // advances by tick(); the first tick queued by goPressed() is separate and is not cancelled
    // here.
    if (driven) state_->timer.stop();
}

void TwinDialog::stop() {
    Click(state_->stop);
}

// Takes effect at the next tick that connects; a probe already out keeps its own host.
void TwinDialog::setHost(const std::string& host) {
    state_->host->setText(QString::fromStdString(host));
}

// Checks the button without the clicked signal, so the zone field's visibility does not follow
// until showServiceFields() is called.
void TwinDialog::select(Service service) {
    (service == Service::Time ? state_->time : state_->quote)->setChecked(true);
}

void TwinDialog::show(bool shown) {
    state_->dialog.setVisible(shown);
}

void TwinDialog::tick() {
    state_->tick();
}

// Counts since the last Go, which sets it back to zero.
int TwinDialog::received() const {
    return state_->receivedCount;
}

}  // namespace bench
