// Creating the messaging objects.
#pragma once

#include <atomic>
#include <memory>

#include "messaging/configuration.h"
#include "messaging/message.h"
#include "messaging/stream.h"

namespace messaging {

// Each returns a new object, or null when the object cannot be created (the component could not
// be initialised, memory ran out, or a test asked for a failure).
std::shared_ptr<Message> CreateMessage();
std::shared_ptr<Configuration> CreateConfiguration();
std::shared_ptr<Stream> CreateStream();

enum class ObjectKind { Message, Configuration, Stream };

// Creations of each kind still planned to fail, taken one by one by the Create functions. Nothing
// in the library plans any; the tests' hook (tests/support/messaging_test_hooks.h), linked only
// into test programs and a test build of the mail library, does.
std::atomic<int>& PlannedCreationFailures(ObjectKind kind);

}  // namespace messaging
