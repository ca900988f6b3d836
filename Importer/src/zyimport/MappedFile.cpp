#include "zyimport/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zyimport {

MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size_ = std::size_t(st.st_size);
        if (size_ == 0) {
            ok_ = true;
        } else {
            // Populated at once: the whole file is read anyway, and one call
            // costs less than a fault per page.
            void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (p != MAP_FAILED) {
                data_ = p;
                ok_ = true;
            }
        }
    }
    ::close(fd);
    if (!ok_) size_ = 0;
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(data_, size_);
}

} // namespace zyimport
