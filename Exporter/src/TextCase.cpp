#include "TextCase.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "maxsdk/Strings.h"

namespace zyexp {
namespace {

// The C library's case tables for all of Unicode live in its UTF-8 locales;
// the plain "C" locale maps ASCII only. The locale object is created once,
// only read afterwards and freed when the library is unloaded.
locale_t unicodeLocale()
{
    struct Owned {
        locale_t loc = [] {
            locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
            return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
        }();
        ~Owned()
        {
            if (loc)
                freelocale(loc);
        }
    };
    static const Owned owned;
    return owned.loc;
}

} // namespace

std::string lowerCaseUtf8(std::wstring_view text)
{
    std::wstring lower(text);
    const locale_t loc = unicodeLocale();
    for (wchar_t& c : lower)
        c = loc ? wchar_t(towlower_l(wint_t(c), loc)) : wchar_t(std::towlower(wint_t(c)));
    return ToUTF8(lower);
}

std::string lowerCaseUtf8(std::string_view text)
{
    return lowerCaseUtf8(std::wstring_view(FromUTF8(text)));
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept
{
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

} // namespace zyexp
