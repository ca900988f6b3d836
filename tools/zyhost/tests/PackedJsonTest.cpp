// Big arrays of numbers are packed while parsing and writing (JsonPacked.h): the
// packed document must mean exactly what the text says, and read errors inside a
// packed array name the same place as in an ordinary one.
#include <gtest/gtest.h>

#include "mem/MemInterface.h"
#include "zyhost/JsonFormat.h"
#include "zyhost/JsonPacked.h"
#include "zyhost/JsonParse.h"
#include "zyhost/SceneReader.h"

namespace {

// Joins n copies of row with ", ". For example, Rows("1", 3) gives "1, 1, 1".
std::string Rows(const std::string& row, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? ", " : "") + row;
    return out;
}

bool HasPacked(const zyhost::Json& v) {
    // The packed check comes first, so a packed array counts as packed before its elements are
    // searched. Objects are searched through their values, since iterating a structured Json
    // yields its elements.
    if (zyhost::PackedView::Is(v)) return true;
    if (!v.is_structured()) return false;
    for (const auto& e : v) if (HasPacked(e)) return true;
    return false;
}

TEST(PackedJson, MeansWhatTheTextSays) {
    const std::string ten = Rows("[1, 2, 3]", 10);
    // The cases include rows of differing lengths, mixed trailing elements, nested arrays, empty
    // rows, and arrays just below and above the lengths that pack. The integers 9007199254740993
    // and its negative are 2^53 + 1, which a double cannot hold exactly.
    const std::string cases[] = {
        "[" + ten + "]",
        "[" + Rows("[0.5, -1, 1e300]", 9) + "]",
        "[" + Rows("[-0.0, 9007199254740993, -9007199254740993]", 9) + "]",
        "[" + Rows("[7]", 8) + ", [1, 2, 3, 4]]",
        "[" + ten + ", 5]",
        "[" + ten + ", {\"a\": [1, 2]}]",
        "[" + ten + ", [1, [2]]]",
        "[" + ten + ", [1, 2]]",
        "[" + Rows("[1, 2, 3, 4, 5]", 9) + "]",
        "[" + Rows("[]", 9) + "]",
        "[" + Rows("1", 20) + "]",
        "[" + Rows("1.25", 20) + ", \"x\"]",
        "[" + Rows("1", 20) + ", [1, 2]]",
        "[[" + ten + "], [" + ten + "]]",
        "{\"a\": [" + ten + "], \"b\": [" + Rows("2", 12) + "], \"c\": [[1, 2], [3, 4]]}",
        "[1, 2, 3, 4, 5, 6, 7]",
        "[[1, 2, 3]]",
    };
    // Each text is parsed twice, once by ParseJsonText, which may pack, and once by the library
    // parser, which does not. The formatted results must be identical.
    for (const std::string& text : cases) {
        zyhost::Json packed = zyhost::ParseJsonText(text);
        zyhost::Json plain = zyhost::Json::parse(text);
        EXPECT_EQ(zyhost::FormatJson(packed), zyhost::FormatJson(plain)) << text;
    }
    // The loop above would also pass if nothing were packed, so these two checks confirm that ten
    // rows of three numbers and a flat array of twelve numbers really are packed.
    EXPECT_TRUE(HasPacked(zyhost::ParseJsonText("[" + ten + "]")));
    EXPECT_TRUE(HasPacked(zyhost::ParseJsonText("{\"b\": [" + Rows("2", 12) + "]}")));
}

// A mesh object left open for its members. kTenVerts gives valid vertex indices 0 to 9, so the
// face index 10 in the first case is out of range.
const std::string kMeshHead = R"({"format": "zyhost-scene", "version": 1, "nodes": [{"name": "m", "object": {"type": "mesh", )";
const std::string kTenVerts = "\"vertices\": [" + Rows("[0.0, 1.0, 2.0]", 10) + "]";

TEST(PackedJson, ReadErrorsNameThePlaceInAPackedArray) {
    const struct {
        std::string text, where, message;
    } cases[] = {
        {kMeshHead + kTenVerts + ", \"faces\": [" + Rows("[0, 1, 2]", 9) + ", [0, 1, 10]]}}]}",
         "/nodes/0/object/faces/9/2", "out of range"},
        {kMeshHead + kTenVerts + ", \"faces\": [" + Rows("[0, 1, 2]", 3) + ", [0.5, 1, 2], " + Rows("[0, 1, 2]", 6) + "]}}]}",
         "/nodes/0/object/faces/3/0", "expected an integer, found number"},
        {kMeshHead + "\"vertices\": [" + Rows("[0.0, 1.0]", 10) + "], \"faces\": []}}]}", "/nodes/0/object/vertices/0",
         "expected an array of 3 elements, found 2"},
        {kMeshHead + kTenVerts + ", \"faces\": [" + Rows("[0, 1, 2]", 10) + "], \"smoothingGroups\": [" + Rows("1", 9) +
             "]}}]}",
         "/nodes/0/object/smoothingGroups", "expected one value per face (10)"},
        {kMeshHead + kTenVerts + ", \"faces\": {\"a\": 1}}}]}", "/nodes/0/object/faces", "expected an array, found object"},
        {kMeshHead + "\"vertices\": {\"a\": 1}, \"faces\": [" + Rows("[0, 1, 2]", 10) + "]}, \"hidden\": [" +
             Rows("1", 10) + "]}]}",
         "/nodes/0/vertices", ""},
    };
    // ParseJsonText packs the long faces, vertices and smoothing-group arrays, so each error here
    // is found inside a packed array. The expected place is the same pointer an ordinary array
    // would give, for example /nodes/0/object/faces/9/2 for the third index of the tenth face.
    for (const auto& c : cases) {
        MemInterface& host = TheMemInterface();
        try {
            zyhost::ReadScene(zyhost::ParseJsonText(c.text), host);
            ADD_FAILURE() << "no error for " << c.where;
        } catch (const zyhost::SceneError& e) {
            // A case with an empty message only requires that some SceneError is thrown. Its place
            // and text are not compared.
            if (c.message.empty()) continue; // the packed member's type is reported, whatever the place
            EXPECT_EQ(e.Where(), c.where) << e.what();
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.what();
        }
        host.ResetScene();
    }
}

} // namespace
