// Icons are XPM resources named after the icon in lower case; the program icon is also the
// icon of every window the program shows.
#include "platform/icons.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <map>

#include "platform/window_system.h"

namespace platform {
namespace {

struct IconTable {
    std::map<HICON, QPixmap> icons;
    HICON next = 1;
};

IconTable& iconTable() {
    static IconTable table;
    return table;
}

}  // namespace

const QPixmap* FindIconImage(HICON icon) {
    const auto& icons = iconTable().icons;
    const auto found = icons.find(icon);
    return found == icons.end() ? nullptr : &found->second;
}

}  // namespace platform

HICON LoadIcon(HINSTANCE, const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    const QString path =
        QStringLiteral(":/resources/%1.xpm").arg(QString::fromLatin1(name).toLower());
    QPixmap image(path);
    if (image.isNull()) return 0;
    QApplication::setWindowIcon(QIcon(image));
    auto& table = platform::iconTable();
    while (table.next == 0 || table.icons.count(table.next) != 0) ++table.next;
    const HICON icon = table.next++;
    table.icons.emplace(icon, std::move(image));
    return icon;
}

BOOL DestroyIcon(HICON icon) {
    return platform::iconTable().icons.erase(icon) != 0 ? TRUE : FALSE;
}
