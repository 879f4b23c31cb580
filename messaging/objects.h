// Creating the messaging objects, and the test hook that makes creation fail.
#pragma once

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

namespace test_hooks {
// The next `count` creations of objects of that kind fail (return null); 0 cancels. Safe to call
// from any thread. For tests only; visible outside the mail library so that tests of the library
// can reach the copy inside it.
__attribute__((visibility("default"))) void FailNextCreations(ObjectKind kind, int count);
}  // namespace test_hooks

}  // namespace messaging
