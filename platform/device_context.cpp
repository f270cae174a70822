// The table of open device contexts and the calls that set their state.
#include "platform/device_context.h"

#include <unordered_map>

#include "platform/window_system.h"

namespace platform {
namespace {

// Maps numeric handles to the painter, area and drawing state of each open context. Opening stores
// an entry, the setters look it up and change it in place, and closing drops it, so that later
// lookups of the handle give null.
struct DeviceContextTable {
    std::unordered_map<HDC, DeviceContext> contexts;
    HDC next = 1;
};

DeviceContextTable& table() {
    static DeviceContextTable instance;
    return instance;
}

}  // namespace

HDC OpenDeviceContext(QPainter* painter, const QRect& area) {
    // Once the counter wraps round, the loop passes over 0 and handles still open, so no two open
    // contexts share one.
    auto& contexts = table();
    while (contexts.next == 0 || contexts.contexts.count(contexts.next) != 0) ++contexts.next;
    const HDC dc = contexts.next++;
    DeviceContext context;
    context.painter = painter;
    context.area = area;
    contexts.contexts.emplace(dc, context);
    return dc;
}

void CloseDeviceContext(HDC dc) {
    table().contexts.erase(dc);
}

DeviceContext* FindDeviceContext(HDC dc) {
    auto& contexts = table().contexts;
    const auto found = contexts.find(dc);
    // The pointer stays good while other contexts open, since the map does not move its entries,
    // but ends with its own.
    return found == contexts.end() ? nullptr : &found->second;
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
    if (context == nullptr) return 0;
    const COLORREF old = context->textColour;
    context->textColour = colour;
    return old;
}
