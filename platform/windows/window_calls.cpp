// Showing, enabling and placing windows, in pixels.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/windows/detail/frame_extents.h"
#include "platform/windows/window_registry.h"
#include "platform/windows/window_system.h"

namespace {

// Null stands both for a handle with no object and for an object with no widget, so callers need
// one test.
QWidget* WidgetOf(HWND window) {
    platform::WindowObject* object = platform::FindWindowObject(window);
    return object != nullptr ? object->widget() : nullptr;
}

// The edges come from the width and height because QRect::right() is left + width - 1: for left 10
// and width 100 it says 109, where RECT needs 110.
RECT ToRect(const QRect& rect) {
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

}  // namespace

// Answers whether the window was visible before the call, not whether the call worked, so the
// state is read before the switch changes it. FALSE also comes back for an unknown window.
BOOL ShowWindow(HWND window, int command) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) return FALSE;
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    switch (command) {
        case SW_HIDE:
            widget->hide();
            break;
        case SW_MINIMIZE:
            widget->showMinimized();
            break;
        case SW_RESTORE:
            widget->showNormal();
            break;
        case SW_SHOWNORMAL:
        case SW_SHOW:
        default:
            widget->show();
            break;
    }
    return wasVisible;
}

// The answer is the earlier state, TRUE if the window was disabled. Qt counts a widget inside a
// disabled parent as disabled, so TRUE can stem from the parent.
BOOL EnableWindow(HWND window, BOOL enable) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) return FALSE;
    const BOOL wasDisabled = widget->isEnabled() ? FALSE : TRUE;
    widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL IsIconic(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->isWindow() && widget->isMinimized() ? TRUE : FALSE;
}

// Qt counts a minimised window as visible; IsIconic tells the two apart.
BOOL IsWindowVisible(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->isVisible() ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->isEnabled() ? TRUE : FALSE;
}

HWND GetActiveWindow() {
    const QWidget* active = QApplication::activeWindow();
    if (active == nullptr) return 0;
    for (platform::WindowObject* object : platform::AllWindowObjects())
        if (object->widget() == active) return object->handle();
    return 0;
}

// Gives screen coordinates, for child windows as well. On FALSE the rectangle is left as it was.
BOOL GetWindowRect(HWND window, RECT* rect) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || rect == nullptr) return FALSE;
    if (widget->isWindow()) {
        // The frame, title bar included, even before the window manager has put it around
        // the window: a dialog centres itself before it is shown.
        *rect = ToRect(widget->geometry().marginsAdded(platform::FrameExtents(*widget)));
    } else {
        *rect = ToRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, widget->width(), widget->height()};
    return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// For a top-level window this is the inverse of GetWindowRect: both use FrameExtents, so a
// rectangle read there and passed back keeps the client in place while the extents stay the same.
// With margins of 4 and a top of 24, a frame of 308 by 228 at (100, 100) gives a client of 300 by
// 200 at (104, 124).
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) return FALSE;
    if (widget->isWindow()) {
        // The rectangle given is the frame's; the dialog keeps a fixed client size inside it.
        const QMargins frame = platform::FrameExtents(*widget);
        const QRect client = QRect(x, y, width, height).marginsRemoved(frame);
        // A rectangle no larger than the frame leaves no valid client; the window then keeps its
        // size and is just moved.
        if (client.size() != widget->size() && client.isValid()) {
            widget->setFixedSize(client.size());
        }
        // The client's place, not the frame's, so that the toolkit never adds the frame twice.
        widget->setGeometry(QRect(client.topLeft(), widget->size()));
    } else {
        // The lookup cannot be null here, as WidgetOf has just found a widget through the same
        // object.
        platform::FindWindowObject(window)->place(QRect(x, y, width, height));
    }
    // Schedules a paint for the event loop rather than painting before the return.
    if (repaint != FALSE) widget->update();
    return TRUE;
}

// Sizes are those of the primary screen; 0 means no screen or an index not handled here, so
// callers should not divide by the answer unchecked.
int GetSystemMetrics(int index) {
    constexpr int iconSide = 32;
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
        case SM_CXSCREEN:
            return screen != nullptr ? screen->geometry().width() : 0;
        case SM_CYSCREEN:
            return screen != nullptr ? screen->geometry().height() : 0;
        case SM_CXICON:
        case SM_CYICON:
            return iconSide;
        default:
            return 0;
    }
}
