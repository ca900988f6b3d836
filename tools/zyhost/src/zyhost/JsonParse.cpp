#include "zyhost/JsonParse.h"

#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include "zyhost/JsonPacked.h"

namespace zyhost {

namespace {

// The first bracket that opens level kMaxJsonDepth + 1, or npos. Strings are
// skipped; the text need not be valid (the parser judges that afterwards).
std::size_t TooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

// The parser's complaint without the library's prefixes: what it found and what it
// expected ("unexpected '}'; expected string literal", "invalid literal; last read: 'tru'").
std::string Complaint(const std::string& what) {
    std::string text = what;
    if (std::size_t dash = text.find(" - "); dash != std::string::npos) text = text.substr(dash + 3);
    else if (std::size_t colon = text.rfind("] "); colon != std::string::npos) text = text.substr(colon + 2);
    return text;
}

// Builds the document from the parser's events, adding what the library's own
// builder does not do: a key given twice in one object is refused, a failure is
// placed in the text, and arrays of small arrays of numbers (and long arrays of
// numbers) are packed as they arrive (see JsonPacked.h).
class Builder {
public:
    Builder(Json& result, std::string_view text) : root_(result), text_(text) {}

    bool null() { return Scalar(Json(nullptr)); }
    bool boolean(bool v) { return Scalar(Json(v)); }
    // Integers a double holds exactly may be packed.
    bool number_integer(Json::number_integer_t v) {
        return v >= -kExact && v <= kExact ? Number(double(v), true, Json(v)) : Scalar(Json(v));
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        return v <= Json::number_unsigned_t(kExact) ? Number(double(v), true, Json(v)) : Scalar(Json(v));
    }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Number(v, false, Json(v)); }
    bool string(Json::string_t& v) { return Scalar(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return Scalar(Json(std::move(v))); }

    bool start_object(std::size_t) {
        Json* made = Add(Json::object());
        frames_.push_back(Frame{});
        frames_.back().object = true;
        frames_.back().value = made;
        return true;
    }
    bool end_object() {
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        if (frames_.empty()) { // the document itself: never a row
            root_ = Json::array();
            frames_.push_back(Frame{});
            frames_.back().value = &root_;
            return true;
        }
        Began();
        // An array inside an array of numbers makes it an ordinary array.
        if (Top().buffering) Materialize(frames_.size() - 1);
        frames_.push_back(Frame{});
        frames_.back().buffering = true; // placed once it is known what it is
        return true;
    }
    bool end_array() {
        std::size_t k = frames_.size() - 1;
        if (frames_[k].buffering) {
            Frame& f = frames_[k];
            Frame* parent = k >= 1 ? &frames_[k - 1] : nullptr;
            bool row = f.n >= 1 && !f.packed && parent && !parent->object && !parent->unpacked &&
                       parent->value->empty() && (!parent->packed || parent->packed->Cols() == f.n);
            if (row) {
                if (!parent->packed) parent->packed.emplace(f.n);
                parent->packed->Add(f.numbers, f.integers);
                frames_.pop_back();
                return true;
            }
            if (f.packed && f.packed->Count() >= kMinPackedElements) { // a long array of numbers
                Json packed = f.packed->Finish();
                frames_.pop_back();
                Place(k - 1, std::move(packed));
                return true;
            }
            Materialize(k);
        }
        Frame& f = frames_[k];
        if (f.packed) {
            if (f.packed->Count() >= kMinPackedElements) *f.value = f.packed->Finish();
            else f.packed->AppendTo(*f.value);
        }
        frames_.pop_back();
        return true;
    }
    bool key(Json::string_t& k) {
        Frame& f = Top();
        if (!f.keys.insert(k).second)
            throw SceneError(Pointer(frames_.size() - 1), "the key \"" + k + "\" is given twice");
        f.key = k;
        return true;
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        if (e.id == 406) // the place of the number's first character
            throw SceneError(TextPlace(text_, position >= token.size() ? position - token.size() : 0),
                             "number out of range: " + token);
        throw SceneError(TextPlace(text_, position == 0 ? 0 : position - 1), "syntax error: " + Complaint(e.what()));
    }

private:
    struct Frame {
        Json* value = nullptr; // the object or array being built; null while buffering
        bool object = false;
        std::size_t count = 0; // elements begun, in an array
        std::string key;       // the current member, in an object
        std::unordered_set<std::string> keys;
        // An array not yet placed, holding numbers only so far: it may become a
        // row of its parent's packed rows, or itself a packed flat array.
        bool buffering = false;
        double numbers[4] = {};
        unsigned integers = 0;
        int n = 0;
        std::optional<PackedBuilder> packed; // rows, or numbers past the fourth
        bool unpacked = false;               // holds ordinary elements: packs no more
    };

    Frame& Top() { return frames_.back(); }

    static constexpr Json::number_integer_t kExact = Json::number_integer_t(1) << 53;

    // A value begins: in an array it is the next element.
    void Began() {
        if (!frames_.empty() && !Top().object) ++Top().count;
    }

    bool Number(double d, bool integer, Json value) {
        if (frames_.empty() || !Top().buffering) return Scalar(std::move(value));
        Began();
        Frame& f = Top();
        if (f.packed) {
            f.packed->Add(&d, integer ? 1u : 0u);
        } else if (f.n < 4) {
            f.numbers[f.n] = d;
            f.integers |= (integer ? 1u : 0u) << f.n;
            ++f.n;
        } else { // a fifth number: a flat array of numbers
            f.packed.emplace(0);
            for (int i = 0; i < f.n; ++i) f.packed->Add(&f.numbers[i], (f.integers >> i) & 1u);
            f.packed->Add(&d, integer ? 1u : 0u);
            f.n = 0;
            f.integers = 0;
        }
        return true;
    }

    bool Scalar(Json value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return true;
        }
        Began();
        Add(std::move(value), false);
        return true;
    }

    // Places a value in the innermost container; returns where it now is.
    Json* Add(Json value, bool begins = true) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        if (begins) Began();
        std::size_t k = frames_.size() - 1;
        if (frames_[k].buffering) Materialize(k);
        return Place(k, std::move(value));
    }

    // Frame k's elements become ordinary values in its array.
    void Unpack(Frame& f) {
        f.unpacked = true;
        if (!f.packed) return;
        f.packed->AppendTo(*f.value);
        f.packed.reset();
    }

    // The buffering array of frame k becomes an ordinary array in its parent.
    void Materialize(std::size_t k) {
        Frame& f = frames_[k];
        f.buffering = false;
        f.unpacked = f.n > 0 || f.packed.has_value();
        Json array = Json::array();
        for (int i = 0; i < f.n; ++i)
            array.push_back(((f.integers >> i) & 1u) ? (f.numbers[i] >= 0 ? Json(Json::number_unsigned_t(f.numbers[i]))
                                                                          : Json(Json::number_integer_t(f.numbers[i])))
                                                     : Json(f.numbers[i]));
        f.n = 0;
        if (f.packed) {
            f.packed->AppendTo(array);
            f.packed.reset();
        }
        // Placed in the parent (which is never buffering: see start_array).
        Json* placed = Place(k - 1, std::move(array));
        frames_[k].value = placed;
    }

    // Puts a finished value into the container of frame k (not buffering).
    Json* Place(std::size_t k, Json value) {
        Frame& parent = frames_[k];
        if (parent.object) {
            Json& slot = (*parent.value)[parent.key];
            slot = std::move(value);
            return &slot;
        }
        Unpack(parent);
        parent.value->push_back(std::move(value));
        return &parent.value->back();
    }

    // The JSON pointer of the value the first `levels` frames lead to.
    std::string Pointer(std::size_t levels) const {
        std::string p;
        for (std::size_t i = 0; i < levels; ++i)
            p += "/" + (frames_[i].object ? PointerToken(frames_[i].key) : std::to_string(frames_[i].count - 1));
        return p;
    }

    Json& root_;
    std::string_view text_;
    std::vector<Frame> frames_;
};

} // namespace

std::string TextPlace(std::string_view text, std::size_t offset) {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

Json ParseJsonText(std::string_view text) {
    if (std::size_t at = TooDeep(text); at != std::string_view::npos)
        throw SceneError(TextPlace(text, at), "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    Json result;
    Builder builder(result, text);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return result;
}

} // namespace zyhost
