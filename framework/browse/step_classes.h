// The scroll-step objects and the step locator of a browse's sort order.
//
// A scroll-step object places the list's scroll thumb by key value: the highlighted row's key
// value between the first and the last of the order gives the thumb's place, and a thumb let go
// at a place gives the key value the browse moves to. So the thumb costs two key reads, whatever
// the table's size.
//   STEPLONGCLASS    whole numbers, in proportion
//   STEPREALCLASS    numbers with decimals, in proportion
//   STEPSTRINGCLASS  texts, by their first six characters read as the digits of a fraction;
//                    options STEP_UPPER (letters count as upper case: the order of a key that
//                    compares without case) and STEP_ALPHANUMERIC (only letters and digits count,
//                    every other character as a blank, so the thumb spreads over them alone)
// A step locator moves the browse to the first row whose key is at or after what the user types
// into the list, one keystroke at a time: each character typed is the whole value located.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "framework/window/model/use_binding.h"

namespace framework {

inline constexpr uint8_t STEP_UPPER = 1;
inline constexpr uint8_t STEP_ALPHANUMERIC = 3;

class STEPCLASS {
public:
    virtual ~STEPCLASS() = default;
    // Where `value` lies from `first` (0) to `last` (1) of the order.
    virtual double FRACTION(const window::Value& value, const window::Value& first,
                            const window::Value& last) const = 0;
    // The key value at `fraction` from `first` to `last`.
    virtual window::Value VALUEAT(double fraction, const window::Value& first,
                                  const window::Value& last) const = 0;
};

class STEPLONGCLASS : public STEPCLASS {
public:
    double FRACTION(const window::Value& value, const window::Value& first,
                    const window::Value& last) const override;
    window::Value VALUEAT(double fraction, const window::Value& first,
                          const window::Value& last) const override;
};

class STEPREALCLASS : public STEPCLASS {
public:
    void INIT(uint8_t options) { options_ = options; }
    double FRACTION(const window::Value& value, const window::Value& first,
                    const window::Value& last) const override;
    window::Value VALUEAT(double fraction, const window::Value& first,
                          const window::Value& last) const override;

private:
    uint8_t options_ = 0;
};

class STEPSTRINGCLASS : public STEPCLASS {
public:
    void INIT(std::initializer_list<uint8_t> options);
    double FRACTION(const window::Value& value, const window::Value& first,
                    const window::Value& last) const override;
    window::Value VALUEAT(double fraction, const window::Value& first,
                          const window::Value& last) const override;

private:
    double Number(const std::string& text) const;
    bool upper_ = false;
    bool alphanumeric_ = false;
};

class STEPLOCATORCLASS {
public:
    // The key's field in the record buffer.
    void INIT(window::UseBinding field) { FIELD = std::move(field); }
    // Puts the typed character into the field as the value to locate.
    void SET(char typed) const;

    window::UseBinding FIELD;
};

}  // namespace framework
