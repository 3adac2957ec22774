#include "model/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/encoding.h"
#include "model/error.h"

namespace tessara {

std::string ErrnoText(int err) { return std::strerror(err); }

namespace {

[[noreturn]] void ThrowErrno(const std::string& path) {
    const int err = errno;
    throw Error(ErrnoText(err) + ": " + path);
}

}  // namespace

void* AllocateLarge(size_t bytes, bool hugePages) {
    constexpr size_t kHugePage = size_t{2} << 20;
    if (!hugePages || bytes < 2 * kHugePage) {
        void* p = std::malloc(bytes == 0 ? 1 : bytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void* p = nullptr;
    if (::posix_memalign(&p, kHugePage, bytes) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);  // only a hint: failure is harmless
#endif
    return p;
}

void TLargeFree::operator()(void* p) const noexcept { std::free(p); }

namespace {

// Reads the file into room grown from its length, which it may outgrow
// while being read.
template <typename Room>
size_t ReadWhole(const std::string& path, Room room) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowErrno(path);
    struct stat st{};
    size_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    size_t size = 0;
    char* data = room(0, expected + 1);
    size_t capacity = expected + 1;
    while (true) {
        if (size == capacity) {
            capacity = capacity * 2 + 65536;
            data = room(size, capacity);
        }
        const ssize_t n = ::read(fd, data + size, capacity - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            errno = err;
            ThrowErrno(path);
        }
        if (n == 0) break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    return size;
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    std::string data;
    const size_t size = ReadWhole(path, [&](size_t, size_t capacity) {
        data.resize(capacity);
        return data.data();
    });
    data.resize(size);
    return data;
}

TFileBuffer ReadFileBuffer(const std::string& path) {
    TFileBuffer buffer;
    buffer.Size = ReadWhole(path, [&](size_t used, size_t capacity) {
        TLargeArray<char> grown = MakeLargeArray<char>(capacity);
        if (used > 0) std::memcpy(grown.get(), buffer.Data.get(), used);
        buffer.Data = std::move(grown);
        return buffer.Data.get();
    });
    return buffer;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    const std::string temp = path + ".tmp~";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) ThrowErrno(temp);
    const auto fail = [&] {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = err;
        ThrowErrno(path);
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail();
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) fail();
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        ThrowErrno(path);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        ThrowErrno(path);
    }
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        lines.emplace_back(text.substr(pos, end - pos));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            end += 2;
        else if (end < text.size())
            end += 1;
        pos = end;
    }
    return lines;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

}  // namespace tessara
