// A collection of named fields, as the messaging objects expose them.
//
// A field set with SetItem is pending until Update commits it; only committed fields take effect.
// Names compare without regard to ASCII letter case. Each owner checks the names and value types
// it understands when an item is set: a refused item is not stored and the call reports why.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "messaging/status.h"

namespace messaging {

class Fields {
public:
    using Check = Status (*)(std::string_view name, const Value& value);
    explicit Fields(Check check) : check_(check) {}

    Status SetItem(std::string_view name, Value value);
    Status Update();

    // The committed value of a field, or null when it was never committed.
    const Value* Item(std::string_view name) const;
    // The committed fields in the order their names were first set.
    const std::vector<std::pair<std::string, Value>>& Items() const { return committed_; }
    // Forgets every field, pending and committed.
    void Clear();

private:
    Check check_;
    std::vector<std::pair<std::string, Value>> committed_;
    std::vector<std::pair<std::string, Value>> pending_;
};

// Convenience readers of a committed field; the fallback when it is missing or of the other type.
std::int32_t NumberItem(const Fields& fields, std::string_view name, std::int32_t fallback);
std::string TextItem(const Fields& fields, std::string_view name, std::string_view fallback = {});

}  // namespace messaging
