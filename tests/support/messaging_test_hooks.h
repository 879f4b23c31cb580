// The test hook of the messaging objects: makes their creation fail, as when the component cannot
// be initialised or memory runs out.
//
// Linked into test programs that use the messaging layer directly, and into the test build of
// the mail library (libkestrom_with_test_hooks.so), which exports it beside the KS functions so
// that a test reaches the counters inside that library. The mail library that ships has no hook.
#pragma once

#include "messaging/objects.h"

namespace messaging::test_hooks {

// The next `count` creations of objects of that kind fail (return null); 0 cancels. Safe to call
// from any thread.
__attribute__((visibility("default"))) void FailNextCreations(ObjectKind kind, int count);

}  // namespace messaging::test_hooks
