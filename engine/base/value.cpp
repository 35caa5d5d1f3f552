// Value: storage, copying and the documented conversions between types.
#include "engine/base/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace eng {

const Value Value::Null;

namespace {

const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

// Spelled out instead of using isspace, so the result does not depend on the locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

const char* skipBlanks(const char* p, const char* end) {
    while (p < end && isBlank(*p)) ++p;
    return p;
}

// Longest leading integer (sign and digits), clamped to 64 bits.
int64_t leadingInteger(const std::string& s) {
    const char* p = skipBlanks(s.data(), s.data() + s.size());
    const char* end = s.data() + s.size();
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) neg = (*p++ == '-');
    int64_t v = 0;
    bool overflow = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        int digit = *p - '0';
        // Tests before multiplying, since signed overflow is undefined. After 922337203685477580 a
        // digit 7 still fits and gives the 64-bit maximum, while a digit 8 lowers the limit to
        // 922337203685477579 and stops the loop.
        if (v > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            overflow = true;
            break;
        }
        v = v * 10 + digit;
    }
    // Digits are gathered as a positive number, so the 64-bit minimum, whose magnitude is one too
    // large, also arrives here and still comes out exact.
    if (overflow) return neg ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return neg ? -v : v;
}

// Longest leading decimal floating-point number; 0 when there is none.
double leadingDouble(const std::string& s) {
    const char* end = s.data() + s.size();
    const char* p = skipBlanks(s.data(), end);
    bool neg = false;
    // The sign is taken off by hand because from_chars does not accept a leading plus.
    if (p < end && (*p == '+' || *p == '-')) neg = (*p++ == '-');
    // from_chars does accept a minus, so without this test "+-1" would read as -1.
    if (p < end && (*p == '+' || *p == '-')) return 0;  // "--1" is not a number
    double v = 0;
    // from_chars ignores the locale: the decimal separator is a point everywhere.
    auto r = std::from_chars(p, end, v, std::chars_format::general);
    // from_chars leaves v untouched when the number is out of range, so the exponent's sign
    // decides the result: "1e999" gives infinity and "1e-999" gives zero.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small: infinity or zero with the sign.
        bool big = false;
        for (const char* q = p; q < r.ptr; ++q) {
            if (*q == 'e' || *q == 'E') {
                big = q + 1 < r.ptr && q[1] != '-';
                break;
            }
        }
        if (r.ptr == p) big = true;
        v = big ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        return 0;
    }
    return neg ? -v : v;
}

// Limits are tested before the cast because converting an out-of-range double is undefined. For
// int, 3e9 gives 2147483647 and -3.9 is cut to -3. lowest() is used because min() of a float type
// is its smallest positive normal value.
template <typename T>
T clampDouble(double d) {
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
    if (d >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(d);
}

// T's whole range must fit in int64_t for the limits to compare correctly. For unsigned char, 300
// gives 255 and -5 gives 0.
template <typename T>
T clampInt(int64_t v) {
    if (v < static_cast<int64_t>(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
    if (v > static_cast<int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Works in the value's own type: 0.1f prints as "0.1", whereas widening it to double first would
// print the digits of its rounding error. to_chars writes no terminator, hence the string is built
// from the end pointer.
template <typename T>
std::string shortest(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

Value::Value() = default;
Value::Value(unsigned char v) : type_(Type::BYTE) { num_.byte = v; }
Value::Value(int v) : type_(Type::INTEGER) { num_.i = v; }
Value::Value(unsigned v) : type_(Type::UNSIGNED) { num_.u = v; }
Value::Value(float v) : type_(Type::FLOAT) { num_.f = v; }
Value::Value(double v) : type_(Type::DOUBLE) { num_.d = v; }
Value::Value(bool v) : type_(Type::BOOLEAN) { num_.b = v; }
Value::Value(const char* v) : type_(Type::STRING), str_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::STRING), str_(std::move(v)) {}
// vec_ is set exactly while the type is VECTOR, and map_ exactly while it is MAP. The accessors
// and comparisons dereference them on the strength of the type alone, so every change of type must
// keep this.
Value::Value(ValueVector v) : type_(Type::VECTOR), vec_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& other) { copyFrom(other); }

// Being noexcept lets a ValueVector move its elements, instead of deep-copying them, when it
// reallocates.
Value::Value(Value&& other) noexcept
    : type_(other.type_), num_(other.num_), str_(std::move(other.str_)), vec_(std::move(other.vec_)),
      map_(std::move(other.map_)) {
    // The containers have moved away, so a source still typed VECTOR or MAP would lead its
    // accessors to a null pointer.
    other.type_ = Type::NONE;
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);  // other may live inside this value's container
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Take other's parts before releasing ours: other may be our child.
        Type t = other.type_;
        auto n = other.num_;
        std::string s = std::move(other.str_);
        auto v = std::move(other.vec_);
        auto m = std::move(other.map_);
        other.type_ = Type::NONE;
        type_ = t;
        num_ = n;
        str_ = std::move(s);
        // Dropping the old container here or on the next line may destroy other itself, so other
        // must not be touched from this point on.
        vec_ = std::move(v);
        map_ = std::move(m);
    }
    return *this;
}

Value::~Value() = default;

// A deep copy: copying the container copies its elements through the copy constructor, which
// returns here for each level of nesting.
void Value::copyFrom(const Value& other) {
    type_ = other.type_;
    num_ = other.num_;
    str_ = other.str_;
    vec_ = other.vec_ ? std::make_unique<ValueVector>(*other.vec_) : nullptr;
    map_ = other.map_ ? std::make_unique<ValueMap>(*other.map_) : nullptr;
}

// Destroys the contained elements, so references obtained earlier from asValueVector() or
// asValueMap() are dead afterwards.
void Value::clear() {
    type_ = Type::NONE;
    num_ = {};
    str_.clear();
    vec_.reset();
    map_.reset();
}

// Types other than BYTE and UNSIGNED go through asInt() and are then limited to 0..255, so the
// text "300" gives 255 and -5 gives 0.
unsigned char Value::asByte() const {
    if (type_ == Type::BYTE) return num_.byte;
    if (type_ == Type::UNSIGNED) return clampInt<unsigned char>(static_cast<int64_t>(num_.u));
    return clampInt<unsigned char>(static_cast<int64_t>(asInt()));
}

int Value::asInt() const {
    switch (type_) {
        case Type::BYTE: return num_.byte;
        case Type::INTEGER: return num_.i;
        case Type::UNSIGNED: return clampInt<int>(num_.u);
        case Type::FLOAT: return clampDouble<int>(num_.f);
        case Type::DOUBLE: return clampDouble<int>(num_.d);
        case Type::BOOLEAN: return num_.b ? 1 : 0;
        // Only sign and digits are read here, so the text "1e3" gives 1, while asDouble() gives
        // 1000 for it.
        case Type::STRING: return clampInt<int>(leadingInteger(str_));
        default: return 0;
    }
}

// Has its own switch instead of using asInt(), which would cap values above 2147483647. Negative
// numbers become 0 and do not wrap around.
unsigned Value::asUnsignedInt() const {
    switch (type_) {
        case Type::BYTE: return num_.byte;
        case Type::INTEGER: return clampInt<unsigned>(num_.i);
        case Type::UNSIGNED: return num_.u;
        case Type::FLOAT: return clampDouble<unsigned>(num_.f);
        case Type::DOUBLE: return clampDouble<unsigned>(num_.d);
        case Type::BOOLEAN: return num_.b ? 1u : 0u;
        case Type::STRING: return clampInt<unsigned>(leadingInteger(str_));
        default: return 0;
    }
}

float Value::asFloat() const {
    if (type_ == Type::FLOAT) return num_.f;
    double d = asDouble();
    // Infinity and NaN pass through as they are; clampDouble would turn them into the largest
    // finite float and 0. A finite 1e300 does get clamped to that largest float.
    if (std::isnan(d) || std::isinf(d)) return static_cast<float>(d);
    return clampDouble<float>(d);
}

double Value::asDouble() const {
    switch (type_) {
        case Type::BYTE: return num_.byte;
        case Type::INTEGER: return num_.i;
        case Type::UNSIGNED: return num_.u;
        case Type::FLOAT: return num_.f;
        case Type::DOUBLE: return num_.d;
        case Type::BOOLEAN: return num_.b ? 1.0 : 0.0;
        case Type::STRING: return leadingDouble(str_);
        default: return 0.0;
    }
}

// Text is compared literally, not parsed: "0.0" and "FALSE" are true, although asInt() gives 0 for
// both. A NaN is true as well, since it differs from zero.
bool Value::asBool() const {
    switch (type_) {
        case Type::BYTE: return num_.byte != 0;
        case Type::INTEGER: return num_.i != 0;
        case Type::UNSIGNED: return num_.u != 0;
        case Type::FLOAT: return num_.f != 0.0f;
        case Type::DOUBLE: return num_.d != 0.0;
        case Type::BOOLEAN: return num_.b;
        case Type::STRING: return !(str_.empty() || str_ == "0" || str_ == "false");
        default: return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::BYTE: return std::to_string(num_.byte);
        case Type::INTEGER: return std::to_string(num_.i);
        case Type::UNSIGNED: return std::to_string(num_.u);
        case Type::FLOAT: return shortest(num_.f);
        case Type::DOUBLE: return shortest(num_.d);
        case Type::BOOLEAN: return num_.b ? "true" : "false";
        case Type::STRING: return str_;
        default: return std::string();
    }
}

// On a value of another type this discards the content, even if the caller only meant to read;
// reading without that effect needs a const Value.
ValueVector& Value::asValueVector() {
    if (type_ != Type::VECTOR) {
        clear();
        type_ = Type::VECTOR;
        vec_ = std::make_unique<ValueVector>();
    }
    return *vec_;
}

const ValueVector& Value::asValueVector() const { return type_ == Type::VECTOR ? *vec_ : kEmptyVector; }

ValueMap& Value::asValueMap() {
    if (type_ != Type::MAP) {
        clear();
        type_ = Type::MAP;
        map_ = std::make_unique<ValueMap>();
    }
    return *map_;
}

const ValueMap& Value::asValueMap() const { return type_ == Type::MAP ? *map_ : kEmptyMap; }

bool Value::operator==(const Value& other) const {
    // No conversion takes place: the integer 1 and the double 1.0 are unequal. Past this test both
    // sides have the same type, so both container pointers below are set.
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::NONE: return true;
        case Type::BYTE: return num_.byte == other.num_.byte;
        case Type::INTEGER: return num_.i == other.num_.i;
        case Type::UNSIGNED: return num_.u == other.num_.u;
        // Floating-point rules apply, so a value holding NaN is not equal even to its own copy.
        case Type::FLOAT: return num_.f == other.num_.f;
        case Type::DOUBLE: return num_.d == other.num_.d;
        case Type::BOOLEAN: return num_.b == other.num_.b;
        case Type::STRING: return str_ == other.str_;
        case Type::VECTOR: return *vec_ == *other.vec_;
        case Type::MAP: return *map_ == *other.map_;
    }
    return false;
}

// Strings are quoted but not escaped, and map keys are written bare, so the text is for reading
// and cannot be parsed back reliably. Containers recurse into their elements.
std::string Value::getDescription() const {
    switch (type_) {
        case Type::NONE: return "null";
        case Type::STRING: return "\"" + str_ + "\"";
        case Type::VECTOR: {
            std::string s = "[";
            for (size_t k = 0; k < vec_->size(); ++k) s += (k ? ", " : "") + (*vec_)[k].getDescription();
            return s + "]";
        }
        case Type::MAP: {
            std::vector<const ValueMap::value_type*> entries;
            for (const auto& e : *map_) entries.push_back(&e);
            // An unordered_map has no defined iteration order; sorting by key gives equal maps the
            // same text. Pointers are sorted so that no entry is copied. A map of b to 1 and a to
            // "x" prints as {a: "x", b: 1}.
            std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
            std::string s = "{";
            for (size_t k = 0; k < entries.size(); ++k)
                s += (k ? ", " : "") + entries[k]->first + ": " + entries[k]->second.getDescription();
            return s + "}";
        }
        default: return asString();
    }
}

}  // namespace eng
