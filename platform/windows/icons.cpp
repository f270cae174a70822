// Icons come from the program's resources by name; the program icon is also the icon of every
// window the program shows.
#include "platform/windows/icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include "platform/windows/handle_table.h"
#include "platform/windows/strings.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

HandleTable<QPixmap>& icons() {
    static HandleTable<QPixmap> table;
    return table;
}

struct IconResources {
    const ImageResource* icons = nullptr;
    std::size_t count = 0;
};

IconResources& iconResources() {
    static IconResources resources;
    return resources;
}

// The table is searched in order, so of two names that differ only in case the first wins.
const char* FindIconPath(const char* name) {
    const IconResources& resources = iconResources();
    for (std::size_t i = 0; i < resources.count; ++i) {
        if (lstrcmpi(resources.icons[i].name, name) == 0) return resources.icons[i].path;
    }
    return nullptr;
}

}  // namespace

// Only the pointer is kept, so the array must outlive every later LoadIcon.
void UseIconResources(const ImageResource* icons, std::size_t count) {
    iconResources() = {icons, count};
}

// The pointer leads into the table and holds until DestroyIcon removes that handle; adding other
// icons does not move it.
const QPixmap* FindIconImage(HICON icon) {
    return icons().find(icon);
}

// A failed read gives a null pixmap, which LoadIcon checks for.
QPixmap ReadResourceImage(const char* path) {
    const QString name = QString::fromUtf8(path);
    QImageReader reader(name, QFileInfo(name).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

}  // namespace platform

// Each successful call adds an entry, so loading one name twice gives two handles, each to be
// destroyed by itself.
HICON LoadIcon(HINSTANCE, const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    const char* path = platform::FindIconPath(name);
    if (path == nullptr) return 0;
    QPixmap image = platform::ReadResourceImage(path);
    if (image.isNull()) return 0;
    // Set before the image is moved into the table. The QIcon holds its own reference, so
    // DestroyIcon leaves the window icon in place.
    QApplication::setWindowIcon(QIcon(image));
    return platform::icons().add(std::move(image));
}

BOOL DestroyIcon(HICON icon) {
    return platform::icons().remove(icon) ? TRUE : FALSE;
}
