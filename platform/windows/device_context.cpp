// The table of open device contexts and the calls that set their state.
#include "platform/windows/device_context.h"

#include "platform/windows/handle_table.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

// Keeps each open device context in one table, built on first use, and hands out its handle.
// Opening stores a painter and area under a new handle; the setters look the context up, swap one
// value and return the old one, so a caller can restore it. The painter is only pointed to, never
// owned.
HandleTable<DeviceContext>& contexts() {
    static HandleTable<DeviceContext> table;
    return table;
}

}  // namespace

HDC OpenDeviceContext(QPainter* painter, const QRect& area) {
    DeviceContext context;
    context.painter = painter;
    context.area = area;
    return contexts().add(context);
}

void CloseDeviceContext(HDC dc) {
    contexts().remove(dc);
}

DeviceContext* FindDeviceContext(HDC dc) {
    // The pointer stays good while other contexts open or close, but not once this one is closed.
    return contexts().find(dc);
}

}  // namespace platform

int SetMapMode(HDC dc, int mode) {
    platform::DeviceContext* context = platform::FindDeviceContext(dc);
    if (context == nullptr) return 0;
    const int old = context->mapMode;
    context->mapMode = mode;
    return old;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    platform::DeviceContext* context = platform::FindDeviceContext(dc);
    // An unknown handle answers 0, the same value as black.
    if (context == nullptr) return 0;
    const COLORREF old = context->textColour;
    context->textColour = colour;
    return old;
}
