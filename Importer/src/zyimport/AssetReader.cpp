#include "zyimport/AssetReader.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <functional>

#include "zy/ExtException.h"

namespace zyimport {

namespace {

// Triangles with vertices shared as far as the asset allows; UV transforms are
// kept on the bitmaps rather than baked into the coordinates; bone weights are
// not limited here, so that a loss is reported by the skin step.
constexpr unsigned kSteps = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                            aiProcess_ValidateDataStructure;

// Assimp's readers and its scene's destructor walk the node tree recursively,
// some 2 KB of stack a level, and a file decides its depth (a glTF node costs
// some 15 bytes of text). Reading and freeing run on a thread whose stack grows
// with the file (up to 4 GB of address space, touched only as far as used), so
// that nesting cannot exhaust it.
constexpr std::size_t kBaseStack = std::size_t(64) << 20;
constexpr std::size_t kStackPerByte = 160;
constexpr std::size_t kMaxStack = std::size_t(4) << 30;

std::size_t StackFor(std::size_t inputBytes) {
    return std::min(kMaxStack, kBaseStack + std::min(inputBytes, kMaxStack / kStackPerByte) * kStackPerByte);
}

// Runs work on a thread with a stack of the given size and waits for it; its
// exceptions come back to the caller. Without such a thread it runs here.
void WithStack(std::size_t stackBytes, const std::function<void()>& work) {
    struct Job {
        const std::function<void()>* work;
        std::exception_ptr error;
    } job{&work, nullptr};
    auto run = [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        try {
            (*j->work)();
        } catch (...) {
            j->error = std::current_exception();
        }
        return nullptr;
    };
    pthread_attr_t attr;
    pthread_t thread;
    const bool made = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
                      pthread_create(&thread, &attr, run, &job) == 0;
    pthread_attr_destroy(&attr);
    if (made)
        pthread_join(thread, nullptr);
    else
        run(&job);
    if (job.error) std::rethrow_exception(job.error);
}

} // namespace

AssetReader::AssetReader() {
    // FBX pivots folded into each node's transform, not left as extra nodes
    // ("$AssimpFbx$" helpers) between the asset's own.
    importer_.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // Collada nodes by the names artists gave them, not by their document ids.
    importer_.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_USE_COLLADA_NAMES, true);
}

AssetReader::~AssetReader() {
    try {
        WithStack(stack_, [&] { importer_.FreeScene(); });
    } catch (...) {
    }
}

const aiScene& AssetReader::ReadFile(const std::string& path) {
    // Plain OBJ files (the usual form of very large meshes) take the fast reader.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".obj" && (own_ = ReadPlainObj(path))) return own_->Scene();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    stack_ = StackFor(ec ? 0 : std::size_t(size));
    const aiScene* scene = nullptr;
    WithStack(stack_, [&] { scene = importer_.ReadFile(path, kSteps); });
    return Checked(scene, path);
}

const aiScene& AssetReader::ReadMemory(const void* data, std::size_t size, const std::string& hint,
                                       const std::string& name) {
    stack_ = StackFor(size);
    const aiScene* scene = nullptr;
    WithStack(stack_, [&] { scene = importer_.ReadFileFromMemory(data, size, kSteps, hint.c_str()); });
    return Checked(scene, name);
}

const aiScene& AssetReader::Checked(const aiScene* scene, const std::string& name) {
    if (!scene) {
        std::string why = importer_.GetErrorString();
        ZY_THROWF("%s: %s", name.c_str(), why.empty() ? "the file could not be read" : why.c_str());
    }
    // A scene without meshes (a skeleton, lights) is a scene all the same.
    if (!scene->mRootNode) ZY_THROWF("%s: the file holds no scene", name.c_str());
    return *scene;
}

} // namespace zyimport
