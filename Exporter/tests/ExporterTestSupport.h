#pragma once
// What the exporter tests share: a clean in-memory host per test, exporting to
// a temporary folder and reading the written file back with the file-format
// reader that `zym check` uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExporterOptions.h"
#include "HostMath.h"
#include "ModelInspection.h"
#include "Util.h"
#include "ZyModelExporter.h"
#include "maxsdk/Max.h"
#include "mem/MemInterface.h"
#include "scene/SceneBuilder.h"
#include "TestMaterialAttrib.h"
#include "zym/Checker.h"
#include "zym/FileReader.h"

namespace zyexp::test {

// A fresh host scene, default options, an empty error list and a temporary folder.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host().ResetScene();
        host().SetDir(APP_PLUGCFG_DIR, FromUTF8(ZY_PLUGCFG_DIR));
        host().UI().SetEcho(false);
        host().UI().ClearEvents();
        host().SetProgressHook(nullptr);
        options().resetToDefaults();
        errorList().clear();
        dir_ = std::filesystem::temp_directory_path() /
               ("zymexp_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        host().SetProgressHook(nullptr);
        host().ResetScene();
        options().resetToDefaults();
        errorList().clear();
        std::filesystem::remove_all(dir_);
    }

    static MemInterface& host() { return TheMemInterface(); }
    zyscene::SceneBuilder& scene() { return builder_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs one export to `file`; answers DoExport's result.
    int exportTo(const std::string& file)
    {
        ZyModelExporter exporter;
        return exporter.DoExport(FromUTF8(file).c_str(), nullptr, &host(), TRUE, 0);
    }

    // Exports to `file` and hands the model, as the walk left it, to check
    // (when given); answers the Errors text.
    std::string exportInspected(const std::string& file,
                                const std::function<void(const model::RootNode&)>& check = {})
    {
        InspectingExporter exporter;
        bool inspected = false;
        exporter.inspect = [&](const model::RootNode& root) {
            inspected = true;
            if (check)
                check(root);
        };
        exporter.DoExport(FromUTF8(file).c_str(), nullptr, &host(), TRUE, 0);
        EXPECT_TRUE(inspected);
        return allShownErrors();
    }

    // The texts of the Errors dialogs shown so far (the edit box of each).
    std::vector<std::string> shownErrors() const
    {
        std::vector<std::string> texts;
        for (const UiEvent& e : host().UI().Events())
            if (e.kind == UiEvent::DialogClosed && e.caption == _M("Errors"))
                for (const auto& [id, text] : e.controls)
                    if (id == 1049)
                        texts.push_back(ToUTF8(text));
        return texts;
    }
    // All shown error text joined (empty when no Errors dialog was shown).
    std::string allShownErrors() const
    {
        std::string all;
        for (const std::string& t : shownErrors())
            all += t;
        return all;
    }

    // Reads a written file; fails the test when `zym check` would find a problem.
    static zym::Description readChecked(const std::string& file)
    {
        const std::vector<std::uint8_t> bytes = zym::readFileBytes(file);
        const std::vector<zym::Problem> problems = zym::checkFile(bytes);
        EXPECT_TRUE(problems.empty()) << file << ": byte " << problems.front().offset << ": "
                                      << problems.front().message;
        return zym::readDescription(bytes);
    }

    std::filesystem::path dir_;
    zyscene::SceneBuilder builder_;
};

// The world matrix of tree node `index` with every argument at 0 (plain and
// bone transforms; other kinds count as the identity).
inline zym::Mat4d worldMatrix(const zym::Description& d, std::int32_t index)
{
    auto multiply = [](const zym::Mat4d& a, const zym::Mat4d& b) {
        zym::Mat4d r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    r[size_t(i * 4 + j)] += a[size_t(i * 4 + k)] * b[size_t(k * 4 + j)];
        return r;
    };
    zym::Mat4d world = zym::kIdentity;
    for (std::int32_t i = index; i >= 0; i = d.nodes[size_t(i)].parent)
        world = multiply(world, d.nodes[size_t(i)].matrix);
    return world;
}

// The same as a model-library matrix.
inline osg::Mat4d worldOf(const zym::Description& d, std::uint32_t index)
{
    const zym::Mat4d w = worldMatrix(d, std::int32_t(index));
    osg::Mat4d m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = w[size_t(i)];
    return m;
}

} // namespace zyexp::test
