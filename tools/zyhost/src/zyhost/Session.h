#pragma once
// One run of a zyhost command: the in-memory host with its terminal user
// interface, the plug-in configuration folder set and the plug-ins loaded. On
// destruction the scene is emptied before the plug-ins' code is unloaded.
#include <iosfwd>
#include <memory>
#include <string>

#include "mem/MemInterface.h"
#include "zyhost/Console.h"
#include "zyhost/PluginLoader.h"
#include "zyhost/ScriptHost.h"
#include "zyimport/Import.h"

namespace zyhost {

// Exit status of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // bad input, failed save, script error, error shown
inline constexpr int kExitUsage = 2;  // wrong command line

// The folders a session uses.
struct SessionFolders {
    std::string pluginDir;
    std::string configDir;
    std::string iconsDir; // the host's icon and help folders (none when empty)
    std::string helpDir;
};

// A batch export's worker: it opens no viewer or help page (a batch would open
// one per file) and leaves plug-in load errors to the batch, which said them
// once before its first file.
enum class SessionRole { Interactive, BatchWorker };
inline constexpr char kBatchWorkerFlag[] = "--batch-worker"; // the command-line flag of that role

class Session {
public:
    Session(const SessionFolders& folders, std::ostream& out, std::ostream& err, bool errIsTerminal,
            SessionRole role = SessionRole::Interactive);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Loads a scene file into the host, or imports an asset (glTF, FBX, OBJ ...:
    // zyimport::IsAssetFile) with its warnings and notes; messages on standard
    // error; false on failure.
    bool LoadScene(const std::string& path, const zyimport::ImportOptions& import = {});
    // The script host, made on first use (after the plug-ins registered their primitives).
    ScriptHost& Script();
    // Shows what the host showed, then turns success into failure when an error
    // was shown to the artist.
    int Finish(int status);
    // Prints "zyhost: <message>" after what the host showed so far.
    void Fail(const std::string& message);

    const SessionFolders& Folders() const { return folders_; }
    const PluginLoader& Plugins() const { return loader_; }
    MemInterface& Host() { return host_; }
    Console& UI() { return console_; }
    std::ostream& Out() { return out_; }
    std::ostream& Err() { return err_; }

private:
    void ReportImport(const zyimport::ImportReport& report);

    SessionFolders folders_;
    std::ostream& out_;
    std::ostream& err_;
    MemInterface& host_;
    PluginLoader loader_;
    Console console_;
    std::unique_ptr<ScriptHost> script_;
};

} // namespace zyhost
