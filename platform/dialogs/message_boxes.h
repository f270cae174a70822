// The message boxes the layer shows, as the process's ending sees them.
#pragma once

namespace platform {

// From now on no one answers a box: the program is being ended from outside (a signal, the
// end of the session) and must not wait for a person. The boxes open now close as if OK had
// been pressed; later ones answer OK at once and show nothing.
void AnswerBoxesUnattended();

}  // namespace platform
