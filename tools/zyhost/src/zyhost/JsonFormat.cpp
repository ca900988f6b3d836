/*
 * Pretty-prints a Json value with two-space indentation, one object member per line, and short or
 * scalar arrays kept on one line. Write dispatches recursively on the value's kind, passing down
 * the current indent. WritePacked expands packed blocks into the arrays they stand for. Number
 * writes a float-exact double as its shortest float text. FormatJson starts at indent zero and
 * ends the text with a newline.
 */
#include "zyhost/JsonFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "zyhost/JsonPacked.h"

namespace zyhost {

namespace {

// Packed arrays (never shorter than kMinPackedElements) count as the long arrays they stand for.
bool IsScalar(const Json& v) { return !v.is_object() && !v.is_array() && !PackedView::Is(v); }

// Small nested arrays (points, keys, face corners, bone weights) stay on one line.
bool Inline(const Json& v, int depth) {
    // Scalars, and arrays of at most four elements nested at most three levels deep, are inline:
    // [[0, 1], [2, 3]] is, but five points are not.
    if (IsScalar(v)) return true;
    if (!v.is_array() || depth > 2 || v.size() > 4) return false;
    return std::all_of(v.begin(), v.end(), [depth](const Json& e) { return Inline(e, depth + 1); });
}

bool OneLine(const Json& v) {
    // An array of scalars stays on one line whatever its length; an empty array passes all_of and
    // prints "[]".
    return v.is_array() && (std::all_of(v.begin(), v.end(), IsScalar) || Inline(v, 0));
}

void Number(double d, std::string& out) {
    // A double that came from a float prints as the float's shortest text: double(0.1f) prints
    // "0.1". A double that is not float-exact, such as 0.1 itself, prints with the library's full
    // double text.
    float f = float(d);
    if (double(f) != d || !std::isfinite(f)) {
        out += Json(d).dump();
        return;
    }
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    std::string text(buf, res.ptr);
    // Keeps integral floats recognizable as floats: 2.0 prints "2.0", not "2".
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    out += text;
}

void Write(const Json& v, int indent, std::string& out);

// A packed array, written as the array it stands for would be: numbers on one
// line, rows one per line (all on one line when there are at most four).
void WritePacked(const PackedView& p, int indent, std::string& out) {
    std::size_t n = p.Count();
    int cols = p.Cols();
    auto row = [&](std::size_t e) {
        out += '[';
        for (int c = 0; c < cols; ++c) {
            if (c) out += ", ";
            Write(p.At(e, c), indent, out);
        }
        out += ']';
    };
    out += '[';
    // Flat packed numbers, and four rows or fewer, go on one line.
    if (cols == 0 || n <= 4) {
        for (std::size_t e = 0; e < n; ++e) {
            if (e) out += ", ";
            if (cols == 0) Write(p.At(e, 0), indent, out);
            else row(e);
        }
        out += ']';
        return;
    }
    out += '\n';
    for (std::size_t e = 0; e < n; ++e) {
        // Rows get indent + 2; the numbers inside them are scalars, so the indent passed down is
        // never used.
        out.append(std::size_t(indent + 2), ' ');
        row(e);
        out += e + 1 < n ? ",\n" : "\n";
    }
    out.append(std::size_t(indent), ' ');
    out += ']';
}

void Write(const Json& v, int indent, std::string& out) {
    if (PackedView::Is(v)) {
        WritePacked(PackedView(v), indent, out);
    } else if (v.is_number_float()) {
        Number(v.get<double>(), out);
    } else if (IsScalar(v)) {
        out += v.dump();
    } else if (OneLine(v)) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            Write(v[i], indent, out);
        }
        out += ']';
    } else if (v.is_array()) {
        out += "[\n";
        for (std::size_t i = 0; i < v.size(); ++i) {
            out.append(std::size_t(indent + 2), ' ');
            Write(v[i], indent + 2, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out.append(std::size_t(indent), ' ');
        out += ']';
    } else if (v.empty()) {
        out += "{}";
    } else {
        out += "{\n";
        std::size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            out.append(std::size_t(indent + 2), ' ');
            // Keys go through dump so that quotes and control characters are escaped.
            out += Json(it.key()).dump();
            out += ": ";
            Write(it.value(), indent + 2, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out.append(std::size_t(indent), ' ');
        out += '}';
    }
}

} // namespace

std::string FormatJson(const Json& value) {
    std::string out;
    Write(value, 0, out);
    out += '\n';
    return out;
}

} // namespace zyhost
