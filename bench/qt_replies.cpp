// Time and Quote replies for the Qt contenders.
#include "qt_replies.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/system/clock.h"

namespace bench {
namespace {

constexpr qint64 SECONDS_1900_TO_1970 = 2208988800LL;
constexpr int SECONDS_PER_HOUR = 3600;

struct Zone {
    QString standardName = QStringLiteral("EST");
    QString daylightName = QStringLiteral("EDT");
    int offsetSeconds = 5 * SECONDS_PER_HOUR;  // west of UTC
    bool hasDaylight = true;
};

bool IsLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// "PST8PDT": a standard name, hours west, and an optional daylight name; anything else is
// the eastern zone.
Zone ParseZone(const QString& text) {
    if (text.size() < 4 || !IsLetter(text[0]) || !IsLetter(text[1]) || !IsLetter(text[2]))
        return {};
    const QChar sign = text[3];
    if (!IsDigit(sign) && ((sign != u'+' && sign != u'-') || text.size() < 5 || !IsDigit(text[4])))
        return {};
    Zone zone;
    zone.standardName = text.left(3);
    int at = 3;
    const bool negative = sign == u'-';
    if (!IsDigit(sign)) ++at;
    int hours = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at)
        hours = hours * 10 + (text[at].unicode() - '0');
    zone.offsetSeconds = (negative ? -hours : hours) * SECONDS_PER_HOUR;
    while (at < text.size() && !IsLetter(text[at])) ++at;
    zone.hasDaylight = at + 2 < text.size() && IsLetter(text[at + 1]) && IsLetter(text[at + 2]);
    zone.daylightName = zone.hasDaylight ? text.mid(at, 3) : QString();
    return zone;
}

// The American rule: from the first Sunday of April to the last of October, at 2 o'clock
// local standard time.
bool IsDaylight(const QDateTime& standard) {
    const QDate day = standard.date();
    if (day.month() < 4 || day.month() > 10) return false;
    if (day.month() > 4 && day.month() < 10) return true;
    const int hour = standard.time().hour();
    if (day.month() == 4) {
        const QDate first(day.year(), 4, 1);
        const QDate start = first.addDays((7 - first.dayOfWeek() % 7) % 7);
        return day > start || (day == start && hour >= 2);
    }
    const QDate last(day.year(), 10, 31);
    const QDate end = last.addDays(-(last.dayOfWeek() % 7));
    return day < end || (day == end && hour < 2);
}

// 0, or why the clock was not set: the program's own clock call, so that both sides make the
// same one.
int SetClock(qint64 utcSeconds) {
    return SetComputerClock(utcSeconds, 0, 0);
}

}  // namespace

ReplyText TimeReplyText(const QByteArray& reply, const QString& host, const QString& zoneText) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(reply.constData());
    const quint32 value = reply.size() == 4
                              ? (quint32{bytes[0]} << 24) | (quint32{bytes[1]} << 16) |
                                    (quint32{bytes[2]} << 8) | bytes[3]
                              : 0;
    if (value == 0) return {QStringLiteral("Time from %1 didn't come in..").arg(host), true};
    // TZ as the zone field has it, set only when it differs from what TZ holds: a Qt program
    // that reads its zone once sets it once, and the C library then reads no zone file again.
    const QByteArray zoneValue = zoneText.left(39).toLatin1();
    if (zoneValue != qgetenv("TZ")) {
        if (zoneValue.isEmpty()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", zoneValue);
        }
    }
    const Zone zone = ParseZone(QString::fromLatin1(zoneValue));
    const qint64 t = static_cast<qint32>(value - static_cast<quint32>(SECONDS_1900_TO_1970));
    const int clockError = SetClock(t);
    QDateTime local = QDateTime::fromSecsSinceEpoch(t - zone.offsetSeconds, QTimeZone::utc());
    const bool daylight = zone.hasDaylight && IsDaylight(local);
    if (daylight) local = local.addSecs(SECONDS_PER_HOUR);
    const QString date = local.toString(QStringLiteral("ddd MMM dd HH:mm:ss yyyy ")) +
                         (daylight ? zone.daylightName : zone.standardName);
    QString text = QStringLiteral("Time from %1: %2").arg(host, date);
    if (clockError != 0)
        text += QStringLiteral("\r\nClock not set: ") +
                QString::fromLocal8Bit(std::strerror(clockError));
    return {text, false};
}

ReplyText QuoteReplyText(const QByteArray& reply, const QString& host) {
    // A zero byte ends the text, as it ends the program's.
    const qsizetype end = reply.indexOf('\0');
    return {QStringLiteral("Quote from %1: %2")
                .arg(host, QString::fromLatin1(end < 0 ? reply : reply.left(end))),
            false};
}

}  // namespace bench
