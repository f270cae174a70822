// Counting this process's open descriptors.
#include "support/descriptors.h"

#include <filesystem>
#include <iterator>

namespace testsupport {

int OpenDescriptorCount() {
    const std::filesystem::directory_iterator descriptors("/proc/self/fd");
    return static_cast<int>(std::distance(begin(descriptors), end(descriptors)));
}

}  // namespace testsupport
