/*
 * Reads numbers from the start of text leniently: leading blanks are skipped, anything after the
 * number is ignored, and text without a number gives 0. Floating values take the longest decimal
 * prefix and convert it with strtod_l or strtof_l under the "C" numeric locale, so '.' is the
 * decimal point whatever locale the host has set. Integer parses saturate at the bounds of the
 * target type instead of overflowing, and truncateToInt clamps doubles the same way.
 */
#include "TextNumbers.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace lu {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

size_t skipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

size_t skipDigits(std::string_view text, size_t i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// The leading decimal number: [sign] digits [. digits] [e [sign] digits],
// with at least one mantissa digit. Empty when the text does not start with one.
std::string_view decimalPrefix(std::string_view text)
{
    const size_t start = skipBlanks(text);
    size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t intStart = i;
    i = skipDigits(text, i);
    size_t mantissaDigits = i - intStart;
    if (i < text.size() && text[i] == '.') {
        const size_t fracStart = i + 1;
        const size_t fracEnd = skipDigits(text, fracStart);
        mantissaDigits += fracEnd - fracStart;
        i = fracEnd;
    }
    // A sign or point with no digits (".", "-e5") counts as no number, so the callers return 0.
    if (mantissaDigits == 0)
        return {};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const size_t expEnd = skipDigits(text, j);
        // The exponent is kept only when it has digits: "2e" and "2e+x" both give "2".
        if (expEnd > j)
            i = expEnd;
    }
    return text.substr(start, i - start);
}

// The "C" locale, so that the decimal point is '.' whatever the host set;
// freed when the library holding it is unloaded.
locale_t cLocale()
{
    struct Owned {
        locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
        ~Owned()
        {
            if (locale)
                freelocale(locale);
        }
    };
    // Function-local static: the locale is created on the first call and shared by every later
    // call.
    static const Owned owned;
    return owned.locale;
}

// Saturating parse of [sign] digits into the range [lo, hi].
long long leadingInteger(std::string_view text, bool allowMinus, long long lo, long long hi)
{
    size_t i = skipBlanks(text);
    bool negative = false;
    // Without allowMinus, "-5" leaves i on the '-', no digits are read, and the result is 0.
    if (i < text.size() && (text[i] == '+' || (allowMinus && text[i] == '-'))) {
        negative = text[i] == '-';
        ++i;
    }
    long long magnitude = 0;
    // For INT_MIN the limit is 2147483648, which fits in long long. The multiply cannot overflow,
    // since magnitude stays below limit before each step.
    const long long limit = negative ? -lo : hi;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    return negative ? -magnitude : magnitude;
}

} // namespace

double leadingDouble(std::string_view text)
{
    const std::string number(decimalPrefix(text));
    return number.empty() ? 0.0 : strtod_l(number.c_str(), nullptr, cLocale());
}

float leadingFloat(std::string_view text)
{
    const std::string number(decimalPrefix(text));
    return number.empty() ? 0.0f : strtof_l(number.c_str(), nullptr, cLocale());
}

unsigned leadingUInt(std::string_view text)
{
    return static_cast<unsigned>(leadingInteger(text, false, 0, UINT_MAX));
}

int leadingInt(std::string_view text)
{
    return static_cast<int>(leadingInteger(text, true, INT_MIN, INT_MAX));
}

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    // The conversion truncates toward zero: -2.7 gives -2.
    return static_cast<int>(value);
}

} // namespace lu
