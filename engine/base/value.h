// A dynamically typed value: the element type of property lists and of the
// engine's loosely typed data (ValueMap / ValueVector).
//
// Conversions (asInt, asFloat, asDouble, asBool, asString) never fail:
//  - NONE, VECTOR and MAP convert to 0, 0.0, false and "".
//  - Numbers convert between each other with C++ casts; a float or double
//    that is NaN gives 0 and one outside the target's range is clamped.
//  - BOOLEAN converts to 1 / 0, 1.0 / 0.0 and "true" / "false".
//  - STRING converts to a number by its longest leading decimal number after
//    leading blanks ("12abc" -> 12, " -3.5" -> -3.5 or -3, "abc" -> 0); to
//    bool as false for "", "0" and "false", true otherwise.
//  - Numbers convert to text in the shortest form that reads back exactly
//    ("3", "0.5", "1e+20").
// asValueVector / asValueMap on a value of another type: the const forms
// give a shared empty container; the non-const forms turn the value into an
// empty container of that type first (so `v.asValueMap()["k"] = 1` builds).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
public:
    enum class Type { NONE, BYTE, INTEGER, UNSIGNED, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    static const Value Null;

    Value();
    explicit Value(unsigned char v);
    Value(int v);
    Value(unsigned v);
    Value(float v);
    Value(double v);
    Value(bool v);
    Value(const char* v);  // null gives the empty text
    Value(std::string v);
    Value(ValueVector v);
    Value(ValueMap v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    unsigned char asByte() const;
    int asInt() const;
    unsigned asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;

    // Deep equality: same type and same content (numbers of different types
    // are different values).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // A readable one-line form for logs and test failures.
    std::string getDescription() const;

    void clear();

private:
    void copyFrom(const Value& other);

    Type type_ = Type::NONE;
    union {
        unsigned char byte;
        int i;
        unsigned u;
        float f;
        double d;
        bool b;
    } num_{};
    std::string str_;
    std::unique_ptr<ValueVector> vec_;
    std::unique_ptr<ValueMap> map_;
};

}  // namespace eng
