// The observer a test installed, for the dialog manager's files to tell.
#pragma once

#include "platform/dialogs/seams.h"

namespace platform {

// The installed observer, or null.
testing::DialogObserver* DialogObserverInUse();

}  // namespace platform
