#pragma once
// Big arrays of numbers in one block. A mesh's vertices and faces are arrays of
// small arrays of numbers; held as JSON values they take about 130 bytes a row
// (one allocation each), held here 1 + 8 bytes a number. The parser and the scene
// writer store such arrays as a value of binary type with the subtype
// kPackedSubtype; JsonCursor reads them as the arrays they stand for and the
// formatter writes them as those arrays would be written.
//
// Two shapes: rows (an array of arrays of `cols` numbers, 1 <= cols <= 4) and flat
// (an array of numbers, cols == 0). Each number keeps whether it was written as an
// integer, so reading checks stay what they were.
#include <cstdint>
#include <cstring>
#include <vector>

#include "zyhost/JsonCursor.h"

namespace zyhost {

inline constexpr std::uint8_t kPackedSubtype = 0x7a;
// Arrays with fewer elements stay ordinary JSON values.
inline constexpr std::size_t kMinPackedElements = 8;

class PackedBuilder {
public:
    explicit PackedBuilder(int cols);
    int Cols() const { return cols_; }
    std::size_t Count() const { return count_; }
    // One element: `cols` numbers (one for a flat array); bit k of `integers` marks
    // number k as an integer.
    void Add(const double* values, unsigned integers);
    // The packed value (the builder is spent).
    Json Finish();
    // The same elements as ordinary JSON values, appended to an array.
    void AppendTo(Json& array) const;

private:
    int cols_;
    std::size_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

class PackedView {
public:
    static bool Is(const Json& v) {
        return v.is_binary() && v.get_binary().has_subtype() && v.get_binary().subtype() == kPackedSubtype;
    }
    explicit PackedView(const Json& v) : bytes_(v.get_binary()) {}
    std::size_t Count() const; // elements: rows, or numbers of a flat array
    int Cols() const;          // 0: flat
    double Number(std::size_t element, int col) const;
    bool IsInteger(std::size_t element, int col) const;
    // Number `col` of an element as an ordinary JSON number.
    Json At(std::size_t element, int col) const;

private:
    std::size_t Stride() const;
    const std::vector<std::uint8_t>& bytes_;
};

} // namespace zyhost
