/*
 * Converts floats and doubles to JSON values and back. Finite values become JSON numbers.
 * Non-finite ones become the strings the header lists, built by nonFinite and read back by
 * fromText, with payload handling the hex NaN form. The float and double entry points differ only
 * in the canonical NaN bits and the hex digit count they pass.
 */
#include "zym/JsonNumbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "zy/ExtException.h"

namespace zym {
namespace {

template <class Float, class Bits>
nlohmann::ordered_json nonFinite(Float v, Bits canonicalNaN, const char* digits)
{
    if (!std::isnan(v))
        return v > 0 ? "Infinity" : "-Infinity";
    const Bits bits = std::bit_cast<Bits>(v);
    // The top bit of the width: 1 << 31 for float, 1 << 63 for double.
    const Bits sign = Bits(1) << (sizeof(Bits) * 8 - 1);
    if (bits == canonicalNaN)
        return "NaN";
    if (bits == (canonicalNaN | sign))
        return "-NaN";
    // Any other NaN is written in full hex. For example, double bits 0xfff8000000000001 become
    // "NaN(0xfff8000000000001)", since the format zero-pads to the width's digit count.
    return zy::format(digits, static_cast<unsigned long long>(bits));
}

// "NaN(0x" + exactly `digits` hex digits + ")".
template <class Bits>
bool payload(std::string_view text, std::size_t digits, Bits& bits)
{
    // The length test fixes the digit count: 15 characters for a float (6 + 8 + 1) and 23 for a
    // double. A short form such as "NaN(0x1)" is refused rather than padded.
    if (text.size() != 7 + digits || text.substr(0, 6) != "NaN(0x" || text.back() != ')')
        return false;
    const char* first = text.data() + 6;
    const auto [end, error] = std::from_chars(first, first + digits, bits, 16);
    // from_chars must consume every digit. Bits is unsigned, so a minus sign is refused.
    return error == std::errc() && end == first + digits;
}

template <class Float, class Bits>
bool fromText(std::string_view text, Float& out, Bits canonicalNaN, std::size_t digits)
{
    Bits bits = 0;
    if (text == "NaN")
        bits = canonicalNaN;
    else if (text == "-NaN")
        bits = canonicalNaN | (Bits(1) << (sizeof(Bits) * 8 - 1));
    else if (text == "Infinity" || text == "-Infinity") {
        out = text[0] == '-' ? -std::numeric_limits<Float>::infinity() : std::numeric_limits<Float>::infinity();
        return true;
    } else if (!payload(text, digits, bits) || !std::isnan(std::bit_cast<Float>(bits)))
        return false;
    out = std::bit_cast<Float>(bits);
    return true;
}

// The standard quiet NaN patterns, the ones written as plain "NaN".
constexpr std::uint32_t kFloatNaN = 0x7fc00000u;
constexpr std::uint64_t kDoubleNaN = 0x7ff8000000000000ull;

} // namespace

nlohmann::ordered_json floatJson(float v)
{
    if (!std::isfinite(v))
        return nonFinite(v, kFloatNaN, "NaN(0x%08llx)");
    char text[32];
    // to_chars without a precision gives the shortest text that reads back to the same float, for
    // example "0.1" for 0.1f.
    const auto result = std::to_chars(text, text + sizeof text, v);
    *result.ptr = '\0';
    // Reading that text as a double gives the double nearest 0.1, which the JSON writer prints as
    // "0.1". Widening the float directly would print 0.10000000149011612.
    return std::strtod(text, nullptr);
}

nlohmann::ordered_json doubleJson(double v)
{
    if (!std::isfinite(v))
        return nonFinite(v, kDoubleNaN, "NaN(0x%016llx)");
    return v;
}

bool floatFromText(std::string_view text, float& out) { return fromText(text, out, kFloatNaN, 8); }

bool numberFromText(std::string_view text, double& out) { return fromText(text, out, kDoubleNaN, 16); }

bool jsonToDouble(const nlohmann::ordered_json& j, double& out)
{
    if (j.is_number()) {
        // Any JSON number, integral or not, is taken as a double.
        out = j.get<double>();
        return true;
    }
    return j.is_string() && numberFromText(j.get_ref<const std::string&>(), out);
}

} // namespace zym
