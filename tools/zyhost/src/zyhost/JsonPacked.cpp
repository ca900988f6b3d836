/*
 * Packs arrays of numbers into one byte vector and reads them back. PackedBuilder appends elements
 * after a 16-byte header and writes the element count into the header only in Finish or AppendTo.
 * PackedView reads the header and the elements straight from the bytes of a binary JSON value.
 * AppendTo turns packed elements back into ordinary JSON numbers by reading its own bytes through
 * a PackedView.
 */
#include "zyhost/JsonPacked.h"

#include <cmath>
#include <limits>

namespace zyhost {

namespace {

// Layout: a header of 16 bytes (cols in the first 4, the element count in the last
// 8), then per element a byte of integer marks and its numbers as doubles.
constexpr std::size_t kHeader = 16;

// Bytes per element: a mark byte plus eight per number. For example, cols 3 gives 1 + 24 = 25, and
// a flat array (cols 0) counts as one number, giving 9.
std::size_t StrideOf(int cols) { return 1 + 8 * std::size_t(cols == 0 ? 1 : cols); }

} // namespace

PackedBuilder::PackedBuilder(int cols) : cols_(cols), bytes_(kHeader, 0) {
    std::uint32_t c = std::uint32_t(cols);
    std::memcpy(bytes_.data(), &c, 4);
}

void PackedBuilder::Add(const double* values, unsigned integers) {
    std::size_t at = bytes_.size();
    bytes_.resize(at + StrideOf(cols_));
    bytes_[at] = std::uint8_t(integers);
    std::memcpy(bytes_.data() + at + 1, values, 8 * std::size_t(cols_ == 0 ? 1 : cols_));
    ++count_;
}

Json PackedBuilder::Finish() {
    std::uint64_t n = count_;
    // The count goes into bytes 8 to 15, and bytes 4 to 7 stay zero; until this point the header
    // holds only cols.
    std::memcpy(bytes_.data() + 8, &n, 8);
    bytes_.shrink_to_fit();
    return Json::binary(std::move(bytes_), kPackedSubtype);
}

void PackedBuilder::AppendTo(Json& array) const {
    // Works on a copy with the count filled in, so the builder stays usable; the view refers to
    // the bytes held by packed, which must outlive it.
    std::vector<std::uint8_t> copy(bytes_);
    std::uint64_t n = count_;
    std::memcpy(copy.data() + 8, &n, 8);
    Json packed = Json::binary(std::move(copy), kPackedSubtype);
    PackedView view(packed);
    for (std::size_t e = 0; e < count_; ++e) {
        if (cols_ == 0) {
            array.push_back(view.At(e, 0));
            continue;
        }
        Json row = Json::array();
        for (int c = 0; c < cols_; ++c) row.push_back(view.At(e, c));
        array.push_back(std::move(row));
    }
}

std::size_t PackedView::Count() const {
    std::uint64_t n = 0;
    std::memcpy(&n, bytes_.data() + 8, 8);
    return std::size_t(n);
}

int PackedView::Cols() const {
    std::uint32_t c = 0;
    std::memcpy(&c, bytes_.data(), 4);
    return int(c);
}

std::size_t PackedView::Stride() const { return StrideOf(Cols()); }

double PackedView::Number(std::size_t element, int col) const {
    double d = 0;
    std::memcpy(&d, bytes_.data() + kHeader + element * Stride() + 1 + 8 * std::size_t(col), 8);
    return d;
}

bool PackedView::IsInteger(std::size_t element, int col) const {
    return (bytes_[kHeader + element * Stride()] >> col) & 1;
}

Json PackedView::At(std::size_t element, int col) const {
    double d = Number(element, col);
    if (!IsInteger(element, col)) return Json(d);
    // An integer mark turns the double back into an integer JSON number, unsigned when it is not
    // negative, so 3.0 marked as an integer reads back as 3.
    if (d >= 0) return Json(Json::number_unsigned_t(d));
    return Json(Json::number_integer_t(d));
}

} // namespace zyhost
