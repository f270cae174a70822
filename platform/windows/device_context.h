// Device contexts: a small handle over the painter of the window being painted, with the text
// colour and mapping mode the program sets on it.
#pragma once

#include <QRect>

#include "platform/windows/win_types.h"

class QPainter;

namespace platform {

struct DeviceContext {
    QPainter* painter = nullptr;  // null when nothing is being painted
    QRect area;
    COLORREF textColour = RGB(0, 0, 0);
    int mapMode = MM_TEXT;
};

// Opens a device context over a painter (which may be null) for the given area; the handle
// is valid until CloseDeviceContext.
HDC OpenDeviceContext(QPainter* painter, const QRect& area);
void CloseDeviceContext(HDC dc);
DeviceContext* FindDeviceContext(HDC dc);

}  // namespace platform
