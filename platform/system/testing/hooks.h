// What tests hear the machine by: the bells rung. A test-only library; the program links none
// of it.
#pragma once

#include "platform/system/seams.h"

namespace platform::testing {

// How many bells have rung since the program began.
int BeepCount();

}  // namespace platform::testing
