#include "zym/JsonText.h"

#include <algorithm>

namespace zym {
namespace {

constexpr std::size_t kLineWidth = 100;

bool holdsObject(const Json& j)
{
    for (const Json& e : j)
        if (e.is_object() || (e.is_array() && holdsObject(e)))
            return true;
    return false;
}

// Small values go on one line: scalars, empty containers, arrays of numbers
// whatever their length, and anything short without nested objects.
bool oneLine(const Json& j)
{
    if (!j.is_structured() || j.empty())
        return true;
    if (holdsObject(j))
        return false;
    const bool flatArray =
        j.is_array() && std::all_of(j.begin(), j.end(), [](const Json& e) { return !e.is_structured(); });
    return flatArray || j.dump(-1, ' ', false, Json::error_handler_t::replace).size() <= kLineWidth;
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
            out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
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
