// Descriptors a test program inherited beyond the standard three (the lock of the tool that runs the
// tests among them) must not reach the programs a test starts: such a program may outlive a test
// that is killed at its time limit, and would then hold the lock for ever. Test thread.
#pragma once

namespace testsupport {

// Marks every descriptor above standard error close-on-exec. Call before making descriptors that a
// started program is meant to inherit.
void CloseInheritedDescriptorsOnExec();

} // namespace testsupport
