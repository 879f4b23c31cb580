// The scroll-step objects place the thumb by key value and give the key value of a thumb let go;
// the step locator puts one typed character into the key's field.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/browse/step_classes.h"

namespace {

using framework::STEPLOCATORCLASS;
using framework::STEPLONGCLASS;
using framework::STEPREALCLASS;
using framework::STEPSTRINGCLASS;
using window::Value;

TEST(StepClasses, NumbersArePlacedInProportionAndBack) {
    struct Case {
        double first, last, value, fraction;
    };
    const Case cases[] = {
        {1, 1000001, 1, 0},   {1, 1000001, 1000001, 1}, {1, 1000001, 500001, 0.5},
        {501, 94105, 501, 0}, {10, 20, 5, 0},           {10, 20, 25, 1},
        {7, 7, 7, 0},  // one key value: the thumb stays at the top
    };
    STEPLONGCLASS whole;
    STEPREALCLASS real;
    real.INIT(1);
    for (const Case& c : cases) {
        const Value first = Value::Number(c.first), last = Value::Number(c.last);
        EXPECT_DOUBLE_EQ(whole.FRACTION(Value::Number(c.value), first, last), c.fraction)
            << c.value;
        EXPECT_DOUBLE_EQ(real.FRACTION(Value::Number(c.value), first, last), c.fraction) << c.value;
    }
    EXPECT_EQ(whole.VALUEAT(0.5, Value::Number(1), Value::Number(60)).AsNumber(), 30);
    EXPECT_EQ(whole.VALUEAT(0, Value::Number(1), Value::Number(60)).AsNumber(), 1);
    EXPECT_EQ(whole.VALUEAT(1, Value::Number(1), Value::Number(60)).AsNumber(), 60);
    EXPECT_DOUBLE_EQ(real.VALUEAT(0.25, Value::Number(0), Value::Number(100)).AsNumber(), 25);
}

TEST(StepClasses, TextsAreOrderedWithoutCaseAndByLettersAndDigitsAlone) {
    STEPSTRINGCLASS step;
    step.INIT({framework::STEP_UPPER, framework::STEP_ALPHANUMERIC});
    const Value first = Value::Text("Alpha Co"), last = Value::Text("Zeta Works");
    auto at = [&](const char* text) { return step.FRACTION(Value::Text(text), first, last); };
    EXPECT_DOUBLE_EQ(at("Alpha Co"), 0);
    EXPECT_DOUBLE_EQ(at("Zeta Works"), 1);
    EXPECT_LT(at("Beta"), at("mango"));  // case does not count
    EXPECT_LT(at("mango"), at("Omega"));
    EXPECT_DOUBLE_EQ(at("mango"), at("MANGO"));
    EXPECT_DOUBLE_EQ(at("O'Brien"), at("O Brien"));  // punctuation counts as a blank
    // A thumb let go half-way names a text half-way, which lies where it was let go.
    const Value middle = step.VALUEAT(0.5, first, last);
    EXPECT_NEAR(step.FRACTION(middle, first, last), 0.5, 0.001);
    EXPECT_EQ(step.VALUEAT(0, first, last).AsText(), "ALPHA");
}

TEST(StepClasses, TextsWithoutOptionsGoByTheirCharacterCodes) {
    STEPSTRINGCLASS step;
    const Value first = Value::Text("A"), last = Value::Text("a");
    EXPECT_DOUBLE_EQ(step.FRACTION(Value::Text("A"), first, last), 0);
    EXPECT_DOUBLE_EQ(step.FRACTION(Value::Text("a"), first, last), 1);
    EXPECT_GT(step.FRACTION(Value::Text("Z"), first, last), 0.7);
}

TEST(StepClasses, LocatorPutsTheTypedCharacterIntoTheKeysField) {
    char company[10] = "Somewhere";
    int32_t number = 99;
    STEPLOCATORCLASS text_locator;
    text_locator.INIT(window::UseString(company, sizeof company));
    text_locator.SET('m');
    EXPECT_EQ(std::string(company, sizeof company), std::string("m") + std::string(9, ' '));
    STEPLOCATORCLASS number_locator;
    number_locator.INIT(window::UseLong(number));
    number_locator.SET('4');
    EXPECT_EQ(number, 4);
}

}  // namespace
