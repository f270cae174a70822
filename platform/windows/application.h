// The application the platform serves, as the process entry names it: what its messages on
// standard error and its libraries' descriptions are signed with.
#pragma once

#include <string>

namespace platform {

std::string ApplicationName();

}  // namespace platform
