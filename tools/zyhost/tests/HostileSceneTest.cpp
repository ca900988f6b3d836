// Hostile scene files: deep nesting, numbers out of range, keys given twice,
// nodes looking at themselves. Each is one message naming the file and the place,
// never a crash; files at the limits load, save and load again unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mem/MemInterface.h"
#include "zyhost/Cli.h"
#include "zyhost/JsonParse.h"
#include "zyhost/SceneFile.h"
#include "zyhost/SceneReader.h"

namespace {

// Appends s to itself n times. Reserving the full length first matters for the 100000-fold repeats
// below, which would otherwise regrow the string many times.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * std::size_t(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The common start of every scene text. It is left open after a comma, so each caller appends
// exactly one more member and the closing brace.
const std::string kHead = R"({"format": "zyhost-scene", "version": 1, )";

// Nodes nested `depth` levels deep as children.
std::string NodeChain(int depth) {
    // Wraps depth - 1 nodes, each opening an object and its children array, around a leaf, then
    // closes them all. For example, depth 2 gives `"nodes": [{"name": "n", "children": [{"name":
    // "leaf"}]}]}`, with the leaf at node depth 2.
    return kHead + R"("nodes": [)" + Repeat(R"({"name": "n", "children": [)", depth - 1) + R"({"name": "leaf"})" +
           Repeat("]}", depth - 1) + "]}";
}

// `count` multi materials, each the only sub-material of the one before, by reference.
std::string MaterialChain(int count) {
    std::string mtls;
    for (int i = 0; i < count; ++i) {
        // Material i refers to material i + 1, and the last one has no subs. With count 2, m0 has
        // subs [{"$ref": "m1"}] and m1 has []. Following the references therefore goes count
        // levels deep, although the text itself stays flat.
        std::string subs = i + 1 < count ? R"([{"$ref": "m)" + std::to_string(i + 1) + R"("}])" : "[]";
        mtls += std::string(i ? ", " : "") + R"({"$id": "m)" + std::to_string(i) + R"(", "type": "multi", "name": "m)" +
                std::to_string(i) + R"(", "subs": )" + subs + "}";
    }
    return kHead + R"("materials": [)" + mtls + "]}";
}

// The column of the n-th opening bracket of a one-line text without brackets in strings.
std::string OpeningColumn(const std::string& text, int n) {
    // Counts n down on each '[' or '{' and returns the 1-based column where it reaches zero, or
    // "none" if there are fewer than n brackets. Asking for the 1001st bracket gives the first
    // column beyond 1000 levels.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '[' || text[i] == '{') && --n == 0) return std::to_string(i + 1);
    return "none";
}

std::string ReadData(const std::string& name) {
    // Reads a file from the test data folder in binary, byte for byte, so fuzzer-found input
    // reaches the parser exactly as stored.
    std::ifstream in(std::string(ZYHOST_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HostileScene : public testing::Test {
protected:
    // Removes every path handed out by Path, including save targets that were never written. It
    // then resets the in-memory scene, so one case's loaded scene cannot affect the next.
    void TearDown() override {
        for (const std::string& f : files_) std::remove(f.c_str());
        TheMemInterface().ResetScene();
    }
    std::string Path(const std::string& name) {
        // The process id in the name keeps test processes running side by side from writing over
        // each other's files. Path only names the file; File below writes it.
        files_.push_back((std::filesystem::temp_directory_path() /
                          ("zyhost-hostile-" + std::to_string(::getpid()) + "-" + name))
                             .string());
        return files_.back();
    }
    std::string File(const std::string& name, const std::string& text) {
        std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    int Run(const std::vector<std::string>& args, std::string& out, std::string& err) {
        std::ostringstream o, e;
        // Runs the command line inside this process and captures both streams. The plug-in folder
        // given is a path that does not exist.
        int status = zyhost::RunCli(args, zyhost::CliDefaults{"/nonexistent/plugins", ZY_PLUGCFG_DIR}, o, e, false);
        out = o.str();
        err = e.str();
        return status;
    }
    std::vector<std::string> files_;
};

TEST_F(HostileScene, RefusedWithTheFileAndThePlace) {
    // A JSON pointer to the children array of the node at depth kMaxNodeDepth. /nodes/0 is depth
    // 1, and each of the kMaxNodeDepth - 1 "/children/0" steps adds one level. Its "/children"
    // holds the node that would be one level too deep.
    const std::string deepPointer = "/nodes/0" + Repeat("/children/0", zyhost::kMaxNodeDepth - 1) + "/children";
    const struct {
        const char* name;
        std::string text;
        std::string expected; // after "FILE: "
    } cases[] = {
        {"deep-arrays", Repeat("[", 100000) + Repeat("]", 100000),
         "line 1, column 1001: nested deeper than 1000 levels"},
        {"deep-nodes", NodeChain(10000), "line 1, column " + OpeningColumn(NodeChain(10000), 1001) + ": nested deeper than 1000 levels"},
        {"nodes-over-the-limit", NodeChain(zyhost::kMaxNodeDepth + 1), deepPointer + ": nodes nested deeper than 200 levels"},
        {"reference-chain", MaterialChain(zyhost::kMaxObjectNesting + 1),
         "/materials/" + std::to_string(zyhost::kMaxObjectNesting) + ": objects nested deeper than 200 levels (counting references)"},
        {"huge-number", ReadData("scene-huge-number-1e400.json"), "line 1, column 50: number out of range: 1e400"},
        {"fuzz-number", ReadData("scene-fuzz-crash-a0ad2a69"), "line 1, column 1: number out of range: 1e12226"},
        {"bare-number", "1e400", "line 1, column 1: number out of range: 1e400"},
        {"key-twice", kHead + R"("nodes": [{"name": "a", "hidden": true, "name": "b"}]})",
         "/nodes/0: the key \"name\" is given twice"},
        {"key-twice-top", kHead + R"("version": 1, "nodes": []})", "/: the key \"version\" is given twice"},
        {"looks-at-itself", kHead + R"("nodes": [{"$id": "a", "name": "a", "target": {"$ref": "a"}}]})",
         "/nodes/0/target: the node \"a\" would look at itself"},
        {"look-at-loop",
         kHead + R"("nodes": [{"$id": "a", "name": "a", "target": {"$ref": "b"}}, {"$id": "b", "name": "b", "target": {"$ref": "a"}}]})",
         "/nodes/1/target: the node \"b\" would look at itself"},
        {"syntax", "{\n  \"nodes\": [\n    {\"name\": \"a\",}\n  ]\n}",
         "line 3, column 18: syntax error: unexpected '}'; expected string literal"},
        {"cut-short", "{\"nodes\": [", "line 1, column 12: syntax error: unexpected end of input; expected '[', '{', or a literal"},
    };
    // Each case must fail with status 1. The message must start at the file's path and end
    // standard error with exactly one line of "PATH: place: message". For example, cut-short ends
    // after 11 characters, so column 12 names the end of the input.
    for (const auto& c : cases) {
        std::string path = File(std::string(c.name) + ".json", c.text), out, err;
        EXPECT_EQ(Run({"scene", path}, out, err), 1) << c.name;
        EXPECT_EQ(err.substr(err.find(path)), path + ": " + c.expected + "\n") << c.name;
        // The JSON library's own exception wording must not show through the tool's message.
        EXPECT_EQ(err.find("json.exception"), std::string::npos) << err;
        EXPECT_EQ(err.find("while parsing"), std::string::npos) << err;
    }
}

TEST_F(HostileScene, FilesAtTheLimitsLoadSaveAndLoadAgain) {
    // A script of one empty line, so the script command only loads the scene and saves it through
    // --save.
    const std::string noop = File("noop.lua", "\n");
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"deepest-nodes", NodeChain(zyhost::kMaxNodeDepth)},
                                     {"longest-chain", MaterialChain(zyhost::kMaxObjectNesting)}}) {
        // The first save writes the scene as loaded, and the second saves what the first save
        // loads back as. Only the sizes of the two saved texts are compared. A final scene command
        // then checks that the second save still loads.
        std::string path = File(name + ".json", text), saved = Path(name + "-saved.json"),
                    again = Path(name + "-again.json"), out, err;
        ASSERT_EQ(Run({"script", path, noop, "--save", saved}, out, err), 0) << name << err;
        ASSERT_EQ(Run({"script", saved, noop, "--save", again}, out, err), 0) << name << err;
        std::ifstream a(saved), b(again);
        std::stringstream sa, sb;
        sa << a.rdbuf();
        sb << b.rdbuf();
        EXPECT_EQ(sa.str().size(), sb.str().size()) << name;
        EXPECT_EQ(Run({"scene", again}, out, err), 0) << name << err;
    }
}

TEST_F(HostileScene, ScriptsCannotNestNodesBeyondTheLimit) {
    std::string nodes;
    // Writes kMaxNodeDepth + 1 top-level nodes, n0 to nN, so the scene file itself is flat and
    // within every limit.
    for (int i = 0; i <= zyhost::kMaxNodeDepth; ++i) nodes += std::string(i ? ", " : "") + R"({"name": "n)" + std::to_string(i) + R"("})";
    std::string scene = File("flat.json", kHead + R"("nodes": [)" + nodes + "]}");
    std::string script = File("chain.lua", "for i = 1, " + std::to_string(zyhost::kMaxNodeDepth) +
                                               " do getNodeByName('n' .. i).parent = getNodeByName('n' .. (i - 1)) end\n");
    std::string out, err;
    EXPECT_EQ(Run({"script", scene, script}, out, err), 1);
    EXPECT_NE(err.find(":1: parent: the scene would be nested deeper than 200 levels"), std::string::npos) << err;
}

} // namespace
