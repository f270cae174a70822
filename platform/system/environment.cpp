// The program's own environment: the one variable it sets for itself is TZ.
#include "platform/system/environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// Sets, removes and reads environment variables through the C library, turning away null and, when
// setting or removing, an empty name.
int PutEnvironment(const char* entry) {
    if (entry == nullptr) return EINVAL;
    const char* equals = std::strchr(entry, '=');
    if (equals == nullptr || equals == entry) return EINVAL;
    // The first '=' ends the name: "A=B=C" gives A the value "B=C".
    const std::string name(entry, equals);
    return ::setenv(name.c_str(), equals + 1, 1) == 0 ? 0 : errno;
}

void RemoveEnvironment(const char* name) {
    if (name != nullptr && name[0] != '\0' && std::strchr(name, '=') == nullptr) ::unsetenv(name);
}

const char* GetEnvironment(const char* name) {
    return name == nullptr ? nullptr : std::getenv(name);
}
