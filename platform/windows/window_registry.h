// Window handles: every window (a dialog, each of its controls, a bare message window) is an
// object registered under a small handle; messages reach it through that handle.
#pragma once

#include <vector>

#include "platform/windows/win_types.h"

class QRect;
class QWidget;

namespace platform {

class WindowObject {
   public:
    WindowObject();
    virtual ~WindowObject();
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    HWND handle() const { return handle_; }
    // Handles a message sent or posted to this window.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The widget that shows this window, or null for a window that shows nothing.
    virtual QWidget* widget() { return nullptr; }
    // Puts a child window at a rectangle of its parent, in pixels.
    virtual void place(const QRect& rect);
    // Which of the kinds of window a library defines this one is, each kind known by an
    // address of its own: a window found by its handle is then known as its kind without a
    // cast that searches the class tree. Null for a window of no such kind.
    virtual const void* kind() const { return nullptr; }

   private:
    HWND handle_;
};

// The window registered under a handle, or null when there is none (any more).
WindowObject* FindWindowObject(HWND window);
// The same, when it is of the kind given (the address its class answers from kind()).
template <typename Window>
Window* FindWindowOfKind(HWND window, const void* kind) {
    WindowObject* found = FindWindowObject(window);
    return found != nullptr && found->kind() == kind ? static_cast<Window*>(found) : nullptr;
}
// Every window that exists now, in no particular order.
std::vector<WindowObject*> AllWindowObjects();

}  // namespace platform
