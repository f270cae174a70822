// Painting the dialog from its procedure: BeginPaint hands out a device context over the
// paint that is under way.
#include <QPainter>
#include <QPixmap>

#include "platform/dialogs/detail/observer.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_window.h"
#include "platform/windows/device_context.h"
#include "platform/windows/icons.h"

// BeginPaint opens a device context that EndPaint closes through the handle kept in the same
// PAINTSTRUCT, and DrawIcon finds the painter by that handle. An unknown window or a null paint
// gives 0 and opens nothing.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    platform::WindowObject* object = platform::FindWindowObject(window);
    if (object == nullptr || paint == nullptr) return 0;
    platform::DialogWindow* dialog = platform::FindDialogWindow(window);
    // Null when the window is not a dialog or no paint is under way; the context is opened all the
    // same.
    QPainter* painter = dialog != nullptr ? dialog->activePainter() : nullptr;
    const QRect area = object->widget() != nullptr ? object->widget()->rect() : QRect();
    paint->hdc = platform::OpenDeviceContext(painter, area);
    paint->fErase = FALSE;
    // RECT ends one past the last pixel, where QRect::right() is the last pixel itself: a width of
    // 200 from 0 gives 200, not 199.
    paint->rcPaint =
        RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint != nullptr) platform::CloseDeviceContext(paint->hdc);
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    platform::DeviceContext* context = platform::FindDeviceContext(dc);
    const QPixmap* image = platform::FindIconImage(icon);
    if (context == nullptr || image == nullptr) return FALSE;
    // Without a painter nothing is drawn, yet the observer is told and the answer is TRUE.
    if (context->painter != nullptr) context->painter->drawPixmap(x, y, *image);
    if (auto* observer = platform::DialogObserverInUse()) observer->IconDrawn(x, y);
    return TRUE;
}
