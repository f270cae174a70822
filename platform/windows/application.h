// The application the platform serves, as the process entry names it: what its messages on
// standard error and its libraries' descriptions are signed with, and how its window system is
// brought up.
#pragma once

#include <string>

namespace platform {

std::string ApplicationName();

// Called before the window system is brought up. On X11 each frame then goes to the server
// through the connection rather than through shared memory: a frame handed over in shared
// memory must be waited for before the next paint, a round trip that wakes the toolkit's event
// thread and then the painting thread once more every tick, which costs more than copying a
// window this small. A QT_XCB_NO_MITSHM the user set is left as it is.
void PrepareWindowSystem();

}  // namespace platform
