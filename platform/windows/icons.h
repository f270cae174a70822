// The program's icons: found by name in the program's resources, then kept by handle.
#pragma once

#include <cstddef>

#include "platform/windows/win_types.h"

class QPixmap;

// A named image of the program's resources, and where its data lives.
struct ImageResource {
    const char* name;
    const char* path;
};

namespace platform {

// The icons LoadIcon finds by name, matched without regard to case.
void UseIconResources(const ImageResource* icons, std::size_t count);

// The image of a loaded icon, or null.
const QPixmap* FindIconImage(HICON icon);

// An image of the program's resources, read by the decoder that its name's suffix names and by
// no other, or null. Left to guess, the toolkit loads each of its image plugins (and the
// libraries they need) to ask whether it reads the file, before the window is first shown.
QPixmap ReadResourceImage(const char* path);

}  // namespace platform
