// The table of window handles.
#include "platform/windows/window_registry.h"

#include "platform/windows/handle_table.h"

namespace platform {
namespace {

HandleTable<WindowObject*>& windows() {
    static HandleTable<WindowObject*> table;
    return table;
}

}  // namespace

WindowObject::WindowObject() : handle_(windows().add(this)) {}

WindowObject::~WindowObject() {
    windows().remove(handle_);
}

WindowObject* FindWindowObject(HWND window) {
    WindowObject** found = windows().find(window);
    return found == nullptr ? nullptr : *found;
}

}  // namespace platform
