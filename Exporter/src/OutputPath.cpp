/*
 * Turns a scene file path into export paths: both functions split it with the host's filename
 * splitter and return UTF-8, the directory keeping its trailing separator.
 */
#include "OutputPath.h"

#include "TextCase.h"
#include "maxsdk/Interface.h"

namespace zyexp {

namespace {

struct SplitPath {
    MSTR directory; // with its trailing separator
    MSTR base;
};

SplitPath splitPath(const MSTR& path)
{
    MCHAR directory[MAX_PATH] = {};
    MCHAR base[MAX_PATH] = {};
    // The null fourth argument drops the extension; each piece must fit in MAX_PATH characters.
    BMMSplitFilename(path.c_str(), directory, base, nullptr);
    return {directory, base};
}

} // namespace

std::string exportOutputPath(const MCHAR* name, const MSTR& sceneFilePath)
{
    if (name)
        return ToUTF8(name);
    const SplitPath split = splitPath(sceneFilePath);
    return ToUTF8(split.directory) + lowerCaseUtf8(split.base + _M(".zym"));
}

std::string sceneBaseName(const MSTR& sceneFilePath)
{
    return ToUTF8(splitPath(sceneFilePath).base);
}

} // namespace zyexp
