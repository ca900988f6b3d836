// Evaluation of property text: value lists, failures and the bounds that keep
// untrusted text from hurting the host.
#include "TestSupport.h"

#include <fstream>
#include <iterator>
#include <new>

#include "TextEnvironment.h"

namespace {

using lu::ValueList;
using lu::test::RecordingHandler;
using lu::test::throwsMessage;
using lu::test::throwsMessageStartingWith;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

class ParseTest : public testing::Test {
protected:
    // Parses `text` into the recorder and returns the recorded fields.
    const std::map<zy::string, ValueList>& fieldsOf(const zy::string& text)
    {
        script->parse(text, {recorder});
        return recorder->fields;
    }

    void expectParseThrows(const zy::string& text, const std::string& message)
    {
        EXPECT_THAT([&] { script->parse(text, {recorder}); }, throwsMessage(message)) << text;
    }

    std::unique_ptr<lu::PropertyScript> script = lu::test::loadedScript();
    zy::Ref<RecordingHandler> recorder = zy::makeRef<RecordingHandler>();
};

TEST_F(ParseTest, EmptyTextEvaluatesNothing)
{
    EXPECT_TRUE(fieldsOf("").empty());
    // Not even the chunk runs: an empty text is not "p={};".
    EXPECT_EQ(lua_gettop(script->state()), 0);
}

TEST_F(ParseTest, PlainValuesBecomeValueLists)
{
    const auto& fields = fieldsOf(
        "a = 1.5, b = true; c = false, d = \"2\", e = 'text', f = 1/3, g = 1e20, h = 0x10, i = \" 7 \", j = ''");
    EXPECT_THAT(fields.at("a"), ElementsAre("float", "1.5"));
    EXPECT_THAT(fields.at("b"), ElementsAre("float", "1.0"));
    EXPECT_THAT(fields.at("c"), ElementsAre("float", "0.0"));
    // Lua reads "2" as a number.
    EXPECT_THAT(fields.at("d"), ElementsAre("float", "2"));
    EXPECT_THAT(fields.at("e"), ElementsAre("string", "text"));
    // Numbers are written with 14 significant digits.
    EXPECT_THAT(fields.at("f"), ElementsAre("float", "0.33333333333333"));
    EXPECT_THAT(fields.at("g"), ElementsAre("float", "1e+20"));
    EXPECT_THAT(fields.at("h"), ElementsAre("float", "16"));
    // A numeric string is written as the number Lua reads from it.
    EXPECT_THAT(fields.at("i"), ElementsAre("float", "7"));
    EXPECT_THAT(fields.at("j"), ElementsAre("string", ""));
}

TEST_F(ParseTest, TablesAreFlattenedDepthFirst)
{
    const auto& fields = fieldsOf(
        "a = {'x', {1, {2, 'y'}, 3}, 4}, b = animation_vec2(0, 1, vec2(2, 3)), c = {1, true, print, 2}");
    EXPECT_THAT(fields.at("a"), ElementsAre("x", "1", "2", "y", "3", "4"));
    EXPECT_THAT(fields.at("b"), ElementsAre("animation_vec2", "0", "1", "vec2", "2", "3"));
    // Entries that are neither strings, numbers nor tables are skipped.
    EXPECT_THAT(fields.at("c"), ElementsAre("1", "2"));
}

TEST_F(ParseTest, ValueFunctionsAndLuaExpressionsAreAvailable)
{
    const auto& fields = fieldsOf("a = vec3(1, 2 * 3, math.floor(2.5)), b = string('s'), "
                                  "c = string.format('%d', 5), d = ('ab'):rep(2)");
    EXPECT_THAT(fields.at("a"), ElementsAre("vec3", "1", "6", "2"));
    EXPECT_THAT(fields.at("b"), ElementsAre("string", "s"));
    EXPECT_THAT(fields.at("c"), ElementsAre("float", "5"));
    EXPECT_THAT(fields.at("d"), ElementsAre("string", "abab"));
}

TEST_F(ParseTest, ReachesEveryFieldWhateverTheirOrderInTheText)
{
    fieldsOf("z = 1, a = 2, m = 3, [\"with space\"] = 4");
    EXPECT_THAT(recorder->order, UnorderedElementsAre("z", "a", "m", "with space"));
    // The later of two assignments of one name wins.
    EXPECT_THAT(fieldsOf("k = 1, k = 2").at("k"), ElementsAre("float", "2"));
}

TEST_F(ParseTest, NumericKeysAreNamedByTheirNumber)
{
    // Many numeric keys force the array part and the hash part; the iteration
    // must survive naming each of them.
    const auto& fields = fieldsOf("5, 'six', [20] = 7, [2.5] = 8, name = 9, 11, 12, 13, 14, 15, 16, 17, 18");
    EXPECT_EQ(fields.size(), 13u);
    EXPECT_THAT(fields.at("1"), ElementsAre("float", "5"));
    EXPECT_THAT(fields.at("2"), ElementsAre("string", "six"));
    EXPECT_THAT(fields.at("20"), ElementsAre("float", "7"));
    EXPECT_THAT(fields.at("2.5"), ElementsAre("float", "8"));
    EXPECT_THAT(fields.at("name"), ElementsAre("float", "9"));
    EXPECT_THAT(fields.at("10"), ElementsAre("float", "18"));
}

TEST_F(ParseTest, KeysWithoutTextAreRejected)
{
    expectParseThrows("[true] = 1", "Invalid variable name: a key of type 'boolean'.");
    expectParseThrows("[{}] = 1", "Invalid variable name: a key of type 'table'.");
}

TEST_F(ParseTest, ValuesWithoutAValueListAreRejected)
{
    for (const char* text : {"x = {}", "x = {{}}", "x = print", "x = {true}", "x = coroutine.create(function() end)"})
        expectParseThrows(text, "Invalid right side of expression for variable: 'x'.");
    // A table constructor drops a nil value: there is no field x to complain about.
    EXPECT_TRUE(fieldsOf("x = nil").empty());
}

TEST_F(ParseTest, LuaErrorsBecomeParserErrors)
{
    expectParseThrows("a = 1 b = 2", "Parser error:[string \"p={a = 1 b = 2};\"]:1: '}' expected near 'b'.");
    expectParseThrows("a = undefined_function(1)",
                      "Parser error:[string \"p={a = undefined_function(1)};\"]:1: "
                      "attempt to call global 'undefined_function' (a nil value).");
    expectParseThrows("a = error({})", "Parser error:(error object is a table value).");
    // The chunk can replace p with something that is not a table.
    expectParseThrows("} p = 5 q = {", "Parser error.");
    EXPECT_EQ(lua_gettop(script->state()), 0);
}

TEST_F(ParseTest, FieldsBeforeAFailureAreKept)
{
    // Lua visits the array part (the positional fields) before named fields.
    EXPECT_THAT([&] { fieldsOf("10, 20, bad = {}"); },
                throwsMessage("Invalid right side of expression for variable: 'bad'."));
    EXPECT_THAT(recorder->order, ElementsAre("1", "2"));
    EXPECT_EQ(lua_gettop(script->state()), 0);
}

TEST_F(ParseTest, FirstAcceptingHandlerTakesTheField)
{
    struct OnlyName : lu::FuncHandler {
        explicit OnlyName(std::string n) : name(std::move(n)) {}
        bool canHandle(const zy::string& field, const ValueList&) const override { return field == name; }
        void handle(const zy::string& field, const ValueList&) override { taken.push_back(field); }
        std::string name;
        std::vector<std::string> taken;
    };
    auto onlyA = zy::makeRef<OnlyName>("a");
    auto alsoA = zy::makeRef<OnlyName>("a");
    script->parse("a = 1, b = 2", {onlyA, alsoA});
    EXPECT_THAT(onlyA->taken, ElementsAre("a"));
    EXPECT_TRUE(alsoA->taken.empty());
}

TEST_F(ParseTest, HandlerErrorsPropagateAndLeaveTheStackEmpty)
{
    struct Throwing : lu::FuncHandler {
        bool canHandle(const zy::string&, const ValueList&) const override { return true; }
        void handle(const zy::string& name, const ValueList&) override { ZY_THROW("refused " + name); }
    };
    EXPECT_THAT([&] { script->parse("a = 1", {zy::makeRef<Throwing>()}); }, throwsMessage("refused a"));
    EXPECT_EQ(lua_gettop(script->state()), 0);
}

TEST_F(ParseTest, TextCannotReachFilesProcessesOrTheGlobals)
{
    for (const char* text : {"x = os.time()", "x = io.open('f')", "x = loadstring('return 1')()",
                             "x = require('os')", "x = _G.os", "x = getfenv(0)", "x = debug.getinfo(1)",
                             "x = dofile('f')", "x = package.loaded.os",
                             "x = collectgarbage('stop')", "x = xpcall(print, print)", "x = newproxy(true)"}) {
        EXPECT_THAT([&] { fieldsOf(text); }, throwsMessageStartingWith("Parser error:")) << text;
    }
}

TEST_F(ParseTest, AssignmentsToGlobalsStayInTheirOwnEvaluation)
{
    // One node's text must not break the value functions for the next node.
    fieldsOf("x = (function() vec2 = nil; leaked = 1; return 1 end)()");
    EXPECT_THAT(fieldsOf("y = vec2(1, 2), z = leaked or 'absent'").at("z"), ElementsAre("string", "absent"));
    EXPECT_THAT(recorder->fields.at("y"), ElementsAre("vec2", "1", "2"));
}

TEST_F(ParseTest, EndlessLoopsAreStopped)
{
    const char* loops[] = {
        "x = (function() while true do end end)()",
        // A pcall in the text cannot swallow the stop.
        "x = (function() while true do pcall(function() while true do end end) end end)()",
        "x = (function() while true do pcall(function() while true do pcall(function() while true do end end) end end) end end)()",
        "x = (function() while true do coroutine.resume(coroutine.create(function() while true do end end)) end end)()",
    };
    for (const char* text : loops)
        EXPECT_THAT([&] { fieldsOf(text); },
                    throwsMessageStartingWith("Parser error:evaluation stopped after"))
            << text;
    // The state is fine afterwards.
    EXPECT_THAT(fieldsOf("a = vec2(1, 2)").at("a"), ElementsAre("vec2", "1", "2"));
}

TEST_F(ParseTest, MemoryHungryTextFailsInsteadOfExhaustingTheHost)
{
    EXPECT_THAT([&] { fieldsOf("x = ('x'):rep(2^30)"); }, throwsMessage("Parser error:not enough memory."));
    // Repeating an empty string costs nothing, however often.
    EXPECT_THAT(fieldsOf("e = string.rep('', 2^50)").at("e"), ElementsAre("string", ""));
    EXPECT_THAT([&] { fieldsOf("x = (function() local t = {} for i = 1, 2^30 do t[i] = i end return t end)()"); },
                throwsMessageStartingWith("Parser error:"));
    EXPECT_THAT(fieldsOf("a = 1").at("a"), ElementsAre("float", "1"));
}

TEST_F(ParseTest, PatternsThatWouldExhaustTheStackAreRefused)
{
    EXPECT_THAT([&] { fieldsOf("x = ('a'):rep(100):find(('a?'):rep(100000))"); },
                testing::ThrowsMessage<zy::ExtException>(testing::EndsWith("pattern too complex.")));
    // Ordinary patterns, through the library and through string methods.
    const auto& fields = fieldsOf("a = ('abc'):find('b'), b = string.match('x=12', '%d+'), "
                                  "c = ('a-b'):gsub('%-', '+'), d = ('%%%%'):find('%%%%', 1, true)");
    EXPECT_THAT(fields.at("a"), ElementsAre("float", "2"));
    EXPECT_THAT(fields.at("b"), ElementsAre("float", "12"));
    EXPECT_THAT(fields.at("c"), ElementsAre("string", "a+b"));
    EXPECT_THAT(fields.at("d"), ElementsAre("float", "1"));
}

std::string corpusText(const std::string& name)
{
    std::ifstream in(std::string(ZYMUTILS_CORPUS_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Work done inside library functions (table shifts, sorts and scans, string
// repetition, pattern matching and plain searches) is charged to the budget,
// so each of these stops instead of running for minutes.
TEST_F(ParseTest, LibraryWorkIsChargedToTheBudget)
{
    for (const char* name : {"hostile-cpu-tinsert.txt", "hostile-cpu-maxn.txt", "hostile-cpu-sort.txt",
                             "hostile-cpu-concat.txt", "hostile-cpu-rep.txt", "hostile-pat-backref.txt",
                             "hostile-pat-balance.txt", "hostile-pat-plain-find.txt", "hostile-pat-known.txt",
                             "hostile-pat-qm.txt", "hostile-cpu-next-array.txt", "hostile-cpu-pairs-hash.txt",
                             "hostile-cpu-maxn-sparse.txt"})
        EXPECT_THAT([&] { fieldsOf(corpusText(name)); },
                    throwsMessageStartingWith("Parser error:evaluation stopped after 20000000 instructions"))
            << name;
    // Ordinary uses of the same functions cost little.
    const auto& fields = fieldsOf(
        "a = (function() local t = {} for i = 1, 1000 do table.insert(t, 1, i) end table.sort(t) "
        "return table.concat(t, ',', 1, 3) .. table.maxn(t) end)(), "
        "b = ('key = value'):match('^(%w+)%s*=%s*(.-)%s*$'), c = ('a,b,,c'):gsub(',+', ';'), "
        "d = (function() local n = 0 for w in ('one two three'):gmatch('%a+') do n = n + 1 end return n end)(), "
        // Traversals, whole and step by step, of a table with both parts.
        "e = (function() local t, n = {}, 0 for i = 1, 1000 do t[i] = i t['k' .. i] = i end "
        "for r = 1, 20 do for k, v in pairs(t) do n = n + v end end "
        "local k = next(t) while k do n = n + t[k] k = next(t, k) end return n end)()");
    EXPECT_THAT(fields.at("a"), ElementsAre("string", "1,2,31000"));
    EXPECT_THAT(fields.at("b"), ElementsAre("string", "key"));
    EXPECT_THAT(fields.at("c"), ElementsAre("string", "a;b;c"));
    EXPECT_THAT(fields.at("d"), ElementsAre("float", "3"));
    constexpr int kSumOfBothParts = 2 * 1000 * 1001 / 2;
    EXPECT_THAT(fields.at("e"), ElementsAre("float", std::to_string(21 * kSumOfBothParts)));
}

// What a text hands over is copied out of Lua; those copies are bounded too,
// and running out of memory anywhere is the parser's own error.
TEST_F(ParseTest, ValuesCopiedOutOfLuaAreBounded)
{
    // 100 references to one 16 MiB string: the string fits in the state, its copies do not.
    expectParseThrows(corpusText("hostile-amplify-100x16MiB.txt"),
                      "Right side of expression for variable 'x' is too large.");
    // 4096 references to a 32 MiB string: building it alone may already reach the ceiling.
    EXPECT_THAT([&] { fieldsOf(corpusText("hostile-amplify-4096x32MiB.txt")); },
                testing::ThrowsMessage<zy::ExtException>(
                    testing::AnyOf(testing::StrEq("Right side of expression for variable 'x' is too large."),
                                   testing::StrEq("Parser error:not enough memory."))));
    struct Exhausted : lu::FuncHandler {
        bool canHandle(const zy::string&, const ValueList&) const override { return true; }
        void handle(const zy::string&, const ValueList&) override { throw std::bad_alloc(); }
    };
    EXPECT_THAT([&] { script->parse("a = 1", {zy::makeRef<Exhausted>()}); },
                throwsMessage("Parser error:not enough memory."));
    EXPECT_THAT(fieldsOf("a = ('x'):rep(1000)").at("a")[1].size(), 1000u);
}

// One text cannot change what later texts see: libraries, the value
// functions' string(...) and the string methods stay as they were.
TEST_F(ParseTest, EveryEvaluationSeesPristineLibraries)
{
    EXPECT_THAT([&] { fieldsOf(corpusText("hostile-persist-1-set.txt")); },
                throwsMessageStartingWith("Parser error:"));
    for (const char* attack : {"x = (function() math.floor = function() return 42 end string.rep = nil return 1 end)()",
                               "x = (function() setmetatable(string, nil) return 1 end)()",
                               "x = (function() rawset(table, 'concat', nil) return 1 end)()"})
        try {
            fieldsOf(attack);
        } catch (const zy::ExtException&) {
        }
    const auto& fields = fieldsOf(corpusText("hostile-persist-2-check.txt") + ", t = table.concat({1, 2}, '+')");
    EXPECT_THAT(fields.at("s"), ElementsAre("string", "clean"));
    EXPECT_THAT(fields.at("f"), ElementsAre("float", "2"));
    EXPECT_THAT(fields.at("r"), ElementsAre("string", "abab"));
    EXPECT_THAT(fields.at("t"), ElementsAre("string", "1+2"));
    // Within one text, its own changes hold.
    EXPECT_THAT(fieldsOf("y = (function() math.floor = function() return 7 end return math.floor(1.5) end)()").at("y"),
                ElementsAre("float", "7"));
}

// print reaches the log, but one text writes at most a few kilobytes.
TEST_F(ParseTest, PrintedOutputIsBounded)
{
    testing::internal::CaptureStderr();
    EXPECT_THAT([&] { fieldsOf(corpusText("hostile-print-flood.txt")); },
                throwsMessageStartingWith("Parser error:evaluation stopped after"));
    fieldsOf("x = (function() for i = 1, 100000 do print('line', i) end return 1 end)()");
    fieldsOf("y = (function() print('fresh budget') return 1 end)()");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_LT(printed.size(), 4u * lu::kMaxPrintBytes) << printed.substr(0, 200);
    EXPECT_NE(printed.find("output is dropped"), std::string::npos);
    EXPECT_NE(printed.find("fresh budget"), std::string::npos) << "each evaluation has its own allowance";
}

TEST_F(ParseTest, SelfReferencingAndHugeSharedTablesAreRejected)
{
    expectParseThrows("x = (function() local t = {} t[1] = t return t end)()",
                      "Right side of expression for variable 'x' is nested too deeply.");
    // 2^40 leaves through shared sub-tables: cheap to build, impossible to flatten.
    expectParseThrows("x = (function() local t = {1} for i = 1, 40 do t = {t, t} end return t end)()",
                      "Right side of expression for variable 'x' has too many values.");
}

} // namespace
