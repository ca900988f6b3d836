#pragma once
// A file's bytes mapped read-only into memory: read once by the system, no
// copy, pages shared with the file cache.
#include <cstddef>
#include <string>
#include <string_view>

namespace zyimport {

class MappedFile {
public:
    // Maps a regular file; Ok() is false when it cannot (missing, not a
    // regular file, no mapping to be had).
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Ok() const { return ok_; }
    std::string_view Text() const { return {static_cast<const char*>(data_), size_}; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool ok_ = false;
};

} // namespace zyimport
