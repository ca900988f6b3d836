// Every example of tools/zyhost/README.md runs: each JSON block loads as a scene,
// each Lua block runs on the bundled example (the first is saved as lift.lua, as
// the README says), and each command of a sh block succeeds, run in a fresh folder
// with plugcfg/ standing for the repository's folder. Text blocks (synopses) and
// C++ blocks (declarations) are no examples.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "CliTestSupport.h"

namespace {

using namespace zyhost_test;

struct Block {
    std::string language, text;
    int line;
};

std::vector<Block> CodeBlocks(const std::string& markdown) {
    std::vector<Block> blocks;
    std::istringstream in(markdown);
    std::string line;
    Block* open = nullptr;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.rfind("```", 0) == 0) {
            if (open) {
                open = nullptr;
            } else {
                blocks.push_back(Block{line.substr(3), {}, n});
                open = &blocks.back();
            }
        } else if (open) {
            open->text += line + "\n";
        }
    }
    return blocks;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w.rfind("plugcfg/", 0) == 0 ? ZY_PLUGCFG_DIR + w.substr(7) : w);
    return words;
}

TEST(Readme, EveryExampleRuns) {
    std::vector<Block> blocks = CodeBlocks(ReadFile(ZYHOST_README));
    std::filesystem::path folder = TempPath("readme");
    std::filesystem::create_directories(folder);
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::string example = std::string(ZY_PLUGCFG_DIR) + "/scenes/example.json";
    int run = 0, lua = 0;
    for (const Block& b : blocks) {
        SCOPED_TRACE("README.md line " + std::to_string(b.line));
        if (b.language == "json") {
            WriteFile("block.json", b.text);
            RunResult r = Zyhost({"scene", "block.json"});
            EXPECT_EQ(r.status, 0) << r.err;
            ++run;
        } else if (b.language == "lua") {
            std::string name = lua++ == 0 ? "lift.lua" : "block.lua";
            WriteFile(name, b.text);
            RunResult r = Zyhost({"script", example, name});
            EXPECT_EQ(r.status, 0) << r.err;
            ++run;
        } else if (b.language == "sh") {
            std::istringstream lines(b.text);
            for (std::string line; std::getline(lines, line);) {
                std::vector<std::string> words = Words(line);
                if (words.empty()) continue;
                ASSERT_EQ(words[0], "zyhost") << line;
                RunResult r = Zyhost(std::vector<std::string>(words.begin() + 1, words.end()));
                EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
                ++run;
            }
        } else {
            EXPECT_TRUE(b.language == "text" || b.language == "cpp") << "a block of unknown kind: " << b.language;
        }
    }
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
    EXPECT_GE(run, 6);
}

} // namespace
