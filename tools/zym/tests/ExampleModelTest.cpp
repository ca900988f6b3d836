// The bundled example model: its file passes the check, and its dump
// describes the model it was saved from and builds back to the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "BaseRenderNode.h"
#include "BaseShellNode.h"
#include "Connector.h"
#include "ExampleModel.h"
#include "LightNode.h"
#include "ZymTestSupport.h"
#include "zym/Checker.h"
#include "zym/FileReader.h"
#include "zym/Names.h"

namespace zym::test {
namespace {

// "class name" of each tree node in pre-order, from the model and from the dump.
std::vector<std::string> modelTree(model::RootNode& root)
{
    // Walks the model tree in pre-order from the top node, and names each node by its effective
    // kind.
    std::vector<std::string> out;
    model::forEachPreOrder(root.topNode(), [&](model::Node* n) {
        out.push_back(std::string(className(static_cast<Kind>(n->effectiveKind()))) + " " + n->name());
    });
    return out;
}

// Pre-order walk of the dumped tree without recursion. Children are pushed in reverse, so the
// first child is popped first: for top with children [a, b], the pops are top, a, b. The "model::"
// prefix makes the two lists equal only if className gives the class with that prefix.
std::vector<std::string> dumpedTree(const Json& top)
{
    std::vector<std::string> out;
    std::vector<const Json*> stack{&top};
    while (!stack.empty()) {
        const Json& n = *stack.back();
        stack.pop_back();
        out.push_back("model::" + n["class"].get<std::string>() + " " + n["name"].get<std::string>());
        if (n.contains("children"))
            for (auto it = n["children"].rbegin(); it != n["children"].rend(); ++it)
                stack.push_back(&*it);
    }
    return out;
}

// Works for any list with size() and node(i), such as the connector, light, shell and render-node
// lists of the root.
template <class List>
std::vector<std::string> modelNames(const List& list)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out.push_back(list.node(i).name());
    return out;
}

std::vector<std::string> dumpedNames(const Json& dump, const char* section)
{
    std::vector<std::string> out;
    // An absent section gives an empty list, which equals the names of an empty model list.
    if (dump.contains(section))
        for (const Json& n : dump[section])
            out.push_back(n["name"].get<std::string>());
    return out;
}

TEST(ExampleModel, DumpDescribesTheModelAndBuildsBackToTheSameBytes)
{
    const zy::Ref<model::RootNode> root = example::buildExampleModel();
    const std::string path = tempPath("example.zym");
    root->save(path, 10);
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    const std::vector<Problem> problems = checkFile(bytes);
    // gtest streams the message only when the expectation fails, so problems[0] is read only when
    // there is a problem.
    EXPECT_TRUE(problems.empty()) << problems[0].offset << ": " << problems[0].message;

    const Json dumped = dumpBytes(bytes);
    EXPECT_EQ(dumped["root"]["name"], root->name());
    EXPECT_EQ(dumpedTree(dumped["tree"]), modelTree(*root));
    EXPECT_EQ(dumpedNames(dumped, "connectors"), modelNames(root->connectors()));
    EXPECT_EQ(dumpedNames(dumped, "lights"), modelNames(root->lights()));
    EXPECT_EQ(dumpedNames(dumped, "shells"), modelNames(root->shellNodes()));
    EXPECT_EQ(dumpedNames(dumped, "render_nodes"), modelNames(root->renderNodes()));
    // The dump holds no argument count to compare, so it is read from the file's description
    // instead.
    EXPECT_EQ(readDescription(bytes).root.argumentCount, root->argumentCount());

    // Building the dump must give back the bytes that the model library saved.
    EXPECT_EQ(buildBytes(dumped), bytes);
}

} // namespace
} // namespace zym::test

#ifdef ZYM_EXAMPLE_BINARY
namespace zym::test {
namespace {

// Runs the example binary through the shell, with stderr joined to stdout, reads all output in
// 4096-byte chunks, and returns the exit status from pclose.
int runExample(const std::string& args, std::string& out)
{
    out.clear();
    FILE* pipe = ::popen((std::string(ZYM_EXAMPLE_BINARY) + " " + args + " 2>&1").c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    return WEXITSTATUS(::pclose(pipe));
}

// zym-example answers --help and --version instead of writing a file of that
// name, refuses what it does not know, and writes a file that passes the check.
TEST(ExampleProgram, HelpVersionMistakesAndOutput)
{
    const std::string dir = tempPath("example-cli");
    std::filesystem::create_directories(dir);
    std::string out;
    EXPECT_EQ(runExample("--help", out), 0);
    EXPECT_NE(out.find("Usage"), std::string::npos) << out;
    EXPECT_EQ(runExample("--version", out), 0);
    EXPECT_EQ(out.rfind("zym-example ", 0), 0u) << out;
    // Usage mistakes (no argument, an unknown option, two output paths) exit with 2. A file that
    // cannot be written, here in a missing directory, exits with 1.
    EXPECT_EQ(runExample("", out), 2);
    EXPECT_EQ(runExample(dir + "/a.zym --bogus", out), 2);
    EXPECT_NE(out.find("--bogus"), std::string::npos) << out;
    EXPECT_EQ(runExample(dir + "/a.zym " + dir + "/b.zym", out), 2);
    EXPECT_EQ(runExample(dir + "/missing/a.zym", out), 1);
    EXPECT_EQ(out.find(".cpp"), std::string::npos) << out; // no source locations
    EXPECT_EQ(runExample(dir + "/a.zym", out), 0);
    EXPECT_TRUE(checkFile(readFileBytes(dir + "/a.zym")).empty());
    // This checks that --help was answered as an option, and not written as an output file in the
    // current directory.
    EXPECT_FALSE(std::filesystem::exists("--help"));
}

} // namespace
} // namespace zym::test
#endif
