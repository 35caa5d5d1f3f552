// Value: the conversions the game relies on when reading property lists.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/value.h"

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

// A null value answers every accessor with a zero, false or empty result, so code reading a list
// can convert an absent entry without checking it first.
TEST(Value, MissingAndNullConvertToZeroFalseAndEmptyText) {
    ValueMap m;
    const Value& missing = m.count("absent") ? m.at("absent") : Value::Null;
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(missing.asInt(), 0);
    EXPECT_EQ(missing.asUnsignedInt(), 0u);
    EXPECT_EQ(missing.asFloat(), 0.0f);
    EXPECT_EQ(missing.asDouble(), 0.0);
    EXPECT_FALSE(missing.asBool());
    EXPECT_EQ(missing.asString(), "");
    EXPECT_TRUE(missing.asValueVector().empty());
    EXPECT_TRUE(missing.asValueMap().empty());
}

TEST(Value, ConvertsBetweenNumbersTextAndBooleansAsDocumented) {
    struct Case {
        Value v;
        int i;
        double d;
        bool b;
        const char* s;
    };
    // Fractions are cut toward zero, so -2.5 gives -2, and numbers too large for an int stop at
    // 2147483647. Text converts by its leading number, so "12abc" gives 12. As a boolean, text is
    // false only when it is empty, "0" or "false", so "abc" is true although its number is 0.
    const Case cases[] = {
        {Value(42), 42, 42.0, true, "42"},
        {Value(-7), -7, -7.0, true, "-7"},
        {Value(3.75), 3, 3.75, true, "3.75"},
        {Value(-2.5f), -2, -2.5, true, "-2.5"},
        {Value(true), 1, 1.0, true, "true"},
        {Value(false), 0, 0.0, false, "false"},
        {Value("12abc"), 12, 12.0, true, "12abc"},
        {Value("  -3.5"), -3, -3.5, true, "  -3.5"},
        {Value("abc"), 0, 0.0, true, "abc"},
        {Value("0"), 0, 0.0, false, "0"},
        {Value("false"), 0, 0.0, false, "false"},
        {Value(""), 0, 0.0, false, ""},
        {Value(7u), 7, 7.0, true, "7"},
        {Value(1e20), 2147483647, 1e20, true, "1e+20"},
        {Value("99999999999"), 2147483647, 99999999999.0, true, "99999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.getDescription());
        EXPECT_EQ(c.v.asInt(), c.i);
        EXPECT_DOUBLE_EQ(c.v.asDouble(), c.d);
        EXPECT_EQ(c.v.asBool(), c.b);
        EXPECT_EQ(c.v.asString(), c.s);
    }
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    // Negative numbers stop at 0 and don't wrap round to a huge unsigned value.
    EXPECT_EQ(Value(-5).asUnsignedInt(), 0u);
}

TEST(Value, CopiesAreDeepAndNestedContainersBuildInPlace) {
    Value root;
    // Asking a null value for its map or vector turns it into one in place, so nested data can be
    // built in a single expression.
    root.asValueMap()["levels"].asValueVector().push_back(Value(ValueMap{{"id", Value(3)}}));
    Value copy = root;
    copy.asValueMap()["levels"].asValueVector()[0].asValueMap()["id"] = Value(4);
    EXPECT_EQ(root.asValueMap().at("levels").asValueVector()[0].asValueMap().at("id").asInt(), 3);
    EXPECT_NE(root, copy);

    // Assigning a child to its parent keeps the child's content.
    Value nested(ValueVector{Value(ValueVector{Value(1), Value(2)})});
    // The right side lives inside the left. An assignment that cleared its target first would
    // destroy the source before copying it.
    nested = nested.asValueVector()[0];
    ASSERT_EQ(nested.getType(), Value::Type::VECTOR);
    EXPECT_EQ(nested.asValueVector().size(), 2u);
}
