/*
 * RunCli builds a CLI11 parser with the two folder options, a hidden batch-worker flag and seven
 * commands, each command filling a local argument struct. Before parsing, UnknownCommand scans the
 * raw words so that a misspelt command gets a message of its own. Parsing runs on the reversed
 * word list, and a parsed export must also pass ExportUsageError. Help and version end through
 * CLI11's exit, and parse errors end with kExitUsage. Otherwise a Session is built from the parsed
 * folders and the Run function of the one parsed command gives the exit status.
 */
#include "zyhost/Cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>

#include "zyhost/Commands.h"
#include "zyhost/Session.h"

namespace zyhost {

namespace {

// Must match the commands added in RunCli and the list in the unknown-command message: a command
// added there but missing here would be reported as unknown before CLI11 ever sees it.
constexpr std::array<const char*, 7> kCommands{"info", "scene", "script", "export", "import", "options", "overlay"};
// Options whose next word is their value, so the scan skips that word too: in "--plugins info
// scen" the folder "info" is not taken for the command and "scen" is reported.
constexpr std::array<const char*, 2> kValueOptions{"--plugins", "--config"};

// The first word that is no option nor an option's value, when it names no
// command: CLI11 would only say that a command is missing.
std::string UnknownCommand(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (std::find(kValueOptions.begin(), kValueOptions.end(), a) != kValueOptions.end()) {
            // Together with the loop's own increment this skips the option and its value.
            ++i;
            continue;
        }
        // Past "--" every word is positional, so nothing here is judged a command.
        if (a == "--") return {};
        // Any other option word is skipped as taking no value.
        if (!a.empty() && a[0] == '-') continue;
        bool known = std::find(kCommands.begin(), kCommands.end(), a) != kCommands.end();
        // Only the first remaining word is judged, known or not; later words are left to CLI11.
        return known ? std::string() : a;
    }
    // No words, or only options: empty, so CLI11 reports the missing command itself.
    return {};
}

} // namespace

const char* ToolVersion() { return ZYHOST_VERSION; }

int RunCli(const std::vector<std::string>& args, const CliDefaults& defaults, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
    CLI::App app{"zyhost: the command-line host. Loads the plug-ins, loads and saves JSON scene files, "
                 "runs Lua scripts on the scene and exports it with the exporter plug-in.",
                 "zyhost"};
    // Parsing "--version" throws CallForVersion, which is caught below and printed on standard
    // output.
    app.set_version_flag("--version", std::string("zyhost ") + ToolVersion());
    // Exactly one command: none, or a second one, is a parse error with exit status 2.
    app.require_subcommand(1);
    // The folder options may come before or after the command.
    app.fallthrough();
    app.footer("The folder options --plugins DIR and --config DIR may come before or after the command.\n"
               "Exit status: 0 success, 1 failed input, 2 wrong usage.");
    // A folder that must exist, shown as DIR alone in the help.
    CLI::Validator existingFolder = CLI::ExistingDirectory;
    existingFolder.description("");
    // A number above 0 (counts, seconds); CLI11's own check names its whole range.
    CLI::Validator positive(
        [](std::string& text) {
            // strtod must consume the whole text: "2.5" passes, "2s" stops at 's' and fails, ""
            // leaves end at the start and fails, and "0" or "-1" fail the above-0 test.
            char* end = nullptr;
            double value = std::strtod(text.c_str(), &end);
            return end != text.c_str() && *end == '\0' && value > 0 ? std::string() : "must be a number above 0, not " + text;
        },
        "");

    // Starts from the defaults; only the plug-in and configuration folders can be changed by
    // options, the icons and help folders always come from the defaults.
    SessionFolders folders{defaults.pluginDir, defaults.configDir, defaults.iconsDir, defaults.helpDir};
    app.add_option("--plugins", folders.pluginDir, "plug-in folder (default: " + defaults.pluginDir + ")")
        ->type_name("DIR")
        ->check(existingFolder);
    // Set by a batch export on the command lines of its workers; not shown in the help.
    bool batchWorker = false;
    // The empty group keeps the flag out of the help while it still parses.
    app.add_flag(std::string(kBatchWorkerFlag), batchWorker)->group("");
    app.add_option("--config", folders.configDir, "plug-in configuration folder (default: " + defaults.configDir + ")")
        ->type_name("DIR")
        ->check(existingFolder);

    CLI::App* info = app.add_subcommand("info", "the folders in use, the loaded plug-ins, their classes and primitives");

    SceneArgs sceneArgs;
    CLI::App* scene = app.add_subcommand("scene", "prints the scene tree of a scene file");
    scene->add_option("FILE", sceneArgs.scene, "scene file (JSON)")->required()->type_name("");

    ScriptArgs scriptArgs;
    CLI::App* script = app.add_subcommand("script", "runs a Lua script on a scene, optionally saving the scene");
    script->add_option("FILE", scriptArgs.scene, "scene file (JSON)")->required()->type_name("");
    script->add_option("SCRIPT", scriptArgs.script, "Lua 5.1 script")->required()->type_name("");
    script->add_option("--save", scriptArgs.saveTo, "saves the scene to OUT after the script")->type_name("OUT");

    ExportArgs exportArgs;
    // Not an option: the program the workers run always comes from the defaults.
    exportArgs.workerProgram = defaults.workerProgram;
    CLI::App* exporter = app.add_subcommand("export", "exports scenes to ZYM files with the exporter plug-in; several "
                                                      "inputs each in a worker process of its own");
    exporter->add_option("FILE", exportArgs.inputs, "scene files (JSON) or 3D assets")->required()->type_name("");
    // Kept as a pointer so that --out-dir can exclude it below.
    CLI::Option* output = exporter->add_option("-o,--output", exportArgs.output,
                                               "the ZYM file of a single input (default: FILE with the extension .zym)")
                              ->type_name("OUT.zym");
    exporter->add_option("--out-dir", exportArgs.outDir, "writes each input's model to DIR/<stem>.zym")
        ->type_name("DIR")
        ->excludes(output);
    exporter->add_option("--jobs", exportArgs.jobs, "workers at a time (default: the number of cores)")
        ->type_name("N")
        ->check(positive);
    exporter->add_option("--timeout", exportArgs.timeout, "kills the worker of a file that takes longer")
        ->type_name("SECONDS")
        ->check(positive);

    ImportArgs importArgs;
    CLI::App* importer = app.add_subcommand("import", "builds a scene from a 3D asset (glTF, FBX, OBJ, Collada, 3DS) "
                                                      "and saves it as a scene file");
    importer->add_option("ASSET", importArgs.asset, "the asset file")->required()->type_name("");
    importer->add_option("-o,--output", importArgs.output, "the scene file to write")->required()->type_name("SCENE.json");
    importer->add_option("--materials", importArgs.materials,
                         "rules file: asset material name patterns -> catalogue material names (default: \"default\")")
        ->type_name("RULES");
    // One value per --args, and TakeAll keeps every repetition instead of only the last.
    importer->add_option("--args", importArgs.arguments, "animation clip CLIP drives argument N (repeatable)")
        ->type_name("CLIP=N")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    CLI::App* optionsCommand =
        app.add_subcommand("options", "opens the exporter's options dialog on the desktop to edit zymexp.cfg "
                                      "in the configuration folder");

    OverlayArgs overlayArgs;
    CLI::App* overlay = app.add_subcommand("overlay", "prints the texts the plug-ins draw into the viewport "
                                                      "with the named nodes selected (all nodes by default)");
    overlay->add_option("FILE", overlayArgs.scene, "scene file (JSON)")->required()->type_name("");
    overlay->add_option("--select", overlayArgs.select, "selects that node (repeatable, in selection order)")
        ->type_name("NODE")
        ->expected(1) // one name per --select; several give the selection order
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    // Checked before parsing so the message can name the word itself rather than CLI11's "command
    // missing".
    if (std::string unknown = UnknownCommand(args); !unknown.empty()) {
        err << "zyhost: unknown command \"" << unknown << "\" (commands: info, scene, script, export, import, options, overlay)\n"
            << "Run 'zyhost --help' for more information.\n";
        return kExitUsage;
    }
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes them last first
        app.parse(reversed);
        // ExportUsageError is thrown as a ValidationError, so a conflicting plan ends on the same
        // path as any parse error, with exit status 2 and nothing exported.
        if (exporter->parsed())
            if (std::string wrong = ExportUsageError(exportArgs); !wrong.empty()) throw CLI::ValidationError(wrong);
    } catch (const CLI::CallForHelp& e) {
        // Help is printed on out, and app.exit returns CLI11's exit code for it.
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        std::string command;
        // At most one command is parsed, so this names it, as in "Run 'zyhost export --help'", or
        // stays empty when none was parsed.
        for (CLI::App* sub : app.get_subcommands()) command = " " + sub->get_name();
        err << "zyhost: " << e.what() << "\nRun 'zyhost" << command << " --help' for more information.\n";
        return kExitUsage;
    }
    // The hidden flag makes this process a batch worker; otherwise the session is interactive.
    Session session(folders, out, err, errIsTerminal,
                    batchWorker ? SessionRole::BatchWorker : SessionRole::Interactive);
    if (info->parsed()) return RunInfo(session);
    if (scene->parsed()) return RunScene(session, sceneArgs);
    if (script->parsed()) return RunScript(session, scriptArgs);
    if (optionsCommand->parsed()) return RunOptions(session);
    if (overlay->parsed()) return RunOverlay(session, overlayArgs);
    if (importer->parsed()) return RunImport(session, importArgs);
    // No check needed: with exactly one command parsed and all others ruled out above, it is
    // export.
    return RunExport(session, exportArgs);
}

} // namespace zyhost
