// The descriptors this process has open: a test counts them before and after to show that
// nothing leaks.
#pragma once

namespace testsupport {

int OpenDescriptorCount();

}  // namespace testsupport
