// The command line: exit statuses, what each command prints, help, usage
// mistakes and file problems.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "ModelFixtures.h"
#include "ZymTestSupport.h"
#include "zym/Cli.h"
#include "zym/FileReader.h"
#include "zym/ModelBuilder.h"

namespace zym::test {
namespace {

// Everything one in-process command produced: the exit status and the full text written to
// standard output and standard error.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command line through runCli with string streams instead of the process's own streams,
// so tests can compare output exactly and nothing reaches the terminal.
CliRun run(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = runCli(args, out, err);
    return {status, out.str(), err.str()};
}

// Writes the description as a JSON file named model.json under the test's temporary path and
// returns that path for use as a command argument.
std::string writeJson(const Json& j)
{
    const std::string path = tempPath("model.json");
    std::ofstream(path) << j.dump();
    return path;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Covers the main round trip. Two builds, one with an explicit format version 11, must be
// byte-identical, so version 11 gives the same file as the default. A dumped description that is
// rebuilt must also reproduce the original bytes exactly.
TEST(Cli, BuildDumpCheckStatsAndDiff)
{
    const std::string model = writeJson(meshModel());
    const std::string a = tempPath("a.zym"), b = tempPath("b.zym"), dumped = tempPath("a.json");
    ASSERT_EQ(run({"build", model, "-o", a}).status, 0);
    ASSERT_EQ(run({"build", model, "-o", b, "--format-version", "11"}).status, 0);
    EXPECT_EQ(readFileBytes(a), readFileBytes(b));

    // check prints "<path>: ok" with status 0, and --quiet suppresses that line.
    EXPECT_EQ(run({"check", a}).out, a + ": ok\n");
    EXPECT_EQ(run({"check", a}).status, 0);
    EXPECT_EQ(run({"check", a, "--quiet"}).out, "");
    // The stats text uses the two-space indented "label: value" lines of printStatistics.
    EXPECT_TRUE(contains(run({"stats", a}).out, "  render nodes: 2\n"));
    const CliRun same = run({"diff", a, b});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "identical\n");

    ASSERT_EQ(run({"dump", a, "-o", dumped}).status, 0);
    ASSERT_EQ(run({"build", dumped, "-o", b}).status, 0);
    EXPECT_EQ(readFileBytes(a), readFileBytes(b));
    EXPECT_TRUE(contains(run({"dump", a, "--summary"}).out, "\"hull\""));

    // Only the root name changes, so diff prints exactly one difference line plus the count line
    // and exits with status 1; with -q it prints nothing.
    Json changed = meshModel();
    changed["root"]["name"] = "ship";
    ASSERT_EQ(run({"build", writeJson(changed), "-o", b}).status, 0);
    const CliRun difference = run({"diff", a, b});
    EXPECT_EQ(difference.status, 1);
    EXPECT_EQ(difference.out, "root.name: \"boat\" != \"ship\"\n1 difference(s)\n");
    EXPECT_EQ(run({"diff", a, b, "-q"}).out, "");
}

// -v writes one progress line per phase to standard error while standard output stays empty;
// --quiet leaves standard error empty.
TEST(Cli, VerboseReportsProgressOnStandardError)
{
    const std::string model = writeJson(meshModel());
    const std::string a = tempPath("verbose.zym");
    const CliRun r = run({"build", model, "-o", a, "-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    for (const char* phase : {"zym build: read ", "zym build: parsed the description (", "zym build: built the model (",
                              "zym build: wrote " })
        EXPECT_TRUE(contains(r.err, phase)) << phase << "\n" << r.err;
    EXPECT_EQ(run({"build", model, "-o", a, "--quiet"}).err, "");
}

// A tree too deep to describe is refused naming the file it is in.
TEST(Cli, DiffNamesTheFileItCannotDescribe)
{
    Description d = readDescription(buildBytes(meshModel()));
    const std::string shallow = tempPath("shallow.zym"), deep = tempPath("deep.zym");
    writeBytes(shallow, buildBytes(meshModel()));
    // Each appended node's parent is the node appended just before it, so the 1001 nodes form one
    // chain hanging from the last existing node and go past the 1000-level limit.
    for (int i = 0; i < 1001; ++i) {
        TreeNode n;
        n.name = "n";
        n.parent = std::int32_t(d.nodes.size()) - 1;
        d.nodes.push_back(n);
    }
    buildFile(d, deep, 10);
    // diff fails with status 1 and names the deep file, not the shallow one, in its error.
    const CliRun r = run({"diff", shallow, deep});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zym diff: " + deep + ": the tree is deeper than 1000 levels\n");
}

TEST(Cli, EveryCommandHasHelpOnStandardOutput)
{
    // Every help request, top level or per command, must exit 0 and print its usage to standard
    // output, with nothing on standard error.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"build", "--help"}, {"dump", "-h"}, {"check", "--help"}, {"stats", "--help"},
             {"diff", "--help"}}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_TRUE(contains(r.out, "Usage")) << args[0] << ": " << r.out;
        EXPECT_EQ(r.err, "") << args[0];
    }
    EXPECT_TRUE(contains(run({"build", "--help"}).out, "--format-version"));
    EXPECT_TRUE(contains(run({"--help"}).out, "diff"));
    // The --version output must begin with "zym "; rfind from position 0 tests only that prefix.
    const CliRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zym ", 0), 0u) << version.out;
}

TEST(Cli, UsageMistakesAreNamedWithStatus2)
{
    const std::string model = writeJson(meshModel());
    const std::string a = tempPath("usage.zym");
    ASSERT_EQ(run({"build", model, "-o", a}).status, 0);
    struct Case {
        std::vector<std::string> args;
        std::string named; // what the message must mention
    };
    // Each case is a usage mistake that must exit 2, print nothing on standard output, and name
    // the offending word on standard error. A missing or repeated -o is named by its long form
    // --output, --version after build is an unknown option there, and -v with -q is a conflict
    // reported as --quiet.
    const std::vector<Case> cases = {
        {{}, "command"},
        {{"explode", a}, "explode"},
        {{"check", a, "--bogus"}, "--bogus"},
        {{"check", a, a}, a},
        {{"build", model}, "--output"},
        {{"build", model, "-o", a, "-o", a}, "--output"},
        {{"build", model, "-o", a, "--format-version", "9"}, "9"},
        {{"build", model, "-o", a, "--version", "11"}, "--version"},
        {{"diff", a, a, "--tolerance", "-1"}, "--tolerance"},
        {{"diff", a, a, "--max", "many"}, "--max"},
        {{"check", a, "-v", "-q"}, "--quiet"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(c.args);
        EXPECT_TRUE(contains(r.err, c.named)) << testing::PrintToString(c.args) << ": " << r.err;
        EXPECT_EQ(r.out, "") << testing::PrintToString(c.args);
    }
}

TEST(Cli, FileProblemsAreOneLineNamingTheFileAndTheReason)
{
    const std::string dir = tempPath("a-directory");
    std::filesystem::create_directories(dir);
    const std::string missing = tempPath("missing.zym");
    const std::string model = writeJson(meshModel());
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // Each expected error is exactly one line made of the command prefix, the path and the
    // system's reason text, for unreadable inputs and for unwritable outputs alike.
    std::vector<Case> cases = {
        {{"check", dir}, "zym check: " + dir + ": Is a directory\n"},
        {{"dump", dir}, "zym dump: " + dir + ": Is a directory\n"},
        {{"stats", dir}, "zym stats: " + dir + ": Is a directory\n"},
        {{"diff", dir, dir}, "zym diff: " + dir + ": Is a directory\n"},
        {{"build", dir, "-o", tempPath("x.zym")}, "zym build: " + dir + ": Is a directory\n"},
        {{"build", model, "-o", dir}, "zym build: " + dir + ": Is a directory\n"},
        {{"check", missing}, "zym check: " + missing + ": No such file or directory\n"},
        {{"build", model, "-o", missing + "/x.zym"}, "zym build: " + missing + "/x.zym: No such file or directory\n"},
    };
    if (::geteuid() != 0) { // root reads whatever the permissions say
        const std::string locked = tempPath("locked.zym");
        std::ofstream(locked) << "x";
        // Removing every permission bit makes opening the file fail for a non-root user.
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        cases.push_back({{"check", locked}, "zym check: " + locked + ": Permission denied\n"});
    }
    // File problems exit with status 1, unlike usage mistakes, which exit with 2.
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
        EXPECT_EQ(r.err, c.line);
    }
}

TEST(Cli, CheckListsEveryProblemUpToMax)
{
    const std::string a = tempPath("bad.zym");
    std::vector<std::uint8_t> bytes = buildBytes(meshModel());
    // The second render node's material index and reserved field both point nowhere.
    const Description d = readDescription(bytes);
    const std::uint64_t material = d.renderNodes[1].materialOffset;
    // The byte at the material index's offset becomes 9 and the byte four before it, in the
    // reserved field, becomes 1, which gives two problems in the same node.
    bytes[material] = 9;
    bytes[material - 4] = 1;
    writeBytes(a, bytes);

    // Without --max every problem is listed as "<path>: byte <offset>, <node>: <message>",
    // followed by a count line.
    const CliRun all = run({"check", a});
    EXPECT_EQ(all.status, 1);
    EXPECT_TRUE(contains(all.out, a + ": byte " + std::to_string(material - 4) + ", RenderNode 'sail': ")) << all.out;
    EXPECT_TRUE(contains(all.out, a + ": byte " + std::to_string(material) + ", RenderNode 'sail': material 9"))
        << all.out;
    EXPECT_TRUE(contains(all.out, a + ": 2 problem(s)\n")) << all.out;

    // With --max 1 only the first problem, the reserved field at the lower offset, is shown, while
    // the count line still gives the full total.
    const CliRun one = run({"check", a, "--max", "1"});
    EXPECT_TRUE(contains(one.out, "2 problem(s), 1 shown")) << one.out;
    EXPECT_FALSE(contains(one.out, "material 9")) << one.out;

    // The JSON report keeps the problems in the same order, so index 1 is the material problem.
    const Json j = Json::parse(run({"check", a, "--json"}).out);
    EXPECT_EQ(j["ok"], false);
    EXPECT_EQ(j["problem_count"], 2);
    EXPECT_EQ(j["problems"][1]["offset"], material);
    EXPECT_EQ(j["problems"][1]["node"], "RenderNode 'sail'");
}

TEST(Cli, DiffCountsAndLimitsItsLines)
{
    Json many = meshModel();
    // Setting the third value of every hull vertex to 5 must yield the 4 differences expected
    // below.
    for (Json& v : many["render_nodes"][0]["vertices"])
        v[2] = 5;
    const std::string a = tempPath("a.zym"), b = tempPath("b.zym");
    ASSERT_EQ(run({"build", writeJson(meshModel()), "-o", a}).status, 0);
    ASSERT_EQ(run({"build", writeJson(many), "-o", b}).status, 0);

    const CliRun limited = run({"diff", a, b, "--max", "2"});
    EXPECT_EQ(limited.status, 1);
    EXPECT_TRUE(contains(limited.out, "4 difference(s), 2 shown")) << limited.out;
    // Three newlines: the two shown difference lines and the count line.
    EXPECT_EQ(std::count(limited.out.begin(), limited.out.end(), '\n'), 3) << limited.out;

    const Json j = Json::parse(run({"diff", a, b, "--json"}).out);
    EXPECT_EQ(j["identical"], false);
    EXPECT_EQ(j["difference_count"], 4);
    // Difference paths name render nodes by their name and vertices by index and then component.
    EXPECT_EQ(j["differences"][0]["where"], "render_nodes['hull'].vertices[0][2]");
    EXPECT_EQ(Json::parse(run({"diff", a, a, "--json"}).out)["identical"], true);

    const Json stats = Json::parse(run({"stats", a, "--json"}).out);
    EXPECT_EQ(stats["render_nodes"], 2);
}

#ifdef ZYM_BINARY
// The real program: "-" reads standard input and writes standard output.
std::string shell(const std::string& command, int& status)
{
    // Runs a command through the system shell and returns everything it wrote to standard output;
    // status receives the exit code decoded from the wait status that pclose returns.
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    status = WEXITSTATUS(::pclose(pipe));
    return out;
}

TEST(CliProgram, DashIsStandardInputAndOutput)
{
    const std::string model = writeJson(meshModel());
    const std::string a = tempPath("stdin.zym");
    int status = 0;
    // "-" as the input makes build read the description from standard input, which is redirected
    // here from the model file.
    shell(std::string(ZYM_BINARY) + " build - -o " + a + " < " + model, status);
    ASSERT_EQ(status, 0);
    // "-o -" writes the built file to standard output, and check reading "-" labels it "standard
    // input" in its report.
    const std::string piped = shell(std::string(ZYM_BINARY) + " build " + model + " -o - | " + ZYM_BINARY + " check -", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(piped, "standard input: ok\n");
    const std::string dumped = shell(std::string(ZYM_BINARY) + " dump - < " + a, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Json::parse(dumped)["root"]["name"], "boat");
}

// Every line of the README's examples runs and succeeds, in a folder holding
// the README's description as boat.json.
TEST(CliProgram, ReadmeExamplesRun)
{
    std::ifstream in(ZYM_README);
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first json fence holds the description; the 8 skips the "```json\n" marker, and the
    // substring runs up to the next closing fence.
    const std::size_t json = readme.find("```json\n");
    ASSERT_NE(json, std::string::npos);
    const std::string description = readme.substr(json + 8, readme.find("```\n", json + 8) - json - 8);
    // The examples are the first sh fence after the Examples heading; 6 is the length of
    // "```sh\n".
    const std::size_t examples = readme.find("```sh\n", readme.find("### Examples"));
    ASSERT_NE(examples, std::string::npos);
    std::istringstream lines(readme.substr(examples + 6, readme.find("```\n", examples + 6) - examples - 6));

    const std::string dir = tempPath("readme");
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/boat.json") << description;
    const std::string bin = std::filesystem::path(ZYM_BINARY).parent_path().string();
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        int status = 0;
        // Each line runs in the folder with the built program's directory first on PATH, and
        // standard error is merged in so a failing line's output shows in the message.
        const std::string out = shell("cd '" + dir + "' && export PATH='" + bin + "':\"$PATH\" && " + line + " 2>&1", status);
        EXPECT_EQ(status, 0) << line << "\n" << out;
    }
    // At least five example lines must have run, and the examples must leave boat.zym and copy.zym
    // with identical bytes.
    EXPECT_GE(count, 5);
    EXPECT_EQ(readFileBytes(dir + "/boat.zym"), readFileBytes(dir + "/copy.zym"));
}
#endif

} // namespace
} // namespace zym::test
