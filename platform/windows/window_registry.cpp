// The table of window handles.
#include "platform/windows/window_registry.h"

#include <QWidget>

#include "platform/windows/handle_table.h"

namespace platform {
namespace {

// Keeps one table from handle to living WindowObject, which construction enters and destruction
// leaves. The table is built on first use, so even a window object constructed during static
// initialisation finds it ready.
HandleTable<WindowObject*>& windows() {
    static HandleTable<WindowObject*> table;
    return table;
}

}  // namespace

WindowObject::WindowObject() : handle_(windows().add(this)) {}

WindowObject::~WindowObject() {
    windows().remove(handle_);
}

void WindowObject::place(const QRect& rect) {
    if (QWidget* shown = widget()) shown->setGeometry(rect);
}

std::vector<WindowObject*> AllWindowObjects() {
    // The list is a snapshot: a window destroyed later leaves a dangling pointer in it.
    std::vector<WindowObject*> all;
    windows().forEach([&all](HWND, WindowObject* object) { all.push_back(object); });
    return all;
}

WindowObject* FindWindowObject(HWND window) {
    WindowObject** found = windows().find(window);
    return found == nullptr ? nullptr : *found;
}

}  // namespace platform
