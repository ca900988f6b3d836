/*
 * Implements the five commands on top of the reader, checker, JSON, statistics, differ and model
 * builder, each turning its options into file reads, work and console output. withFile wraps every
 * step that can fail on input, so the raised message names the file; the CLI layer turns such a
 * message into status 1. Build checks its own image with the same checker as check before writing,
 * so a file that check would reject is never produced. Check and diff print at most --max entries
 * but always report the full count.
 */
#include "zym/Commands.h"

#include <cstring>

#include "io/MemBinaryFileW.h"
#include "zym/Checker.h"
#include "zym/DescriptionJson.h"
#include "zym/Differ.h"
#include "zym/FileReader.h"
#include "zym/Files.h"
#include "zym/JsonText.h"
#include "zym/ModelBuilder.h"
#include "zym/Statistics.h"

namespace zym {
namespace {

// Runs `read` on a file's bytes; a failure's message gains the file's name.
template <class F>
auto withFile(const std::string& path, F read)
{
    // Works for lambdas that return a value and for those that return void alike; other exception
    // types pass through unchanged.
    try {
        return read();
    } catch (const zy::ExtException& e) {
        ZY_THROW(displayName(path) + ": " + e.message());
    }
}

Description readModel(const std::string& path, const Console& c)
{
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    c.progress("read " + std::to_string(bytes.size()) + " bytes of " + displayName(path));
    return withFile(path, [&] { return readDescription(bytes); });
}

void writeText(const std::string& path, const std::string& text, const Console& c)
{
    // The command's out stream goes along with the path, which may be "-" for standard output.
    writeFileBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), c.out);
}

// "byte 120, RenderNode 'hull': message"
std::string problemText(const Problem& p)
{
    std::string s = "byte " + std::to_string(p.offset);
    if (!p.node.empty())
        s += ", " + p.node;
    return s + ": " + p.message;
}

// A max of 0 lists all. shown(250, 0) is 250, shown(250, 100) is 100 and shown(3, 100) is 3.
std::size_t shown(std::size_t count, std::size_t max) { return max == 0 ? count : std::min(count, max); }

// The bytes of the file a description makes. The text, the description and
// the model each go as soon as the next stage has what it needs.
std::vector<std::uint8_t> buildImage(const BuildOptions& o, const Console& c)
{
    // The nested scopes set the peak memory. The JSON text is released once parsed, the
    // description once the model is built, and the model once its image is written, before the
    // buffer is returned.
    io::MemBinaryFileW image;
    {
        std::uint16_t version = 0;
        zy::Ref<model::RootNode> root;
        {
            Description d;
            {
                const std::vector<std::uint8_t> text = readFileBytes(o.input);
                c.progress("read " + std::to_string(text.size()) + " bytes of " + displayName(o.input));
                d = withFile(o.input, [&] { return parseDescription(text, text.capacity()); });
            }
            c.progress("parsed the description");
            // Taken before the description goes out of scope. --format-version, when given, wins
            // over the description's own version.
            version = o.formatVersion.value_or(d.version);
            root = withFile(o.input, [&] { return buildModel(d); });
        }
        c.progress("built the model");
        withFile(o.input, [&] { root->writeImage(image, version); });
    }
    return image.buffer();
}

} // namespace

int runBuild(const BuildOptions& o, const Console& c)
{
    const std::vector<std::uint8_t> bytes = buildImage(o, c);
    // What the check would refuse is never written.
    const std::vector<Problem> problems = checkFile(bytes);
    if (!problems.empty()) {
        // Only the first problem is quoted; with 3 problems the message ends "(and 2 more
        // problem(s))".
        std::string message = "the model would make an invalid file: " + problemText(problems[0]);
        if (problems.size() > 1)
            message += zy::format(" (and %zu more problem(s))", problems.size() - 1);
        // Thrown before writeFileBytes, so no output file is written.
        ZY_THROW(displayName(o.input) + ": " + message);
    }
    c.progress("checked " + std::to_string(bytes.size()) + " bytes");
    writeFileBytes(o.output, bytes, c.out);
    c.progress("wrote " + displayName(o.output, true));
    return 0;
}

int runDump(const DumpCommandOptions& o, const Console& c)
{
    DumpOptions options;
    options.summary = o.summary;
    const Description d = readModel(o.input, c);
    const std::string text = withFile(o.input, [&] { return jsonText(toJson(d, options)); });
    writeText(o.output, text, c);
    return 0;
}

int runCheck(const CheckOptions& o, const Console& c)
{
    // Reads the raw bytes without readModel. checkFile reports an unreadable file as a problem
    // itself, so no exception arises here and no progress line is printed.
    const std::vector<std::uint8_t> bytes = readFileBytes(o.input);
    const std::vector<Problem> problems = checkFile(bytes);
    const std::size_t listed = shown(problems.size(), o.max);
    const std::string name = displayName(o.input);
    if (o.json) {
        Json j;
        j["file"] = name;
        j["ok"] = problems.empty();
        // The count covers all problems, while the list holds only the first `listed` ones.
        j["problem_count"] = problems.size();
        Json list = Json::array();
        for (std::size_t i = 0; i < listed; ++i) {
            Json p;
            p["offset"] = problems[i].offset;
            p["node"] = problems[i].node;
            p["message"] = problems[i].message;
            list.push_back(std::move(p));
        }
        j["problems"] = std::move(list);
        // The replace handler substitutes invalid UTF-8 in names or messages instead of throwing
        // during dump.
        c.out << j.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    } else if (!c.quiet) {
        if (problems.empty())
            c.out << name << ": ok\n";
        for (std::size_t i = 0; i < listed; ++i)
            c.out << name << ": " << problemText(problems[i]) << '\n';
        if (!problems.empty())
            c.out << name << ": " << problems.size() << " problem(s)"
                  << (listed < problems.size() ? zy::format(", %zu shown (--max 0 lists all)", listed) : "")
                  << '\n';
    }
    // Status 1 for any problem, whether or not it was shown.
    return problems.empty() ? 0 : 1;
}

int runStats(const StatsOptions& o, const Console& c)
{
    const Statistics stats = buildStatistics(readModel(o.input, c));
    if (o.json)
        c.out << statisticsJson(stats).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    else
        printStatistics(stats, c.out);
    return 0;
}

int runDiff(const DiffCommandOptions& o, const Console& c)
{
    DiffOptions options;
    options.tolerance = o.tolerance;
    // The vertex tolerance falls back to the general one, so --tolerance 0.01 alone also applies
    // 0.01 to vertex components.
    options.vertexTolerance = o.vertexTolerance.value_or(o.tolerance);
    const Description a = readModel(o.a, c);
    // a must pass requireDescribable before b is even read, so a failure names the file at fault.
    withFile(o.a, [&] { requireDescribable(a); });
    const Description b = readModel(o.b, c);
    withFile(o.b, [&] { requireDescribable(b); });
    const std::vector<Difference> differences = diffDescriptions(a, b, options);
    const std::size_t listed = shown(differences.size(), o.max);
    if (o.json) {
        Json j;
        j["identical"] = differences.empty();
        j["difference_count"] = differences.size();
        Json list = Json::array();
        for (std::size_t i = 0; i < listed; ++i)
            list.push_back(Json{{"where", differences[i].where}, {"what", differences[i].what}});
        j["differences"] = std::move(list);
        c.out << j.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    } else if (!c.quiet) {
        if (differences.empty())
            c.out << "identical\n";
        for (std::size_t i = 0; i < listed; ++i)
            c.out << differences[i].where << ": " << differences[i].what << '\n';
        if (!differences.empty())
            c.out << differences.size() << " difference(s)"
                  << (listed < differences.size() ? zy::format(", %zu shown (--max 0 lists all)", listed) : "")
                  << '\n';
    }
    // As with check, status 1 reports differences and 0 means identical.
    return differences.empty() ? 0 : 1;
}

} // namespace zym
