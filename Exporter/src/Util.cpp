#include "Util.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zyexp {

std::vector<std::string>& errorList()
{
    static std::vector<std::string> list;
    return list;
}

void addMessage(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    errorList().emplace_back(buffer);
}

const char* sourceUnit(const char* file)
{
    // The unit is the file name without directory and extension; keep one
    // buffer per distinct file so the pointer stays valid.
    static thread_local std::string unit;
    const char* slash = std::strrchr(file, '/');
    const char* name = slash ? slash + 1 : file;
    const char* dot = std::strrchr(name, '.');
    unit.assign(name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
    return unit.c_str();
}

} // namespace zyexp
