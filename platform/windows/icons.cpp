// Icons are XPM resources named after the icon in lower case; the program icon is also the
// icon of every window the program shows.
#include "platform/windows/icons.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "platform/windows/handle_table.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

HandleTable<QPixmap>& icons() {
    static HandleTable<QPixmap> table;
    return table;
}

}  // namespace

const QPixmap* FindIconImage(HICON icon) {
    return icons().find(icon);
}

}  // namespace platform

HICON LoadIcon(HINSTANCE, const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    const QString path =
        QStringLiteral(":/resources/%1.xpm").arg(QString::fromLatin1(name).toLower());
    QPixmap image(path);
    if (image.isNull()) return 0;
    QApplication::setWindowIcon(QIcon(image));
    return platform::icons().add(std::move(image));
}

BOOL DestroyIcon(HICON icon) {
    return platform::icons().remove(icon) ? TRUE : FALSE;
}
