// The replies as a plain Qt program turns them into text: the same steps the program takes for
// a Time reply (the zone typed, TZ set, the clock set, the date) and for a Quote, written with
// Qt's own types.
#pragma once

#include <QByteArray>
#include <QString>

namespace bench {

struct ReplyText {
    QString text;
    bool isError = false;
};

// The four bytes of a Time reply, read under the zone text typed; sets the clock as a Qt
// program does (directly, else through the desktop's time service) and says whether it could.
ReplyText TimeReplyText(const QByteArray& reply, const QString& host, const QString& zoneText);
// The first receive of a Quote.
ReplyText QuoteReplyText(const QByteArray& reply, const QString& host);

}  // namespace bench
