// The local date and time of day that the sent log and the names of saved copies are made of.
#pragma once

#include <cstdint>

namespace kestrom {

struct LocalDateTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    // Time since local midnight.
    [[nodiscard]] int64_t MillisecondsOfDay() const {
        return ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
    }
};

// Now, in the local time zone, to the millisecond.
[[nodiscard]] LocalDateTime LocalDateTimeNow();

}  // namespace kestrom
