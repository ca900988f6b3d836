// What evaluating node text costs in an export of 10,000 nodes with short
// texts, next to the same chunks on a bare Lua state (no budget, no own
// environment, no sealed libraries: the price of the protection) and next to
// other work an export does per node (welding a small mesh and writing the
// node into a ZYM image).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "NodeRecord.h"
#include "Property.h"
#include "RootNode.h"
#include "io/10/ClassWriter10.h"
#include "io/MemBinaryFileW.h"
#include "lua_util.h"
#include "transforms/TransformNode.h"
#include "utils/VertexWelder.h"

namespace {

constexpr int kNodes = 10'000;

// Short texts of the kinds artists write, varied per node.
std::vector<std::string> nodeTexts()
{
    std::vector<std::string> texts;
    for (int n = 0; n < kNodes; ++n) {
        switch (n % 4) {
        case 0: texts.push_back("TYPE = \"renderable\""); break;
        case 1: texts.push_back("speed = " + std::to_string(n % 7) + ", door = argument(" + std::to_string(n % 40) + ")"); break;
        case 2: texts.push_back("TYPE = \"renderable|collision_shell\", color = vec3(1, 0.5, 0)"); break;
        default: texts.push_back("lamp = animation(" + std::to_string(n % 12) + ", 0, 0, 1, 1), SMOOTH_NORMALS = true");
        }
    }
    return texts;
}

class TextNode : public lu::NodeTextSource {
public:
    explicit TextNode(const std::string& text) : text_(text) {}
    zy::string nodeName() const override { return "node"; }
    zy::string materialUserDefines() const override { return {}; }
    zy::string userPropertyText() const override { return text_; }

private:
    const std::string& text_;
};

void BM_BuildNodeRecords(benchmark::State& state)
{
    const std::vector<std::string> texts = nodeTexts();
    lu::NodeRecordOptions options;
    options.configDirectory = ZY_PLUGCFG_DIR;
    options.errorOnInvalidUserDefs = true;
    int errors = 0;
    for (auto _ : state)
        for (const std::string& text : texts) {
            lu::NodeRecord record = lu::buildNodeRecord(TextNode(text), options, [&](const zy::string&) { ++errors; });
            benchmark::DoNotOptimize(record);
        }
    if (errors)
        state.SkipWithError("a text failed");
    state.SetItemsProcessed(state.iterations() * kNodes);
}

// The same chunks, loaded and run on a plain state with the value functions,
// and their fields read: Lua's own share of the work.
void BM_BareLuaEvaluation(benchmark::State& state)
{
    const std::vector<std::string> texts = nodeTexts();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dofile(L, ZY_PLUGCFG_DIR "/aux_func.lua") != 0)
        state.SkipWithError("aux_func.lua");
    size_t bytes = 0;
    for (auto _ : state)
        for (const std::string& text : texts) {
            const std::string chunk = "p={" + text + "};";
            luaL_loadbuffer(L, chunk.data(), chunk.size(), chunk.c_str());
            lua_pcall(L, 0, 0, 0);
            lua_getglobal(L, "p");
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                if (lua_istable(L, -1))
                    for (int i = 1, n = int(lua_objlen(L, -1)); i <= n; ++i) {
                        lua_rawgeti(L, -1, i);
                        size_t length = 0;
                        lua_tolstring(L, -1, &length);
                        bytes += length;
                        lua_pop(L, 1);
                    }
                lua_pop(L, 1);
            }
            lua_settop(L, 0);
        }
    benchmark::DoNotOptimize(bytes);
    lua_close(L);
    state.SetItemsProcessed(state.iterations() * kNodes);
}

// Per node: a 24-vertex box (position, normal, uv) welded, and the node with
// a few properties written into an in-memory ZYM image.
void BM_WeldAndWriteNodes(benchmark::State& state)
{
    constexpr uint32_t kStride = 4 + 3 + 2;
    std::vector<float> box;
    for (int face = 0; face < 6; ++face)
        for (int corner = 0; corner < 4; ++corner)
            box.insert(box.end(), {float(corner & 1), float(corner >> 1), float(face % 2), 0, 0, 0, 1,
                                   float(corner & 1), float(corner >> 1)});
    std::vector<uint32_t> boxIndices;
    for (uint32_t face = 0; face < 6; ++face)
        boxIndices.insert(boxIndices.end(), {face * 4, face * 4 + 1, face * 4 + 2, face * 4 + 2, face * 4 + 1, face * 4 + 3});
    for (auto _ : state) {
        model::RootNode root;
        root.setTopNode(std::make_unique<model::Node>("top"));
        for (int n = 0; n < kNodes; ++n) {
            std::vector<float> data = box;
            std::vector<uint32_t> indices = boxIndices;
            uint32_t count = 24;
            model::weldVertices(data, count, indices, {kStride, 4}, 1e-5);
            auto* node = new model::TransformNode(osg::Mat4d::translate({double(n), 0, 0}));
            node->setName("node" + std::to_string(n));
            node->addProperty(zy::makeRef<model::Property<float>>("speed", float(n % 7)));
            node->addProperty(zy::makeRef<model::Property<osg::Vec3f>>("color", osg::Vec3f(1, 0.5f, 0)));
            root.topNode()->appendChild(node);
            benchmark::DoNotOptimize(data.data());
        }
        io::MemBinaryFileW image;
        model::ClassWriter10(image).write(root);
        benchmark::DoNotOptimize(image.size());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

} // namespace

BENCHMARK(BM_BuildNodeRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLuaEvaluation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeldAndWriteNodes)->Unit(benchmark::kMillisecond);
