#include "zyimport/PlainObjParser.h"

#include <sched.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <future>
#include <istream>
#include <streambuf>
#include <system_error>

namespace zyimport {

namespace {

constexpr uint32_t kRowFloats = PlainObjMesh::kRowFloats;
constexpr uint32_t kNone = UINT32_MAX;

// Identical corners joined: the distinct rows in the order of their first
// corner, and the row of every corner.
class JoinedCorners {
public:
    // A closed mesh has about a sixth as many vertices as corners: the table
    // starts at twice that, so it rarely grows (each growth rehashes every row).
    explicit JoinedCorners(size_t expectedCorners) {
        size_t slots = size_t(1) << 12;
        while (slots < expectedCorners / 3 && slots < (size_t(1) << 30)) slots *= 2;
        table_.assign(slots, kNone);
        rowOf.reserve(expectedCorners);
        rows.reserve(expectedCorners / 4 * kRowFloats);
    }

    uint32_t Add(const float* row) {
        if ((Count() + 1) * 2 > table_.size()) Grow();
        const size_t mask = table_.size() - 1;
        for (size_t slot = Hash(row) & mask;; slot = (slot + 1) & mask) {
            const uint32_t r = table_[slot];
            if (r == kNone) {
                table_[slot] = uint32_t(Count());
                rows.insert(rows.end(), row, row + kRowFloats);
                return table_[slot];
            }
            if (std::memcmp(rows.data() + size_t(r) * kRowFloats, row, kRowFloats * sizeof(float)) == 0) return r;
        }
    }

    size_t Count() const { return rows.size() / kRowFloats; }

    std::vector<float> rows;
    std::vector<uint32_t> rowOf;

private:
    static size_t Hash(const float* row) {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint32_t k = 0; k < kRowFloats; ++k) h = (h ^ std::bit_cast<uint32_t>(row[k])) * 0x100000001B3ull;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return size_t(h);
    }

    void Grow() {
        table_.assign(table_.size() * 2, kNone);
        const size_t mask = table_.size() - 1;
        for (uint32_t r = 0; r < Count(); ++r) {
            size_t slot = Hash(rows.data() + size_t(r) * kRowFloats) & mask;
            while (table_[slot] != kNone) slot = (slot + 1) & mask;
            table_[slot] = r;
        }
    }

    std::vector<uint32_t> table_;
};

// The elements a file lists: positions, normals, texture coordinates.
struct Counts {
    size_t positions = 0, normals = 0, texCoords = 0;
    bool operator==(const Counts&) const = default;
};

// The file's elements (growing while the first part is read) and the corners
// joined into rows.
class CornerJoin {
public:
    explicit CornerJoin(size_t expectedCorners) : joined(expectedCorners) {
        positions.reserve(expectedCorners * 3 / 4);
        normals.reserve(expectedCorners * 3 / 4);
        texCoords.reserve(expectedCorners / 2);
    }

    // A corner by its element numbers (n and t 0 when the file has no normals
    // or coordinates).
    void Add(size_t v, size_t n, size_t t, bool hasNormal, bool hasTexCoord) {
        // A position mostly comes with the same normal and coordinate each
        // time: the row of its last corner is reused without hashing.
        if (lastOf_.size() <= v) lastOf_.resize(std::max(positions.size() / 3, v + 1), LastCorner{});
        LastCorner& last = lastOf_[v];
        if (last.row != kNone && last.normal == n && last.texCoord == t) {
            joined.rowOf.push_back(last.row);
            return;
        }
        float row[kRowFloats] = {};
        std::copy_n(&positions[v * 3], 3, row);
        if (hasNormal) std::copy_n(&normals[n * 3], 3, row + 3);
        if (hasTexCoord) std::copy_n(&texCoords[t * 2], 2, row + 6);
        last = {uint32_t(n), uint32_t(t), joined.Add(row)};
        joined.rowOf.push_back(last.row);
    }

    std::vector<float> positions, normals, texCoords;
    JoinedCorners joined;

private:
    // The normal, coordinate and row of the last corner of each position.
    struct LastCorner {
        uint32_t normal = 0, texCoord = 0, row = kNone;
    };
    std::vector<LastCorner> lastOf_;
};

// One part of the text as tinyobjloader's callbacks hand it over. The first
// part fills the join's element arrays and joins its corners as they come;
// a later part keeps its own elements and the element numbers of its corners,
// joined once the parts before it are.
struct Part {
    // The first part, joining as it goes.
    explicit Part(CornerJoin& firstJoin) : join(&firstJoin) {}
    // A later part after elements `before`, keeping its corners.
    Part(Counts before, size_t expectedCorners) : base(before), join(nullptr) { kept.reserve(expectedCorners * 3); }

    std::vector<float>& Positions() { return join ? join->positions : positions; }
    std::vector<float>& Normals() { return join ? join->normals : normals; }
    std::vector<float>& TexCoords() { return join ? join->texCoords : texCoords; }
    Counts Elements() { return {Positions().size() / 3, Normals().size() / 3, TexCoords().size() / 2}; }

    // A one-based index, or a negative one counted back from the last element
    // read; false when it names no element read so far (in this part or before).
    static bool Resolve(int raw, size_t before, size_t own, size_t& out) {
        const size_t count = before + own;
        if (raw > 0 && size_t(raw) <= count) {
            out = size_t(raw) - 1;
            return true;
        }
        if (raw < 0 && size_t(-int64_t(raw)) <= count) {
            out = count - size_t(-int64_t(raw));
            return true;
        }
        return false;
    }

    void Face(const tinyobj::index_t* indices, int count) {
        if (count != 3) plain = false;
        const Counts own = Elements();
        for (int k = 0; k < count && plain; ++k) {
            const tinyobj::index_t& i = indices[k];
            const int hasNormal = i.normal_index != 0, hasUv = i.texcoord_index != 0;
            if (normalsOn < 0) normalsOn = hasNormal;
            if (texCoordsOn < 0) texCoordsOn = hasUv;
            size_t v = 0, n = 0, t = 0;
            if (hasNormal != normalsOn || hasUv != texCoordsOn ||
                !Resolve(i.vertex_index, base.positions, own.positions, v) ||
                (hasNormal && !Resolve(i.normal_index, base.normals, own.normals, n)) ||
                (hasUv && !Resolve(i.texcoord_index, base.texCoords, own.texCoords, t)) ||
                std::max({v, n, t}) >= size_t(kNone)) {
                plain = false;
                return;
            }
            ++corners;
            if (join)
                join->Add(v, n, t, hasNormal, hasUv);
            else
                kept.insert(kept.end(), {uint32_t(v), uint32_t(n), uint32_t(t)});
        }
    }

    // One object or group name, before the first face.
    void Name(const char* text) {
        name = text ? text : "";
        if (++names > 1 || corners > 0 || name.empty() || name.find_first_of(" \t") != std::string::npos)
            plain = false;
    }

    Counts base;        // elements of the parts before this one
    CornerJoin* join;   // the first part's join, or null
    std::vector<float> positions, normals, texCoords; // a later part's own elements
    std::vector<uint32_t> kept; // a later part's corners: position, normal, coordinate
    size_t corners = 0;
    std::string name;
    int names = 0;      // object and group statements
    int normalsOn = -1; // every corner with a normal (1) or none (0); -1 before the first face
    int texCoordsOn = -1;
    bool plain = true;
};

tinyobj::callback_t Callbacks() {
    tinyobj::callback_t cb;
    cb.vertex_cb = [](void* p, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z, tinyobj::real_t) {
        std::vector<float>& to = static_cast<Part*>(p)->Positions();
        to.push_back(x);
        to.push_back(y);
        to.push_back(z);
    };
    cb.normal_cb = [](void* p, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z) {
        std::vector<float>& to = static_cast<Part*>(p)->Normals();
        to.push_back(x);
        to.push_back(y);
        to.push_back(z);
    };
    cb.texcoord_cb = [](void* p, tinyobj::real_t u, tinyobj::real_t v, tinyobj::real_t) {
        std::vector<float>& to = static_cast<Part*>(p)->TexCoords();
        to.push_back(u);
        to.push_back(v);
    };
    cb.index_cb = [](void* p, tinyobj::index_t* indices, int count) { static_cast<Part*>(p)->Face(indices, count); };
    cb.group_cb = [](void* p, const char** names, int count) {
        static_cast<Part*>(p)->Name(count == 1 ? names[0] : nullptr);
    };
    cb.object_cb = [](void* p, const char* name) { static_cast<Part*>(p)->Name(name); };
    return cb;
}

// Text in memory as an input stream, without a copy.
class TextBuffer : public std::streambuf {
public:
    explicit TextBuffer(std::string_view text) {
        char* begin = const_cast<char*>(text.data()); // only read
        setg(begin, begin, begin + text.size());
    }
};

bool Parse(std::string_view text, Part& part) {
    TextBuffer buffer(text);
    std::istream in(&buffer);
    std::string warnings, errors;
    return tinyobj::LoadObjWithCallback(in, Callbacks(), &part, nullptr, &warnings, &errors) && errors.empty() &&
           part.plain;
}

// Whether every statement of the text is one a plain file may hold (a
// vertex, texture coordinate, normal, face, object or group name, smoothing
// group or comment), and the elements it lists, counted by statement (the parse
// checks the count). tinyobjloader passes over some other statements in silence
// (lines, points, a material library it is not asked to read) where Assimp
// makes something of them. Lines end at "\n", "\r" or "\r\n", as
// tinyobjloader reads them.
struct Survey {
    bool plain = true;
    Counts elements;
};

Survey SurveyText(std::string_view text) {
    Survey s;
    auto take = [&s](std::string_view line) {
        size_t start = 0;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
        if (start == line.size() || line[start] == '#') return true;
        size_t end = start;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        const std::string_view token = line.substr(start, end - start);
        if (token == "v")
            ++s.elements.positions;
        else if (token == "vn")
            ++s.elements.normals;
        else if (token == "vt")
            ++s.elements.texCoords;
        else
            return token == "f" || token == "o" || token == "g" || token == "s";
        return true;
    };
    const char* p = text.data();
    const char* const end = p + text.size();
    // Most files have no carriage return at all: their lines are looked for once.
    const bool returns = !text.empty() && std::memchr(p, '\r', text.size());
    while (p < end && s.plain) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!eol) eol = end;
        for (const char* cr; returns && s.plain && (cr = static_cast<const char*>(std::memchr(p, '\r', size_t(eol - p))));
             p = cr + 1)
            s.plain = take({p, size_t(cr - p)});
        if (s.plain) s.plain = take({p, size_t(eol - p)});
        p = eol + 1;
    }
    return s;
}

// The start of the first line at or after offset `at`.
size_t LineStart(std::string_view text, size_t at) {
    if (at == 0 || at >= text.size()) return std::min(at, text.size());
    const size_t eol = text.find('\n', at - 1);
    return eol == std::string_view::npos ? text.size() : eol + 1;
}

// The mesh of the joined corners; `flags` is a part with faces, `named` the
// part that named the object (if any did).
std::optional<PlainObjMesh> Finish(CornerJoin& join, const Part& flags, const Part& named) {
    if (join.joined.rowOf.empty() || join.joined.Count() >= size_t(kNone)) return std::nullopt;
    PlainObjMesh mesh;
    mesh.rows = std::move(join.joined.rows);
    mesh.corners = std::move(join.joined.rowOf);
    mesh.hasNormals = flags.normalsOn == 1;
    mesh.hasTexCoords = flags.texCoordsOn == 1;
    mesh.name = named.name;
    return mesh;
}

} // namespace

size_t DefaultPlainObjCut(size_t textSize) {
    // Below this a second thread gains nothing measurable.
    constexpr size_t kSmall = size_t(8) << 20;
    cpu_set_t cpus;
    const bool twoCores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) >= 2;
    if (textSize < kSmall || !twoCores) return textSize;
    // Large files list their vertices first and their faces after, and a face
    // line takes tinyobjloader longer than its share of bytes: measured on a
    // million triangles, a cut at 60% of the text lets the first part (which
    // also joins its corners as they come) finish about with the second.
    return textSize / 100 * 60;
}

std::optional<PlainObjMesh> ParsePlainObj(std::string_view text, size_t cut) {
    const size_t cutAt = LineStart(text, cut);
    const std::string_view firstText = text.substr(0, cutAt), secondText = text.substr(cutAt);
    // A face line takes some 30 bytes: a guess that spares most regrowing.
    CornerJoin join(text.size() / 30);
    Part first(join);
    if (secondText.empty()) {
        if (!SurveyText(text).plain || !Parse(text, first)) return std::nullopt;
        return Finish(join, first, first);
    }

    // The second part waits for the first part's counts (its survey) before
    // it resolves indices; both parts are read at once.
    std::promise<std::optional<Counts>> countsOfFirst;
    std::future<std::optional<Counts>> counts = countsOfFirst.get_future();
    bool countsSet = false;
    auto setCounts = [&](std::optional<Counts> c) {
        if (!countsSet) countsOfFirst.set_value(c);
        countsSet = true;
    };
    std::optional<Part> second;
    std::future<bool> secondRead;
    try {
        secondRead = std::async(std::launch::async, [&] {
            const bool plain = SurveyText(secondText).plain;
            const std::optional<Counts> before = counts.get();
            if (!plain || !before) return false;
            second.emplace(*before, secondText.size() / 30);
            return Parse(secondText, *second);
        });
    } catch (const std::system_error&) { // no thread to be had
        return ParsePlainObj(text, text.size());
    }
    Survey firstSurvey;
    bool firstPlain = false;
    try {
        firstSurvey = SurveyText(firstText);
        setCounts(firstSurvey.plain ? std::optional<Counts>(firstSurvey.elements) : std::nullopt);
        firstPlain = firstSurvey.plain && Parse(firstText, first);
    } catch (...) {
        setCounts(std::nullopt); // the second part must not wait for ever
        secondRead.wait();
        throw;
    }
    const bool secondPlain = secondRead.get();
    if (!firstPlain) return std::nullopt;
    // The survey counted what the parse would find; when it counted otherwise
    // (a statement tinyobjloader reads differently), the second part resolved
    // its indices against wrong counts: the text is read again in one part.
    if (first.Elements() != firstSurvey.elements) return ParsePlainObj(text, text.size());
    if (!secondPlain) return std::nullopt;
    if (first.names + second->names > 1 || (second->names > 0 && first.corners > 0)) return std::nullopt;
    if (first.corners > 0 && second->corners > 0 &&
        (first.normalsOn != second->normalsOn || first.texCoordsOn != second->texCoordsOn))
        return std::nullopt;

    join.positions.insert(join.positions.end(), second->positions.begin(), second->positions.end());
    join.normals.insert(join.normals.end(), second->normals.begin(), second->normals.end());
    join.texCoords.insert(join.texCoords.end(), second->texCoords.begin(), second->texCoords.end());
    const Part& flags = first.corners > 0 ? first : *second;
    for (size_t c = 0; c < second->kept.size(); c += 3)
        join.Add(second->kept[c], second->kept[c + 1], second->kept[c + 2], flags.normalsOn == 1, flags.texCoordsOn == 1);
    return Finish(join, flags, first.names > 0 ? first : *second);
}

} // namespace zyimport
