// zym build refuses what it cannot write faithfully: unknown keys, versions
// it does not write, values a float cannot hold, geometry the check rejects.
// Each error names the file and the JSON path, and no file is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ModelFixtures.h"
#include "ZymTestSupport.h"
#include "zym/Cli.h"
#include "zym/FileReader.h"

namespace zym::test {
namespace {

// Outcome of one `zym build` run: its exit status, its error text with the "zym build: FILE: "
// prefix taken off, and whether the output file exists once the run is over.
struct Built {
    int status;
    std::string err;
    bool written;
};

// Writes the text to a temporary description file and runs `build in -o out` through runCli, with
// both streams captured, so no process is started.
Built build(const std::string& text)
{
    const std::string in = tempPath("description.json"), out = tempPath("built.zym");
    std::ofstream(in) << text;
    // Without this removal, a file from an earlier passing run would still be there, and `written`
    // would be true even when this build refuses.
    std::filesystem::remove(out); // left by an earlier run
    std::ostringstream o, e;
    const int status = runCli({"build", in, "-o", out}, o, e);
    std::string err = e.str();
    // rfind with position 0 matches only at the start; when the error does not begin with the
    // prefix, it is kept whole, so a mismatch shows the full text.
    const std::string prefix = "zym build: " + in + ": ";
    if (err.rfind(prefix, 0) == 0)
        err = err.substr(prefix.size());
    return {status, err, std::filesystem::exists(out)};
}

// The mesh model with one edit made to its text.
std::string edited(const std::string& from, const std::string& to)
{
    // The edit is made on the serialised text, not on the Json value, so a case can put in what a
    // parsed object cannot hold, such as a key given twice.
    std::string text = meshModel().dump();
    // Only the first occurrence is replaced; when `from` is absent, a failure is recorded and the
    // text goes through unchanged, so that case also fails on its message.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Keeps the rest of the mesh model and swaps the whole render_nodes array for the parsed nodes.
std::string withRenderNodes(const char* nodes)
{
    Json m = meshModel();
    m["render_nodes"] = Json::parse(nodes);
    return m.dump();
}

TEST(DescriptionErrors, NameThePathAndWhatWasExpected)
{
    // Each case has one description text and the exact error line expected from it.
    struct Case {
        std::string text;
        // The trailing newline is part of the expected text, so a message that is right but not
        // ended by a line break still fails.
        std::string message; // the whole line behind "zym build: FILE: "
    };
    // Paths name the place of the fault: "root" and "tree" for those sections, bracketed indices
    // for array elements, "(top)" for the document itself, and a line and column when the text
    // cannot be parsed. For example, the samples case gives one light, so 128 samples are
    // expected, and two are found.
    const std::vector<Case> cases = {
        {edited(R"("name":"boat")", R"("nmae":"boat")"), "root.nmae: unknown key \"nmae\" (did you mean \"name\"?)\n"},
        {edited(R"("render_nodes")", R"("render_node")"),
         "render_node: unknown key \"render_node\" (did you mean \"render_nodes\"?)\n"},
        {edited(R"("name":"Mast")", R"("name":"Mast","matrx":[])"),
         "tree.children[0].children[0].matrx: unknown key \"matrx\" (did you mean \"matrix\"?)\n"},
        {edited(R"("class":"Node","name":"top")", R"("class":"Node","name":"top","matrix":[])"),
         "tree.matrix: an array of 16 values is expected, found 0\n"},
        {edited(R"("class":"Node","name":"top")", R"("name":"top","class":"Node","bone_matrix":[1])"),
         "tree.bone_matrix: an array of 16 values is expected, found 1\n"},
        {edited(R"("name":"boat")", R"("name":"boat","name":"ship")"), "root.name: the key \"name\" is given twice\n"},
        {R"({"version": 12, "root": {}, "tree": {}})", "version: Unsupported version 12 (10 and 11 can be written)\n"},
        {R"({"version": 9, "root": {}, "tree": {}})", "version: Unsupported version 9 (10 and 11 can be written)\n"},
        {edited("[1,0,0,0]", "[1e39,0,0,0]"),
         "render_nodes[0].vertices[1][0]: 1e+39 does not fit a single-precision number (largest 3.40282e+38)\n"},
        {edited("[1,0,0,0]", "[1e-50,0,0,0]"),
         "render_nodes[0].vertices[1][0]: 1e-50 is too small for a single-precision number (it would become 0)\n"},
        {edited(R"("name":"boat")", R"("name":"bo\u0000at")"),
         "root.name: a string holding the character U+0000 cannot be stored (names and texts end there)\n"},
        {edited(R"("argument":0)", R"("argument":"0")"),
         "render_nodes[0].parts[0].argument: an integer is expected, found a string\n"},
        {edited(R"("vertices":[[0,0,1,0])", R"("vertices":[[0,0,1])"),
         "render_nodes[1].vertices[1]: every vertex has 3 components (as the first), found 4\n"},
        {edited(R"("control":"/Hull/Mast")", R"("control":"/Hull/Sail")"),
         "render_nodes[1].parts[0].control: no node has the path \"/Hull/Sail\" (a node whose path is ambiguous is "
         "referred to by its index)\n"},
        {"{\"root\": {},\n \"tree\": {\"name\": \"top\",}}", "line 2, column 25: tree: the text is not well-formed JSON "
                                                              "(brackets, commas or colons)\n"},
        {R"({"root": {}, "tree": {}} [])", "line 1, column 26: more text follows the JSON value\n"},
        {R"({"root": {}})", "(top): the key \"tree\" is missing\n"},
        {withRenderNodes(R"([{"class": "AnimatedFakeOmniLightsNode", "name": "f", "material": 0, "argument": 1,
                             "controls": [{"control": 0}], "lights": [{"position": [0, 0, 0]}], "samples": [0, 1]}])"),
         "render_nodes[0].samples: 128 samples per light are expected (128 for 1 lights), found 2\n"},
        {withRenderNodes(R"([{"class": "SkinNode", "name": "s", "material": 0, "parts": []}])"),
         "render_nodes[0].parts: a SkinNode has no \"parts\"\n"},
    };
    // Every case must fail with status 1 and the exact message, and leave no output file.
    for (const Case& c : cases) {
        const Built b = build(c.text);
        EXPECT_EQ(b.status, 1) << c.text;
        EXPECT_EQ(b.err, c.message) << c.text;
        EXPECT_FALSE(b.written) << c.text;
    }
}

// Geometry the format cannot mean is refused before anything is written,
// with the node and what is wrong.
TEST(DescriptionErrors, BuildRefusesWhatCheckRejects)
{
    // Only part of each message is given here, because the full text also carries a byte offset.
    struct Case {
        std::string text;
        std::string message;
    };
    // Each edit gives a description that converts, but whose bytes the checker then rejects, such
    // as two indices for a primitive of type 5.
    const std::vector<Case> cases = {
        {edited(R"("values":[0,1,2]})", R"("values":[0,1]})"), "2 indices do not make whole primitives of type 5"},
        {edited(R"("values":[0,1,2]})", R"("values":[0,1,2],"primitive":99})"), "primitive type 99 is none of"},
        {edited("[1,0,0,0]", R"(["NaN",0,0,0])"), "RenderNode 'hull': vertex 1 has a position that is not a finite"},
        {edited("[1,1,0,0]", "[1,1,0,3]"), "RenderNode 'hull': vertex 2 has part number 3, the node has parts 0 to 0"},
        {edited(R"("render_nodes")", R"("lights":[{"name":"l","control":0,"type":1,"properties":)"
                                     R"([{"name":"__VERSION__","type":"float","value":2}]}],"render_nodes")"),
         "LightNode 'l': \"__VERSION__\" is a float property, an unsigned integer 2 is expected"},
    };
    // Each refusal must name the checker's finding and the byte it concerns, and no file may be
    // left behind.
    for (const Case& c : cases) {
        const Built b = build(c.text);
        EXPECT_EQ(b.status, 1) << c.text;
        EXPECT_NE(b.err.find("the model would make an invalid file: byte "), std::string::npos) << b.err;
        EXPECT_NE(b.err.find(c.message), std::string::npos) << b.err;
        EXPECT_FALSE(b.written) << c.text;
    }
}

// Every float keeps its bits through dump and build: NaNs of any sign and
// payload, and diff tells them apart.
TEST(DescriptionErrors, NaNsKeepTheirBitsThroughDumpAndBuild)
{
    // The vec4f property holds four NaNs that differ only in sign and payload.
    Json m = meshModel();
    m["root"]["properties"] = Json::parse(R"j([{"name": "a", "type": "vec4f", "value": ["NaN", "-NaN", "NaN(0x7fc00001)",
                                                                                        "NaN(0xff800002)"]}])j");
    const std::vector<std::uint8_t> bytes = buildBytes(m);
    const Json dumped = dumpBytes(bytes);
    // After build and dump, the four NaN spellings come back as they were written, and building
    // the dump gives the same bytes again.
    EXPECT_EQ(dumped["root"]["properties"][1]["value"],
              Json::parse(R"j(["NaN", "-NaN", "NaN(0x7fc00001)", "NaN(0xff800002)"])j"));
    EXPECT_EQ(buildBytes(dumped), bytes);

    // Only element 2 changes, so diff must report exactly one difference, at that index.
    m["root"]["properties"][0]["value"][2] = "NaN";
    const std::string a = tempPath("nan-a.zym"), b = tempPath("nan-b.zym");
    writeBytes(a, bytes);
    writeBytes(b, buildBytes(m));
    std::ostringstream o, e;
    EXPECT_EQ(runCli({"diff", a, b}, o, e), 1);
    EXPECT_EQ(o.str(), "root.properties['a'].value[2]: \"NaN(0x7fc00001)\" != \"NaN\"\n1 difference(s)\n");

    Json bad = m;
    bad["root"]["properties"][0]["value"][2] = "NaN(0x3f800000)"; // the bits of 1.0, not a NaN
    // "NaN(...)" only accepts bit patterns that really are NaNs, so fromJson throws rather than
    // storing 1.0.
    EXPECT_THROW(fromJson(bad), zy::ExtException);
}

TEST(DescriptionErrors, TheDescriptionsVersionIsHonoured)
{
    Json m = meshModel();
    // Setting version 11 gives the same bytes as the default mesh model, and the version read back
    // is 11.
    m["version"] = 11;
    EXPECT_EQ(buildBytes(m), buildBytes(meshModel()));
    EXPECT_EQ(fromJson(m).version, 11);
}

} // namespace
} // namespace zym::test
