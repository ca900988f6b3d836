/*
 * Implements the checked readers of JsonInput: each accessor tests the simdjson value's kind and
 * range before converting it. Any mismatch goes through fail, which prefixes the message with
 * where(), rendered from the path stack that push and pop keep in step with the reading.
 * nearestKey supplies the "did you mean" hint for unknown keys. parseJsonText runs simdjson's
 * on-demand parser over the text, in place when the caller's buffer has enough spare capacity. It
 * turns the parser's exceptions into messages carrying line, column and path.
 */
#include "zym/JsonInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zym/JsonNumbers.h"

namespace zym {
namespace od = simdjson::ondemand;

std::size_t KeySet::find(std::string_view key) const
{
    const auto it = std::find(keys_.begin(), keys_.end(), key);
    // The position is the index into the span given to the constructor; with repeated entries the
    // first match wins.
    return it == keys_.end() ? npos : std::size_t(it - keys_.begin());
}

std::string_view nearestKey(std::string_view key, std::span<const std::string_view> known)
{
    std::string_view best;
    // A candidate must be within max(2, length/3) edits, so within 2 for keys of up to 8
    // characters and 3 for a 9-character key. For example, "nmae" is 2 edits from "name" and is
    // accepted.
    std::size_t bestDistance = std::max<std::size_t>(2, key.size() / 3) + 1;
    std::vector<std::size_t> row(key.size() + 1);
    for (std::string_view candidate : known) {
        // Levenshtein distance, one row at a time.
        for (std::size_t i = 0; i <= key.size(); ++i)
            row[i] = i;
        // At the start of each pass, row[i] holds the distance between the first i characters of
        // key and the first j-1 of candidate. diagonal carries the old row[i-1], the value the
        // substitution step needs.
        for (std::size_t j = 1; j <= candidate.size(); ++j) {
            std::size_t diagonal = row[0];
            row[0] = j;
            for (std::size_t i = 1; i <= key.size(); ++i) {
                const std::size_t above = row[i];
                row[i] = std::min({row[i] + 1, row[i - 1] + 1, diagonal + (key[i - 1] == candidate[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        // Only a strictly smaller distance replaces the best, so among equally close candidates
        // the earliest in `known` wins. When none is within the limit the result stays empty.
        if (row[key.size()] < bestDistance) {
            bestDistance = row[key.size()];
            best = candidate;
        }
    }
    return best;
}

std::string JsonInput::where() const
{
    // A deep path keeps its first and last steps: enough to find the place.
    constexpr std::size_t kShown = 6;
    // Keys are joined with dots and indices are shown zero-based in brackets. The steps key
    // render_nodes, index 0, key vertices, index 3 read "render_nodes[0].vertices[3]".
    std::string s;
    for (std::size_t i = 0; i < path_.size(); ++i) {
        const Step& step = path_[i];
        // Trace with 20 steps: steps 0 to 5 are written, then "(... 8 steps ...)". Then i is set
        // to 13, and the loop's increment resumes at step 14, which writes the last six.
        if (path_.size() > 2 * kShown + 1 && i == kShown) {
            s += zy::format("(... %zu steps ...)", path_.size() - 2 * kShown);
            i = path_.size() - kShown - 1;
            continue;
        }
        // Indices are stored one higher so that 0 can mark a key step.
        if (step.index > 0) {
            s += "[" + std::to_string(step.index - 1) + "]";
        } else {
            if (!s.empty())
                s += '.';
            s += step.key;
        }
    }
    // An empty path means the value at hand is the document's root.
    return s.empty() ? "(top)" : s;
}

void JsonInput::fail(const std::string& message) const { ZY_THROW(where() + ": " + message); }

void JsonInput::failAt(std::string_view key, const std::string& message)
{
    // The key is pushed so the message's path ends at the offending member. Nothing pops it,
    // because fail does not return.
    push(key);
    fail(message);
}

void JsonInput::unknownKey(std::string_view key, const KeySet& keys)
{
    const std::string shown(key);
    std::string message = "unknown key \"" + shown + "\"";
    // The suggestion is drawn only from the keys this object may hold.
    const std::string_view nearest = nearestKey(key, keys.keys());
    if (!nearest.empty())
        message += " (did you mean \"" + std::string(nearest) + "\"?)";
    push(key);
    fail(message);
}

std::string JsonInput::kindOf(JsonValue v)
{
    switch (v.type()) {
    case od::json_type::array: return "an array";
    case od::json_type::object: return "an object";
    case od::json_type::number: return "a number";
    case od::json_type::string: return "a string";
    case od::json_type::boolean: return "true or false";
    case od::json_type::null: return "null";
    }
    // Reached only if the type falls outside every listed case.
    return "a value";
}

double JsonInput::number(JsonValue v)
{
    // A string is accepted only in the forms numberFromText reads, the spellings of non-finite
    // values such as "-Infinity", since JSON numbers cannot hold them.
    if (v.type() == od::json_type::string) {
        double d = 0;
        const std::string_view s = v.get_string();
        if (!numberFromText(s, d))
            fail("a number is expected, found the string \"" + std::string(s) + "\"");
        return d;
    }
    if (v.type() != od::json_type::number)
        fail("a number is expected, found " + kindOf(v));
    return v.get_double();
}

float JsonInput::f32(JsonValue v)
{
    // The string is decoded straight to float so that a NaN payload of 8 hex digits keeps its
    // exact bits instead of passing through double.
    if (v.type() == od::json_type::string) {
        float f = 0;
        const std::string_view s = v.get_string();
        if (!floatFromText(s, f))
            fail("a number is expected, found the string \"" + std::string(s) + "\"");
        return f;
    }
    const double d = number(v);
    const float f = static_cast<float>(d);
    // A finite double beyond float range becomes infinity, so 1e39 fails here. An infinity given
    // as a string was already returned above and never reaches this test.
    if (std::isinf(f) && std::isfinite(d))
        fail(zy::format("%g does not fit a single-precision number (largest %g)", d,
                        double(std::numeric_limits<float>::max())));
    // Values that would flush to zero fail, for example 1e-50. 1e-40 passes, because it becomes a
    // nonzero subnormal float.
    if (f == 0 && d != 0)
        fail(zy::format("%g is too small for a single-precision number (it would become 0)", d));
    return f;
}

std::uint64_t JsonInput::integerIn(JsonValue v, std::int64_t low, std::uint64_t high)
{
    if (v.type() != od::json_type::number)
        fail("an integer is expected, found " + kindOf(v));
    // Floating-point tokens such as 1.5 or 2e3 fall to the default case and are refused.
    switch (v.get_number_type()) {
    case od::number_type::unsigned_integer: {
        const std::uint64_t u = v.get_uint64();
        if (u > high)
            fail(zy::format("%llu is out of range (%lld to %llu)", static_cast<unsigned long long>(u),
                            static_cast<long long>(low), static_cast<unsigned long long>(high)));
        return u;
    }
    case od::number_type::signed_integer: {
        const std::int64_t i = v.get_int64();
        // The i > 0 guard keeps negative values out of the unsigned comparison. For
        // integer<std::uint8_t> the range is 0 to 255, so both -1 and 300 fail.
        if (i < low || (i > 0 && std::uint64_t(i) > high))
            fail(zy::format("%lld is out of range (%lld to %llu)", static_cast<long long>(i),
                            static_cast<long long>(low), static_cast<unsigned long long>(high)));
        // A negative value wraps here and is cast back to its signed type by integer<I>, so -5
        // read as std::int32_t comes back as -5.
        return static_cast<std::uint64_t>(i);
    }
    default: fail(zy::format("an integer is expected, found %g", double(v.get_double())));
    }
}

bool JsonInput::boolean(JsonValue v)
{
    if (v.type() != od::json_type::boolean)
        fail("true or false is expected, found " + kindOf(v));
    return v.get_bool();
}

std::string_view JsonInput::text(JsonValue v)
{
    if (v.type() != od::json_type::string)
        fail("a string is expected, found " + kindOf(v));
    const std::string_view s = v.get_string();
    if (s.find('\0') != std::string_view::npos)
        fail("a string holding the character U+0000 cannot be stored (names and texts end there)");
    return s;
}

od::array JsonInput::array(JsonValue v)
{
    const od::json_type type = v.type();
    // An object holding a "checksum" member gets a message of its own instead of the plain kind
    // mismatch. Any other object still fails below.
    if (type == od::json_type::object)
        for (auto field : v.get_object())
            if (std::string_view(field.unescaped_key()) == "checksum")
                fail("a summarised array (from \"zym dump --summary\") cannot be built");
    if (type != od::json_type::array)
        fail("an array is expected, found " + kindOf(v));
    return v.get_array();
}

od::object JsonInput::object(JsonValue v)
{
    if (v.type() != od::json_type::object)
        fail("an object is expected, found " + kindOf(v));
    return v.get_object();
}

namespace {

std::string location(std::span<const std::uint8_t> text, const char* at)
{
    const char* begin = reinterpret_cast<const char*>(text.data());
    // A pointer outside the text yields no location, and the caller's message then starts with the
    // path.
    if (at < begin || at > begin + text.size())
        return "";
    std::size_t line = 1, column = 1;
    // Lines and columns are one-based and count bytes, so a multi-byte UTF-8 character advances
    // the column by its byte length.
    for (const char* p = begin; p < at; ++p) {
        if (*p == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return zy::format("line %zu, column %zu: ", line, column);
}

std::string describe(simdjson::error_code code)
{
    // Groups simdjson's codes into messages about the text. Codes not listed fall back to
    // simdjson's own message.
    switch (code) {
    case simdjson::TAPE_ERROR:
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT: return "the text is not well-formed JSON (brackets, commas or colons)";
    case simdjson::DEPTH_ERROR: return "the JSON text is nested too deeply";
    case simdjson::STRING_ERROR:
    case simdjson::UNCLOSED_STRING:
    case simdjson::UNESCAPED_CHARS: return "a string is not well-formed JSON";
    case simdjson::UTF8_ERROR: return "the text is not UTF-8";
    case simdjson::NUMBER_ERROR:
    case simdjson::NUMBER_OUT_OF_RANGE: return "a number is not well-formed or out of range";
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR: return "a value is none of string, number, object, array, true, false and null";
    case simdjson::EMPTY: return "the text is empty";
    case simdjson::TRAILING_CONTENT: return "more text follows the JSON value";
    case simdjson::CAPACITY:
    case simdjson::MEMALLOC: return "the text is too large";
    default: return simdjson::error_message(code);
    }
}

} // namespace

void parseJsonText(std::span<const std::uint8_t> text, std::size_t capacity, const JsonInput& input,
                   const std::function<void(JsonValue)>& read)
{
    simdjson::padded_string copy;
    simdjson::padded_string_view view;
    // In-place parsing needs padding that simdjson may read past the end. The caller's spare
    // capacity serves when it is at least SIMDJSON_PADDING; otherwise the text is copied into a
    // padded string.
    if (capacity >= text.size() + simdjson::SIMDJSON_PADDING) {
        view = simdjson::padded_string_view(reinterpret_cast<const char*>(text.data()), text.size(), capacity);
    } else {
        copy = simdjson::padded_string(reinterpret_cast<const char*>(text.data()), text.size());
        view = copy;
        // text is re-pointed at the copy because the parser's locations then point into the copy,
        // and location() measures them against text.
        text = std::span(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size());
    }
    od::parser parser;
    od::document document;
    try {
        document = parser.iterate(view);
        read(JsonValue(document.get_value()));
        // If the document still reports a position after read returns, text remains past the root
        // value. It is reported as trailing content with its line and column.
        if (auto rest = document.current_location(); !rest.error())
            ZY_THROW(location(text, rest.value_unsafe()) + describe(simdjson::TRAILING_CONTENT));
    } catch (const simdjson::simdjson_error& e) {
        const char* at = nullptr;
        if (auto current = document.current_location(); !current.error())
            at = current.value_unsafe();
        // At depth 0 the path would only say "(top)", so it is left out.
        ZY_THROW((at ? location(text, at) : std::string()) + (input.depth() ? input.where() + ": " : std::string()) +
                 describe(e.error()));
    }
}

} // namespace zym
