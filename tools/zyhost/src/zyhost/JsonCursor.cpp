/*
 * Wraps a pointer into a Json document together with the JSON pointer of that place. Each Member
 * and Element extends the pointer, so Fail can name the exact value in its SceneError along with
 * the caller's source line. Packed arrays are walked through shapes: a Packed cursor yields Row
 * cursors, and a row or a flat packed array yields Number cursors, which copy their number into
 * number_. Cursors hold a pointer into the document, so the document must outlive them. The typed
 * getters check the value's type and range before converting it.
 */
#include "zyhost/JsonCursor.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "zyhost/JsonPacked.h"

namespace zyhost {


// Each character is escaped on its own, so no ordering issue arises: "a/b~c" becomes "a~1b~0c".
std::string PointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// The default arguments are evaluated at the call site, so the error records the line that called
// Fail.
void JsonCursor::Fail(const std::string& message, const char* file, int line) const {
    throw SceneError(pointer_, message, SourcePlace{file, line});
}

JsonCursor::JsonCursor(const Json& value, std::string pointer)
    : value_(&value), pointer_(std::move(pointer)), shape_(PackedView::Is(value) ? Shape::Packed : Shape::Plain) {}

// A packed block is a JSON object or value of its own type, so it is reported as the array it
// stands for.
std::string JsonCursor::TypeName() const { return IsArray() ? "array" : Value().type_name(); }

// Unlike Member, this returns false for a non-object instead of failing.
bool JsonCursor::Has(std::string_view key) const { return Value().is_object() && Value().contains(key); }

void JsonCursor::ExpectObject() const {
    if (!IsObject()) Fail("expected an object, found " + TypeName());
}

// The default size(-1) accepts any length.
void JsonCursor::ExpectArray(std::size_t size) const {
    if (!IsArray()) Fail("expected an array, found " + TypeName());
    if (size != std::size_t(-1) && Size() != size)
        Fail("expected an array of " + std::to_string(size) + " elements, found " + std::to_string(Size()));
}

JsonCursor JsonCursor::Member(std::string_view key) const {
    ExpectObject();
    auto it = value_->find(key);
    if (it == value_->end()) Fail("missing member \"" + std::string(key) + "\"");
    return JsonCursor(*it, pointer_ + "/" + PointerToken(key));
}

std::optional<JsonCursor> JsonCursor::Optional(std::string_view key) const {
    ExpectObject();
    auto it = value_->find(key);
    if (it == value_->end()) return std::nullopt;
    return JsonCursor(*it, pointer_ + "/" + PointerToken(key));
}

std::size_t JsonCursor::Size() const {
    if (!IsArray()) Fail("expected an array, found " + TypeName());
    switch (shape_) {
    // A packed array counts its elements, while a row counts its columns.
    case Shape::Packed: return PackedView(*value_).Count();
    case Shape::Row: return std::size_t(PackedView(*value_).Cols());
    default: return value_->size();
    }
}

JsonCursor JsonCursor::Element(std::size_t i) const {
    // The check goes through Size, so it applies to every shape and fails for a non-array,
    // including a Number.
    if (i >= Size()) Fail("index " + std::to_string(i) + " is out of range");
    std::string pointer = pointer_ + "/" + std::to_string(i);
    if (shape_ == Shape::Plain) return JsonCursor((*value_)[i], std::move(pointer));
    JsonCursor c(*value_, std::move(pointer));
    // A packed array with columns yields a row remembered by its element index. A flat one (no
    // columns) yields a number.
    if (shape_ == Shape::Packed && PackedView(*value_).Cols() > 0) {
        c.shape_ = Shape::Row;
        c.element_ = i;
    } else { // a number of a flat packed array or of a row
        PackedView view(*value_);
        c.shape_ = Shape::Number;
        // For a packed array of three columns, Element(2).Element(1) reads At(2, 1) under the
        // pointer ".../2/1".
        c.number_ = shape_ == Shape::Row ? view.At(element_, int(i)) : view.At(i, 0);
    }
    return c;
}

std::string JsonCursor::String() const {
    if (!Value().is_string()) Fail("expected a string, found " + TypeName());
    return Value().get<std::string>();
}

bool JsonCursor::Bool() const {
    if (!Value().is_boolean()) Fail("expected true or false, found " + TypeName());
    return Value().get<bool>();
}

double JsonCursor::Number() const {
    if (!Value().is_number()) Fail("expected a number, found " + TypeName());
    double d = Value().get<double>();
    // NaN and infinities are rejected even though the double conversion would pass them.
    if (!std::isfinite(d)) Fail("expected a finite number");
    return d;
}

float JsonCursor::Float() const {
    double d = Number();
    // A value beyond float range fails rather than becoming infinity (1e39 fails), while lost
    // precision is accepted.
    if (std::fabs(d) > double(std::numeric_limits<float>::max())) Fail("number out of range for a float");
    return float(d);
}

int JsonCursor::Int() const {
    if (!Value().is_number_integer()) Fail("expected an integer, found " + TypeName());
    // Integers above the int64 range are only representable as unsigned, so they are checked on
    // their own.
    if (Value().is_number_unsigned()) {
        auto u = Value().get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<int>::max())) Fail("integer out of range");
        return int(u);
    }
    auto i = Value().get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) Fail("integer out of range");
    return int(i);
}

std::uint32_t JsonCursor::UInt32() const {
    if (Value().is_string()) {
        std::string s = Value().get<std::string>();
        // "0x" plus one to eight hex digits, so the value always fits 32 bits: "0x1f" gives 31.
        if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
            Fail("expected a hexadecimal identifier such as \"0x1f\", found \"" + s + "\"");
        std::uint32_t v = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            char c = s[i];
            int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1));
            if (d < 0) Fail("expected a hexadecimal identifier, found \"" + s + "\"");
            v = v * 16 + std::uint32_t(d);
        }
        return v;
    }
    if (!Value().is_number_integer()) Fail("expected an identifier (number or \"0x...\"), found " + TypeName());
    // A negative or oversized integer fails here, so the unsigned read below holds a value from 0
    // to 0xffffffff.
    if (Value().is_number_unsigned() ? Value().get<std::uint64_t>() > 0xffffffffu
                                     : (Value().get<std::int64_t>() < 0 || Value().get<std::int64_t>() > 0xffffffffll))
        Fail("identifier out of the 32-bit range");
    return std::uint32_t(Value().get<std::uint64_t>());
}

Point3 JsonCursor::ToPoint3() const {
    ExpectArray(3);
    return Point3(Element(0).Float(), Element(1).Float(), Element(2).Float());
}

Quat JsonCursor::ToQuat() const {
    ExpectArray(4);
    return Quat(Element(0).Float(), Element(1).Float(), Element(2).Float(), Element(3).Float());
}

Matrix3 JsonCursor::ToMatrix3() const {
    ExpectArray(4);
    Matrix3 m;
    // Each of the four rows must be a three-element array, as ToPoint3 checks.
    for (int r = 0; r < 4; ++r) m.SetRow(r, Element(std::size_t(r)).ToPoint3());
    return m;
}

// The fallback applies only to a missing key; a present value of the wrong type, null included,
// still fails.
std::string JsonCursor::String(std::string_view key, const std::string& fallback) const {
    auto c = Optional(key);
    return c ? c->String() : fallback;
}
bool JsonCursor::Bool(std::string_view key, bool fallback) const {
    auto c = Optional(key);
    return c ? c->Bool() : fallback;
}
int JsonCursor::Int(std::string_view key, int fallback) const {
    auto c = Optional(key);
    return c ? c->Int() : fallback;
}
float JsonCursor::Float(std::string_view key, float fallback) const {
    auto c = Optional(key);
    return c ? c->Float() : fallback;
}

// These are the inverses of ToPoint3, ToQuat and ToMatrix3, in the same element order.
Json ToJson(const Point3& p) { return Json::array({p.x, p.y, p.z}); }
Json ToJson(const Quat& q) { return Json::array({q.x, q.y, q.z, q.w}); }
Json ToJson(const Matrix3& m) {
    Json rows = Json::array();
    for (int r = 0; r < 4; ++r) rows.push_back(ToJson(m.GetRow(r)));
    return rows;
}

std::string HexId(std::uint32_t v) {
    char buf[16];
    // Lowercase hex with no padding, which UInt32 reads back: 31 becomes "0x1f".
    std::snprintf(buf, sizeof buf, "0x%x", unsigned(v));
    return buf;
}

} // namespace zyhost
