// Outcome of one call on a messaging object, and the values that fields hold.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace messaging {

// A call either succeeds or fails; a failure may carry the component's description of what went
// wrong (UTF-8; the caller converts it to its own code page). A failure without any description is
// possible in principle, and a caller must be ready to find none.
class [[nodiscard]] Status {
public:
    Status() = default;  // success
    static Status Failure(std::string description) {
        Status status;
        status.failed_ = true;
        status.description_ = std::move(description);
        return status;
    }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& description() const { return description_; }

private:
    bool failed_ = false;
    std::string description_;
};

// A field value: a 32-bit number or a text.
using Value = std::variant<std::int32_t, std::string>;

}  // namespace messaging
