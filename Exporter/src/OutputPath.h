#pragma once
// Where an export writes its file.
#include <string>

#include "maxsdk/Strings.h"

namespace zyexp {

// With a name (from the host's export dialog or the script), its UTF-8 form
// unchanged. Otherwise the open scene file's directory and base name with the
// extension ".zym", the file name in lower case. Only the file name is lowered:
// on a case-sensitive file system a lowered directory may not exist.
std::string exportOutputPath(const MCHAR* name, const MSTR& sceneFilePath);

// The base name (no directory, no extension) of a scene file path, UTF-8.
std::string sceneBaseName(const MSTR& sceneFilePath);

} // namespace zyexp
