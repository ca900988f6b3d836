#include "VersionText.h"

#include <cstdlib>

namespace zyexp {

const std::string& applicationVersionText()
{
    // No version resource exists for the host program here.
    static const std::string text;
    return text;
}

unsigned int numberAfterLastDot(const std::string& text) noexcept
{
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos)
        return 0;
    return unsigned(std::strtoul(text.c_str() + dot + 1, nullptr, 10));
}

} // namespace zyexp
