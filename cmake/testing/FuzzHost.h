#pragma once
// The in-memory host a fuzz target feeds: echo off, the repository's plug-in
// configuration (the material catalogue) and the build's plug-ins loaded, so
// that their scene objects (material attributes, controllers) are made and
// read as in zyhost. The plug-ins stay loaded until the process ends: what a
// plug-in's runtime keeps for the whole process (its log) stays reachable, so
// the leak check at exit sees only real leaks. Unloading is tested with the
// command-line host.
#include "mem/MemInterface.h"
#include "zyhost/PluginLoader.h"

inline MemInterface& FuzzHostWithPlugins(const char* pluginDir, const char* configDir) {
    MemInterface& host = TheMemInterface();
    host.UI().SetEcho(false);
    host.SetDir(APP_PLUGCFG_DIR, FromUTF8(configDir));
    static auto* plugins = new zyhost::PluginLoader(host.GetClassDirectory());
    plugins->LoadDirectory(pluginDir);
    return host;
}
