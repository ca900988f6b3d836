#include "Util.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "TextDialog.h"
#include "zy/ExtException.h"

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

void addExceptionMessage(const zy::ExtException& e, const std::string& nodeName)
{
    // The unit goes into a buffer of its own: sourceUnit's is reused.
    const std::string unit = sourceUnit(e.file() ? e.file() : "");
    if (nodeName.empty())
        addMessage("%s.\tFile: %s:%d.", e.what(), unit.c_str(), e.line());
    else
        addMessage("%s Node: %s.\tFile: %s:%d.", e.what(), nodeName.c_str(), unit.c_str(), e.line());
}

std::string errorsText()
{
    std::string text;
    for (const std::string& message : errorList())
        text += "Error: " + message + "\r\n\r\n";
    return text;
}

bool showErrors(Interface* host)
{
    if (errorList().empty())
        return false;
    showTextDialog(host, errorsText());
    errorList().clear();
    return true;
}

const char* sourceUnit(const char* file)
{
    // The unit is the file name without directory and extension. The buffer
    // is reused: the caller formats the text before the next call.
    static thread_local std::string unit;
    const char* slash = std::strrchr(file, '/');
    const char* name = slash ? slash + 1 : file;
    const char* dot = std::strrchr(name, '.');
    unit.assign(name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
    return unit.c_str();
}

} // namespace zyexp
