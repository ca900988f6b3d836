#include "zyhost/JsonParse.h"

#include <unordered_set>
#include <vector>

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

// Builds the document through the library's own builder, adding what it does not
// check: a key given twice in one object, and a failure's place in the text.
class Builder {
public:
    Builder(Json& result, std::string_view text) : dom_(result, true), text_(text) {}

    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return Value() && dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return Value() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return Value() && dom_.binary(v); }
    bool start_object(std::size_t n) {
        Value();
        frames_.push_back(Frame{true, 0, {}, {}});
        return dom_.start_object(n);
    }
    bool end_object() {
        frames_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        Value();
        frames_.push_back(Frame{false, 0, {}, {}});
        return dom_.start_array(n);
    }
    bool end_array() {
        frames_.pop_back();
        return dom_.end_array();
    }
    bool key(Json::string_t& k) {
        Frame& f = frames_.back();
        if (!f.keys.insert(k).second)
            throw SceneError(Pointer(frames_.size() - 1), "the key \"" + k + "\" is given twice");
        f.key = k;
        return dom_.key(k);
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        if (e.id == 406) // the place of the number's first character
            throw SceneError(TextPlace(text_, position >= token.size() ? position - token.size() : 0),
                             "number out of range: " + token);
        throw SceneError(TextPlace(text_, position == 0 ? 0 : position - 1), "syntax error: " + Complaint(e.what()));
    }

private:
    struct Frame {
        bool object;
        std::size_t count; // elements begun, in an array
        std::string key;   // the current member, in an object
        std::unordered_set<std::string> keys;
    };

    // A value begins: in an array it is the next element.
    bool Value() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().count;
        return true;
    }

    // The JSON pointer of the value the first `levels` frames lead to.
    std::string Pointer(std::size_t levels) const {
        std::string p;
        for (std::size_t i = 0; i < levels; ++i)
            p += "/" + (frames_[i].object ? PointerToken(frames_[i].key) : std::to_string(frames_[i].count - 1));
        return p;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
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
