// The node-query functions as scripts call them, over application data written
// here byte by byte as the other tool writes it.
#include <gtest/gtest.h>

#include <cstring>

#include "FenQueries.h"
#include "maxsdk/Max.h"
#include "mem/MemInterface.h"
#include "mem/ScriptRuntime.h"
#include "scene/SceneBuilder.h"

namespace {

// Stores bytes as an app-data chunk under this tool's owner, with a utility super class and the
// given sub id. The host takes over the buffer, so it is allocated with MAX_malloc and never freed
// here.
void Put(Animatable* a, DWORD subId, const void* bytes, DWORD length) {
    void* data = MAX_malloc(length);
    // The copy is skipped for zero length, because an empty vector's data() may be null.
    if (length) std::memcpy(data, bytes, length);
    a->AddAppDataChunk(fen::kOwnerClassId, UTILITY_CLASS_ID, subId, length, data);
}
void PutInt(Animatable* a, DWORD subId, int v) { Put(a, subId, &v, 4); }

class FenTool : public ::testing::Test {
protected:
    void SetUp() override { host.ResetScene(); }
    // Script values made by the calls are collected first, then the scene is emptied for the next
    // test.
    void TearDown() override {
        CollectScriptGarbage();
        host.ResetScene();
    }
    // Calls a function on a node and answers its integer result.
    int Ask(const wchar_t* fn, INode* node) { return CallPrimitive(fn, {MAXNode::intern(node)})->to_int(); }
    // Declared before scene, so host is initialized first and the builder gets a live host.
    MemInterface& host = TheMemInterface();
    zyscene::SceneBuilder scene{host};
};

// Sub id 11 holds flags and sub id 10 the object kind, each as a 4-byte integer. The rows fit bit
// 0 meaning renderable and bit 1 meaning collision shell. For example, flags 2 is binary 10, so
// the node is a shell but not renderable. A missing or short chunk reads as absent, and a node
// without flags counts as renderable. Kind 1 is segments, kind 4 a bounding box, and any other
// kind is neither.
TEST_F(FenTool, PredicatesReadFlagsAndObjectKind) {
    struct Row {
        const char* what;
        std::vector<std::pair<DWORD, std::vector<std::uint8_t>>> chunks;
        int renderable, shell, segments, box;
    };
    const Row rows[] = {
        {"no data", {}, 1, 0, 0, 0},
        {"flags 3", {{11, {3, 0, 0, 0}}}, 1, 1, 0, 0},
        {"flags 2", {{11, {2, 0, 0, 0}}}, 0, 1, 0, 0},
        {"flags 0", {{11, {0, 0, 0, 0}}}, 0, 0, 0, 0},
        {"flags of 3 bytes count as absent", {{11, {0, 0, 0}}}, 1, 0, 0, 0},
        {"segments", {{10, {1, 0, 0, 0}}}, 1, 0, 1, 0},
        {"bounding box", {{10, {4, 0, 0, 0}}}, 1, 0, 0, 1},
        {"kind of 2 bytes counts as absent", {{10, {4, 0}}}, 1, 0, 0, 0},
        {"other kind", {{10, {2, 0, 0, 0}}}, 1, 0, 0, 0},
        {"other owner sub id", {{12, {0, 0, 0, 0}}}, 1, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row gets its own box so chunks from earlier rows cannot leak into later ones.
        INode* n = scene.Box(r.what);
        for (const auto& [sub, bytes] : r.chunks) Put(n, sub, bytes.data(), DWORD(bytes.size()));
        EXPECT_EQ(Ask(L"IsRenderable", n), r.renderable);
        EXPECT_EQ(Ask(L"IsCollisionShell", n), r.shell);
        EXPECT_EQ(Ask(L"IsCollisionSegments", n), r.segments);
        EXPECT_EQ(Ask(L"IsBoundingBox", n), r.box);
    }
}

TEST_F(FenTool, ChunksOfOtherOwnersAreNotRead) {
    INode* n = scene.Box("Box");
    int shell = 2;
    void* data = MAX_malloc(4);
    std::memcpy(data, &shell, 4);
    // The chunk would mean a collision shell under the utility super class, but it is stored under
    // the helper one. It must be ignored, so the node answers as if it had no data.
    n->AddAppDataChunk(fen::kOwnerClassId, HELPER_CLASS_ID, 11, 4, data);
    EXPECT_EQ(Ask(L"IsCollisionShell", n), 0);
    EXPECT_EQ(Ask(L"IsRenderable", n), 1);
}

TEST_F(FenTool, UndefinedAndOtherValuesAnswerZero) {
    for (const wchar_t* fn : {L"IsRenderable", L"IsCollisionShell", L"IsCollisionSegments", L"IsBoundingBox"}) {
        SCOPED_TRACE(ToUTF8(fn));
        // Arguments that are not nodes answer 0 rather than raising an error.
        EXPECT_EQ(CallPrimitive(fn, {&undefined})->to_int(), 0);
        EXPECT_EQ(CallPrimitive(fn, {Integer::intern(5)})->to_int(), 0);
    }
    EXPECT_EQ(MSTR(CallPrimitive(L"GetFenMatType", {&undefined})->to_string()), MSTR());
    EXPECT_EQ(MSTR(CallPrimitive(L"GetFenMatType", {Integer::intern(5)})->to_string()), MSTR());
}

TEST_F(FenTool, MaterialTypeNameIsUtf8UpToTheFirstZero) {
    INode* n = scene.Box("Box");
    // A node without a sub-id-0 chunk gets the default name as spelled here.
    EXPECT_EQ(MSTR(CallPrimitive(L"GetFenMatType", {MAXNode::intern(n)})->to_string()), MSTR(L"Standart"));
    const char name[] = "Gl\xc3\xa4s\0junk";
    // sizeof counts the closing zero, so the chunk is 10 bytes. Reading stops at the first zero
    // and drops "junk". The bytes c3 a4 decode from UTF-8 as ä.
    Put(n, 0, name, sizeof(name));
    EXPECT_EQ(MSTR(CallPrimitive(L"GetFenMatType", {MAXNode::intern(n)})->to_string()), MSTR(L"Gl\u00e4s"));
    // Without a terminating zero the chunk's length ends the text.
    StdMat2* m = scene.StandardMaterial("Wood");
    Put(m, 0, "Metal", 5);
    EXPECT_EQ(MSTR(CallPrimitive(L"GetFenMatType", {MAXMaterial::intern(m)})->to_string()), MSTR(L"Metal"));
    // An empty chunk that is present gives an empty name, not the default.
    Put(m, 0, "", 0);
    EXPECT_EQ(MSTR(CallPrimitive(L"GetFenMatType", {MAXMaterial::intern(m)})->to_string()), MSTR());
}

TEST_F(FenTool, WrongArgumentCountNamesTheFunction) {
    INode* n = scene.Box("Box");
    for (const wchar_t* fn :
         {L"IsRenderable", L"IsCollisionShell", L"IsCollisionSegments", L"IsBoundingBox", L"GetFenMatType"}) {
        SCOPED_TRACE(ToUTF8(fn));
        // Both too few and too many arguments must raise the error.
        for (int count : {0, 2}) {
            std::vector<Value*> args(std::size_t(count), MAXNode::intern(n));
            try {
                CallPrimitive(fn, args);
                // Reached only when the call returns instead of throwing.
                ADD_FAILURE() << "no argument-count error";
            } catch (const ArgCountError& e) {
                EXPECT_EQ(e.function, MSTR(fn));
                EXPECT_EQ(e.got, count);
                EXPECT_EQ(e.wanted, 1);
            }
        }
    }
}

} // namespace
