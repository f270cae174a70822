// Telling a private user namespace from the machine's own by the id map.
#include "support/namespaces.h"

#include <fstream>

namespace testsupport {

bool InPrivateUserNamespace() {
    std::ifstream map("/proc/self/uid_map");
    long inside = -1, outside = -1, count = -1;
    map >> inside >> outside >> count;
    return map && !(inside == 0 && outside == 0 && count == 4294967295L);
}

}  // namespace testsupport
