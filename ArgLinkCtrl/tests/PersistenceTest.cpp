// Scene-file chunks of a controller: the bytes written, the round trip, and damaged
// data that must load without writing outside the track lists.
#include <cstring>

#include "ArgLinkTestSupport.h"
#include "mem/ChunkStreams.h"

namespace arglink_test {
namespace {

using Persistence = ArgLinkTest;
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, unsigned v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// A data chunk: id, length including the 6 header bytes, body.
void Chunk(Bytes& b, unsigned id, const Bytes& body) {
    Put16(b, id);
    Put32(b, std::uint32_t(body.size() + 6));
    b.insert(b.end(), body.begin(), body.end());
}
Bytes Int(int v) {
    Bytes b;
    Put32(b, std::uint32_t(v));
    return b;
}
// UTF-16 code units and a terminating zero.
Bytes Wide(const std::u16string& s) {
    Bytes b;
    for (char16_t c : s) Put16(b, c);
    Put16(b, 0);
    return b;
}

TEST_F(Persistence, SavesCountThenArgumentAndNamePerTrack) {
    auto* c = Make<FloatArgBasedControl>();
    c->AppendNewTrack();
    c->AppendNewTrack();
    c->SetTrackArgument(0, 2);
    c->SetTrackName(0, L"Door");
    c->SetTrackArgument(1, -1);
    c->SetTrackName(1, L"");
    MemSave save;
    ASSERT_EQ(c->Save(&save), IO_OK);
    ASSERT_TRUE(save.Ok());
    Bytes expected;
    Chunk(expected, 0x1010, Int(2));
    Chunk(expected, 0x1050, Int(2));
    Chunk(expected, 0x1030, Wide(u"Door"));
    Chunk(expected, 0x1050, Int(-1));
    Chunk(expected, 0x1040, {});
    EXPECT_EQ(save.Bytes(), expected);
}

TEST_F(Persistence, LoadRestoresCountArgumentsAndNamesIncludingEmptyOnes) {
    auto* c = Make<VisibilityArgBasedControl>();
    for (int i = 0; i < 3; ++i) c->AppendNewTrack();
    c->SetTrackArgument(0, 3);
    c->SetTrackName(0, L"Hatch \u00e9");
    c->SetTrackName(1, L"");
    c->SetTrackArgument(2, 12);
    c->SetActiveTrack(2);
    MemSave save;
    ASSERT_EQ(c->Save(&save), IO_OK);

    auto* loaded = holder->Hold(new VisibilityArgBasedControl(true));
    MemLoad load(save.Bytes());
    ASSERT_EQ(loaded->Load(&load), IO_OK);
    ASSERT_EQ(loaded->NumTracks(), 3);
    EXPECT_EQ(loaded->GetActiveTrack(), -1);
    EXPECT_FALSE(loaded->IsDisabled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded->GetTrackArgument(i), c->GetTrackArgument(i)) << i;
        EXPECT_EQ(loaded->GetTrackName(i), c->GetTrackName(i)) << i;
    }
    EXPECT_EQ(loaded->NumRefs(), 4); // the host restores tracks and static controller next
}

struct Damaged {
    const char* what;
    Bytes bytes;
    IOResult result;
    int tracks;
    std::vector<int> arguments;
    std::vector<MSTR> names;
};

std::vector<Damaged> DamagedCases() {
    std::vector<Damaged> cases;
    {
        Bytes b; // names and arguments beyond the count are dropped
        Chunk(b, 0x1010, Int(1));
        Chunk(b, 0x1050, Int(4));
        Chunk(b, 0x1030, Wide(u"one"));
        Chunk(b, 0x1050, Int(5));
        Chunk(b, 0x1030, Wide(u"two"));
        Chunk(b, 0x1040, {});
        cases.push_back({"surplus", b, IO_OK, 1, {4}, {L"one"}});
    }
    {
        Bytes b; // no count: nothing to fill
        Chunk(b, 0x1050, Int(4));
        Chunk(b, 0x1030, Wide(u"lost"));
        cases.push_back({"no count", b, IO_OK, 0, {}, {}});
    }
    {
        Bytes b; // names before the count are counted but dropped
        Chunk(b, 0x1030, Wide(u"early"));
        Chunk(b, 0x1010, Int(2));
        Chunk(b, 0x1030, Wide(u"second"));
        cases.push_back({"count late", b, IO_OK, 2, {0, 0}, {L"Event", L"second"}});
    }
    {
        Bytes b; // unknown chunks are skipped
        Chunk(b, 0x1010, Int(1));
        Chunk(b, 0x7777, Int(1));
        Chunk(b, 0x1050, Int(9));
        cases.push_back({"unknown chunk", b, IO_OK, 1, {9}, {L"Event"}});
    }
    {
        Bytes b; // a count chunk of two bytes
        Chunk(b, 0x1010, Bytes{2, 0});
        cases.push_back({"short count", b, IO_ERROR, 0, {}, {}});
    }
    {
        Bytes b;
        Chunk(b, 0x1010, Int(-3));
        cases.push_back({"negative count", b, IO_ERROR, 0, {}, {}});
    }
    {
        Bytes b; // a huge count is a damaged file, not a reason to allocate gigabytes
        Chunk(b, 0x1010, Int(0x7fffffff));
        cases.push_back({"huge count", b, IO_ERROR, 0, {}, {}});
    }
    {
        Bytes b;
        Chunk(b, 0x1010, Int(1));
        Chunk(b, 0x1050, Bytes{1});
        cases.push_back({"short argument", b, IO_ERROR, 1, {0}, {L"Event"}});
    }
    {
        Bytes b; // a chunk header cut off
        Chunk(b, 0x1010, Int(1));
        b.push_back(0x50);
        b.push_back(0x10);
        b.push_back(0x20);
        cases.push_back({"truncated header", b, IO_ERROR, 1, {0}, {L"Event"}});
    }
    {
        Bytes b; // a length running past the end
        Chunk(b, 0x1010, Int(1));
        Put16(b, 0x1030);
        Put32(b, 100);
        Put16(b, 'a');
        cases.push_back({"truncated name", b, IO_ERROR, 1, {0}, {L"Event"}});
    }
    return cases;
}

TEST_F(Persistence, DamagedChunksLoadWithinTheLists) {
    for (const Damaged& d : DamagedCases()) {
        SCOPED_TRACE(d.what);
        auto* c = holder->Hold(new FloatArgBasedControl(true));
        MemLoad load(d.bytes);
        EXPECT_EQ(c->Load(&load), d.result);
        ASSERT_EQ(c->NumTracks(), d.tracks);
        for (int i = 0; i < d.tracks; ++i) {
            EXPECT_EQ(c->GetTrackArgument(i), d.arguments[std::size_t(i)]);
            EXPECT_EQ(c->GetTrackName(i), d.names[std::size_t(i)]);
        }
        EXPECT_FLOAT_EQ(FloatAt(c, 0), 0.f); // parts not restored yet: nothing to evaluate
    }
}

TEST_F(Persistence, ReferencesOfAnotherValueTypeAreNotKept) {
    // As a damaged scene file would restore them.
    auto* c = holder->Hold(new FloatArgBasedControl(true));
    Bytes b;
    Chunk(b, 0x1010, Int(1));
    MemLoad load(b);
    ASSERT_EQ(c->Load(&load), IO_OK);
    EXPECT_EQ(c->ReplaceReference(0, NewLinearPositionControl()), REF_SUCCEED);
    EXPECT_EQ(c->GetTrackController(0), nullptr);
    EXPECT_EQ(c->ReplaceReference(1, NewLinearFloatControl()), REF_SUCCEED);
    EXPECT_NE(c->GetReference(1), nullptr);
    SetFloat(static_cast<Control*>(c->GetReference(1)), 0, 2.f);
    EXPECT_FLOAT_EQ(FloatAt(c, 0), 2.f);
}

} // namespace
} // namespace arglink_test
