#include "zym/JsonText.h"

#include <algorithm>

namespace zym {
namespace {

constexpr std::size_t kLineWidth = 100;

std::string oneLineText(const Json& j)
{
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Small values go on one line: scalars, empty containers, arrays of numbers
// whatever their length, and anything short without nested objects. The
// length is summed from the scalars with a stack, stopping at the first
// nested object or once past the line: each value costs a bounded look,
// however deep or long it is.
bool oneLine(const Json& j)
{
    if (!j.is_structured() || j.empty())
        return true;
    if (j.is_array() && std::all_of(j.begin(), j.end(), [](const Json& e) { return !e.is_structured(); }))
        return true;
    std::size_t length = 0;
    std::vector<const Json*> pending{&j};
    while (!pending.empty()) {
        const Json& container = *pending.back();
        pending.pop_back();
        length += 2; // the brackets
        for (auto it = container.begin(); it != container.end(); ++it) {
            if (it->is_object())
                return false;
            if (it != container.begin())
                ++length; // the comma
            if (container.is_object())
                length += oneLineText(Json(it.key())).size() + 1; // the key and its colon
            if (it->is_array())
                pending.push_back(&*it);
            else
                length += oneLineText(*it).size();
            if (length > kLineWidth)
                return false;
        }
    }
    return true;
}

// Without recursion: a frame per open container, however deep the value nests.
void write(const Json& top, std::string& out)
{
    struct Frame {
        const Json* json;
        Json::const_iterator next;
        std::size_t depth;
    };
    std::vector<Frame> stack;
    auto put = [&](const Json& j, std::size_t depth) {
        if (oneLine(j)) {
            out += oneLineText(j);
            return;
        }
        out += j.is_array() ? "[\n" : "{\n";
        stack.push_back({&j, j.begin(), depth});
    };
    put(top, 0);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.json->end()) {
            out += "\n" + std::string(f.depth * 2, ' ') + (f.json->is_array() ? "]" : "}");
            stack.pop_back();
            continue;
        }
        if (f.next != f.json->begin())
            out += ",\n";
        out += std::string((f.depth + 1) * 2, ' ');
        if (f.json->is_object())
            out += Json(f.next.key()).dump() + ": ";
        const Json& child = *f.next;
        const std::size_t depth = f.depth + 1;
        ++f.next;
        put(child, depth); // may grow the stack: f is not used after this
    }
}

} // namespace

std::string jsonText(const Json& j)
{
    std::string out;
    write(j, out);
    out += '\n';
    return out;
}

} // namespace zym
