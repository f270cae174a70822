// Where this process runs: a test that could reach the machine itself skips instead.
#pragma once

namespace testsupport {

// Whether this process runs in a user namespace of its own (not the machine's full id map).
bool InPrivateUserNamespace();

}  // namespace testsupport
