#include "zyhost/SceneFile.h"

#include "zy/FileSystem.h"
#include "zyhost/FileText.h"
#include "zyhost/JsonFormat.h"
#include "zyhost/JsonParse.h"
#include "zyhost/SceneReader.h"
#include "zyhost/SceneWriter.h"

namespace zyhost {

Json ParseSceneText(const std::string& text) { return ParseJsonText(text); }

void LoadSceneFile(const std::string& path, MemInterface& host) {
    std::string text = ReadFileText(path);
    try {
        Json doc = ParseSceneText(text);
        std::string().swap(text); // the text is not needed beside the scene it becomes
        ReadScene(doc, host);
        if (!doc.is_object() || !doc.contains("file")) host.SetCurFilePath(FromUTF8(zy::fs::absolutePath(path)));
    } catch (const SceneError& e) {
        throw SceneError(path + ": " + (e.Where().empty() ? std::string("/") : e.Where()), e.Message(), e.RaisedAt());
    }
}

std::string SceneText(MemInterface& host) { return FormatJson(WriteScene(host)); }

void SaveSceneFile(const std::string& path, MemInterface& host) {
    // As "save as" does: the scene's file becomes the one saved to, which a loaded
    // file without a "file" member means, so none is written.
    Json doc = WriteScene(host);
    doc.erase("file");
    WriteFileAtomically(path, FormatJson(doc));
    host.SetCurFilePath(FromUTF8(zy::fs::absolutePath(path)));
}

} // namespace zyhost
