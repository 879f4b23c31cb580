/*
 * Creates the three object kinds through one template. It first takes any planned failure, then
 * readies GMime and libcurl, and returns null on a planned failure, a libcurl set-up failure or
 * running out of memory.
 */
#include "messaging/objects.h"

#include <atomic>
#include <new>

#include "messaging/curl_support.h"
#include "messaging/gmime_support.h"

namespace messaging {
namespace {

std::atomic<int> failures_to_come[3];

// Takes one planned failure for the kind, if any is left.
bool PlannedFailure(ObjectKind kind) {
    std::atomic<int>& left = PlannedCreationFailures(kind);
    int count = left.load();
    // On a failed exchange, whether from another thread's change or a spurious failure,
    // compare_exchange_weak reloads count. The loop retries until it takes one failure or sees
    // zero.
    while (count > 0) {
        if (left.compare_exchange_weak(count, count - 1)) return true;
    }
    return false;
}

template <class T>
std::shared_ptr<T> Create(ObjectKind kind) {
    if (PlannedFailure(kind)) return nullptr;
    EnsureGMimeReady();
    if (!EnsureCurlReady()) return nullptr;
    try {
        return std::make_shared<T>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

std::atomic<int>& PlannedCreationFailures(ObjectKind kind) {
    return failures_to_come[static_cast<int>(kind)];
}

std::shared_ptr<Message> CreateMessage() {
    return Create<Message>(ObjectKind::Message);
}

std::shared_ptr<Configuration> CreateConfiguration() {
    return Create<Configuration>(ObjectKind::Configuration);
}

std::shared_ptr<Stream> CreateStream() {
    return Create<Stream>(ObjectKind::Stream);
}

}  // namespace messaging
