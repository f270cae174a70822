// The application the platform serves, as the process entry names it: what its messages on
// standard error and its libraries' descriptions are signed with, and how its window system is
// brought up.
#pragma once

#include <string>

namespace platform {

std::string ApplicationName();

// Called before the window system is brought up; a choice the user made in the environment
// is left as it is.
// - The loop is Qt's own rather than GLib's (an empty QT_NO_GLIB asks for GLib's): GLib wakes
//   its loop through a descriptor write and read each time a socket's notifier goes on or off,
//   four system calls a probe, where Qt's own adds the socket to the wait it makes anyway.
// - On X11 each frame goes to the server through the connection rather than through shared
//   memory: a frame handed over in shared memory must be waited for before the next paint, a
//   round trip that wakes the toolkit's event thread and then the painting thread once more
//   every tick, which costs more than copying a window this small (QT_XCB_NO_MITSHM).
void PrepareWindowSystem();

}  // namespace platform
