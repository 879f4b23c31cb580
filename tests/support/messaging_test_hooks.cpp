/*
 * Arms the per-kind counter of planned creation failures; negative counts become zero.
 */
#include "tests/support/messaging_test_hooks.h"

namespace messaging::test_hooks {

void FailNextCreations(ObjectKind kind, int count) {
    PlannedCreationFailures(kind).store(count > 0 ? count : 0);
}

}  // namespace messaging::test_hooks
