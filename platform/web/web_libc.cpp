// Linux calls the machine's file functions use and emscripten's C library
// declares but does not define: fallocate (mode 0 only, as
// posix_fallocate), getrandom (from getentropy, which the browser's
// crypto.getRandomValues feeds) and the extended attributes, which the
// browser's file systems do not keep (ENOTSUP, as a file system without
// them answers: a save then carries none).
#include <fcntl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

extern "C" int fallocate(int fd, int mode, off_t offset, off_t length) {
    if (mode != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int error = posix_fallocate(fd, offset, length);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < length) {
        const size_t n = length - done < 256 ? length - done : 256;  // getentropy's limit
        if (getentropy(p + done, n) != 0) return done > 0 ? ssize_t(done) : -1;
        done += n;
    }
    return ssize_t(done);
}

namespace {

ssize_t no_attributes() {
    errno = ENOTSUP;
    return -1;
}

}  // namespace

extern "C" ssize_t listxattr(const char*, char*, size_t) { return no_attributes(); }
extern "C" ssize_t flistxattr(int, char*, size_t) { return no_attributes(); }
extern "C" ssize_t getxattr(const char*, const char*, void*, size_t) { return no_attributes(); }
extern "C" ssize_t fgetxattr(int, const char*, void*, size_t) { return no_attributes(); }
extern "C" int fsetxattr(int, const char*, const void*, size_t, int) { return static_cast<int>(no_attributes()); }
extern "C" int fremovexattr(int, const char*) { return static_cast<int>(no_attributes()); }
