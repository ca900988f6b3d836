#pragma once
// What the import tests share: the build's plug-ins loaded as zyhost loads them
// (the importer links none of them), a clean scene and a temporary folder per
// test, export through the exporter's script function, the written file read
// back with the reader `zym check` uses, and the world-space comparison.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "maxsdk/Max.h"
#include "mem/MemInterface.h"
#include "mem/ScriptRuntime.h"
#include "zyhost/PluginLoader.h"
#include "zyimport/Import.h"
#include "zym/Checker.h"
#include "zym/FileReader.h"

namespace zyimport_test {

inline const std::string kModels = "/usr/share/assimp/models";

inline MemInterface& host() { return TheMemInterface(); }

// Reads a written file; fails the test when `zym check` finds a problem.
inline zym::Description readChecked(const std::string& file) {
    const std::vector<std::uint8_t> bytes = zym::readFileBytes(file);
    const std::vector<zym::Problem> problems = zym::checkFile(bytes);
    EXPECT_TRUE(problems.empty()) << file << ": byte " << problems.front().offset << ": " << problems.front().message;
    return zym::readDescription(bytes);
}

// A temporary folder per test that holds the plug-in configuration: the
// repository's catalogue and value functions, and no options file (the
// exporter's defaults, model scale 1).
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zyimport_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (const char* file : {"materials.lua", "aux_func.lua"})
            std::filesystem::copy_file(std::string(ZY_PLUGCFG_DIR) + "/" + file, dir_ / file);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    std::filesystem::path dir_;
};

// The host with the build's plug-ins loaded once for the suite.
class ImportTest : public FolderTest {
protected:
    static void SetUpTestSuite() {
        loader_ = new zyhost::PluginLoader(host().GetClassDirectory());
        loader_->LoadDirectory(ZY_PLUGIN_DIR);
    }
    static void TearDownTestSuite() {
        host().ResetScene();
        loader_->UnloadAll();
        delete loader_;
        loader_ = nullptr;
    }
    void SetUp() override {
        FolderTest::SetUp();
        ASSERT_TRUE(loader_->Errors().empty()) << loader_->Errors().front();
        host().ResetScene();
        host().UI().SetEcho(false);
        host().UI().ClearEvents();
        host().SetDir(APP_PLUGCFG_DIR, FromUTF8(dir_.string()));
    }
    void TearDown() override {
        host().ResetScene();
        FolderTest::TearDown();
    }

    // Exports the host's scene through the exporter plug-in's script function;
    // answers the text of the Errors dialogs shown (empty when none).
    static std::string exportTo(const std::string& file) {
        host().UI().ClearEvents();
        try {
            CallPrimitive(_M("ExportToZYM"), {new String(FromUTF8(file))});
        } catch (const std::exception& e) {
            CollectScriptGarbage();
            return std::string("ExportToZYM: ") + e.what();
        }
        CollectScriptGarbage();
        std::string errors;
        for (const UiEvent& e : host().UI().Events())
            if (e.kind == UiEvent::DialogClosed && e.caption == _M("Errors"))
                for (const auto& [id, text] : e.controls) errors += ToUTF8(text);
        return errors;
    }

    static zyhost::PluginLoader* loader_;
};

inline zyhost::PluginLoader* ImportTest::loader_ = nullptr;

// Points compared within a tolerance, found through a grid of cells (the
// meshes of real assets have tens of thousands of vertices).
class PointSet {
public:
    explicit PointSet(double tolerance) : tolerance_(tolerance) {}
    void add(const std::array<double, 3>& p) { cells_[key(cell(p))].push_back(p); }
    bool near(const std::array<double, 3>& p) const {
        const std::array<long long, 3> c = cell(p);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    auto it = cells_.find(key({c[0] + dx, c[1] + dy, c[2] + dz}));
                    if (it == cells_.end()) continue;
                    for (const auto& q : it->second)
                        if (std::fabs(q[0] - p[0]) <= tolerance_ && std::fabs(q[1] - p[1]) <= tolerance_ &&
                            std::fabs(q[2] - p[2]) <= tolerance_)
                            return true;
                }
        return false;
    }

private:
    std::array<long long, 3> cell(const std::array<double, 3>& p) const {
        return {(long long)std::floor(p[0] / tolerance_), (long long)std::floor(p[1] / tolerance_),
                (long long)std::floor(p[2] / tolerance_)};
    }
    static std::string key(const std::array<long long, 3>& c) {
        return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
    }
    double tolerance_;
    std::unordered_map<std::string, std::vector<std::array<double, 3>>> cells_;
};

} // namespace zyimport_test
