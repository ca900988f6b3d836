#pragma once
// Reading a JSON text forward, once, with simdjson's on-demand parser: no
// document tree is built, so memory stays near the size of the text. Every
// value is read through JsonInput, which knows the JSON path of the value at
// hand ("render_nodes[0].vertices[3][1]") and raises zy::ExtException as
// "PATH: what was expected, what was found".
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "zy/ExtException.h"

namespace zym {

using JsonValue = simdjson::ondemand::value;

// The keys an object may hold. seen() records which ones it held.
class KeySet {
public:
    explicit KeySet(std::span<const std::string_view> keys) : keys_(keys) {}
    // Position of a key in the set, or npos.
    std::size_t find(std::string_view key) const;
    std::span<const std::string_view> keys() const { return keys_; }
    static constexpr std::size_t npos = ~std::size_t(0);

private:
    std::span<const std::string_view> keys_;
};

// The known key closest to a misspelt one (edit distance), empty when none is close.
std::string_view nearestKey(std::string_view key, std::span<const std::string_view> known);

class JsonInput {
public:
    // The path of the value being read.
    void push(std::string_view key) { path_.push_back({key, 0}); }
    void push(std::size_t index) { path_.push_back({{}, index + 1}); }
    void pop() { path_.pop_back(); }
    std::string where() const;
    std::size_t depth() const { return path_.size(); }

    [[noreturn]] void fail(const std::string& message) const;
    [[noreturn]] void failAt(std::string_view key, const std::string& message);

    double number(JsonValue v);
    float f32(JsonValue v);
    template <class I>
    I integer(JsonValue v)
    {
        const std::int64_t low = std::numeric_limits<I>::min();
        const std::uint64_t high = std::numeric_limits<I>::max();
        return static_cast<I>(integerIn(v, low, high));
    }
    bool boolean(JsonValue v);
    // The unescaped text; valid while the document lives. A NUL inside is refused.
    std::string_view text(JsonValue v);
    simdjson::ondemand::array array(JsonValue v);
    simdjson::ondemand::object object(JsonValue v);
    // "a string", "an array", ...: the kind of value found.
    static std::string kindOf(JsonValue v);

    // Calls f(index, value) for every element, with the path set.
    template <class F>
    void elements(JsonValue v, F f)
    {
        std::size_t i = 0;
        for (auto element : array(v)) {
            push(i);
            f(i, JsonValue(element.value()));
            pop();
            ++i;
        }
    }
    // Exactly N numbers.
    template <class T, std::size_t N, class Convert>
    std::array<T, N> fixed(JsonValue v, Convert convert)
    {
        std::array<T, N> out{};
        std::size_t n = 0;
        for (auto element : array(v)) {
            if (n == N)
                fail("an array of " + std::to_string(N) + " values is expected, found more");
            push(n);
            out[n] = (this->*convert)(JsonValue(element.value()));
            pop();
            ++n;
        }
        if (n != N)
            fail("an array of " + std::to_string(N) + " values is expected, found " + std::to_string(n));
        return out;
    }
    template <std::size_t N>
    std::array<float, N> floats(JsonValue v)
    {
        return fixed<float, N>(v, &JsonInput::f32);
    }
    template <std::size_t N>
    std::array<double, N> doubles(JsonValue v)
    {
        return fixed<double, N>(v, &JsonInput::number);
    }

    // Calls f(key, value) for every member; a key outside `keys` or a key
    // given twice is an error naming it (and the nearest known key).
    template <class F>
    void members(JsonValue v, const KeySet& keys, F f)
    {
        std::uint64_t seen = 0; // key sets hold fewer than 64 keys
        for (auto field : object(v)) {
            const std::string_view key = field.unescaped_key();
            const std::size_t k = keys.find(key);
            if (k == KeySet::npos)
                unknownKey(key, keys);
            if (seen & (std::uint64_t(1) << k))
                failAt(key, "the key \"" + std::string(key) + "\" is given twice");
            seen |= std::uint64_t(1) << k;
            push(keys.keys()[k]);
            f(keys.keys()[k], JsonValue(field.value()));
            pop();
        }
    }

private:
    std::uint64_t integerIn(JsonValue v, std::int64_t low, std::uint64_t high);
    [[noreturn]] void unknownKey(std::string_view key, const KeySet& keys);

    struct Step {
        std::string_view key;
        std::size_t index; // 1 + array index; 0 for a key
    };
    std::vector<Step> path_;
};

// Parses `text` (padded as readFileBytes pads it, or copied when it is not)
// and calls read(document root). Errors of the JSON syntax become "line L,
// column C: PATH: ..." messages, PATH being where `input` stands.
void parseJsonText(std::span<const std::uint8_t> text, std::size_t capacity, const JsonInput& input,
                   const std::function<void(JsonValue)>& read);

} // namespace zym
