/*
 * Gives the material tool's tests a shared fixture and whole-file helpers. TempDir makes a fresh
 * directory under the system temp path and removes it, with its contents, when destroyed.
 * MaterialToolTest hands its TempDir to the host as APP_PLUGCFG_DIR, and resets the scene, the UI
 * event log and the materials list before each test. It resets the scene and the list again
 * afterwards. Tests drop a catalogue into that directory with writeCatalogue and read the error
 * message boxes back through messages().
 */
#pragma once
// What the material tool's tests share: a fixture with a fresh scene, a
// catalogue directory of its own and a recorded user interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MaterialsList.h"
#include "mem/MemInterface.h"

namespace mattool_test {

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer;
        // std::string::data() gives one.
        std::string pattern = (std::filesystem::temp_directory_path() / "zymattool-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    // Uses the error_code overload, so a directory that is already gone or can't be removed never
    // throws from the destructor.
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that two objects never remove the same directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path() const { return path_.string(); }
    // Joins a file name onto the directory, e.g. dir / "materials.lua".
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream truncates any existing file and flushes on destruction; binary mode
    // writes the text without newline translation.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // Streams the whole file buffer in at once, so the text comes back byte for byte.
    s << in.rdbuf();
    return s.str();
}

// A small catalogue most tests share.
inline const char* const kCatalogue = R"(
materials = {
    default = { shader_name = "def", uniforms = { specPower = 'float(16)' } },
    building = {
        shader_name = "bld",
        uniforms = { specPower = 'float(32)', tint = 'vec3(1, 1, 1)' },
        textures = {
            Diffuse = { tex = "Diffuse Color", channel = 0, uniforms = { diffuseScale = 'float(1)' } },
            NormalMap = { tex = "bump", channel = 0, uniforms = { normalScale = 'float(2)' } },
            Decal = { tex = "Diffuse Color", channel = 1, uniforms = { decalBlend = 'float(1)' } },
        },
        misc = { opacity = "alpha_test", depthBias = true },
    },
    glass = { shader_name = "glass", misc = { opacity = "blend", shadowCaster = false } },
}
)";

class MaterialToolTest : public ::testing::Test {
protected:
    // Runs before every test, in order: a fresh scene, no echo, an empty event log, then the
    // test's own config directory. The materials list is emptied and given default limits last.
    void SetUp() override {
        host().ResetScene();
        host().UI().SetEcho(false);
        host().UI().ClearEvents();
        host().SetDir(APP_PLUGCFG_DIR, FromUTF8(dir_.path()));
        theMaterialsList().reset();
        theMaterialsList().setLimits({});
    }
    // Leaves no scene or catalogue state behind for the next test.
    void TearDown() override {
        host().ResetScene();
        theMaterialsList().reset();
    }

    static MemInterface& host() { return TheMemInterface(); }
    void writeCatalogue(const std::string& lua) { writeFile(dir_ / "materials.lua", lua); }
    std::string cataloguePath() const { return dir_ / "materials.lua"; }

    // Texts of the message boxes shown so far with that caption.
    std::vector<std::string> messages(const MSTR& caption = _M("Error")) const {
        std::vector<std::string> out;
        // Keeps only message boxes whose caption matches, in the order they were shown.
        for (const UiEvent& e : TheMemInterface().UI().Events())
            if (e.kind == UiEvent::MessageBoxShown && e.caption == caption) out.push_back(ToUTF8(e.text));
        return out;
    }

    // A member, so it is created with the fixture before SetUp hands its path to the host, and
    // removed after TearDown.
    TempDir dir_;
};

} // namespace mattool_test
