/*
 * Whole-file reading, atomic whole-file writing, removal of leftover temporary files, and small
 * path and line helpers. Failures are reported as Error, built from the errno text and the path.
 * Both readers share one loop, ReadWhole, which asks a caller-supplied callback for more room each
 * time it grows: one reader keeps a std::string, the other a buffer from AllocateLarge.
 * WriteFileAtomic writes beside the target under AtomicTempSuffix and renames over it, and
 * RemoveStaleTempFiles deletes what a killed save left under that suffix.
 */
#include "model/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "model/encoding.h"
#include "model/error.h"

namespace tessara {

std::string ErrnoText(int err) { return std::strerror(err); }

namespace {

[[noreturn]] void ThrowErrno(const std::string& path) {
    // errno is read before the message is built, as building it allocates and may change errno;
    // the message is the system text, a colon, then the path.
    const int err = errno;
    throw Error(ErrnoText(err) + ": " + path);
}

}  // namespace

void* AllocateLarge(size_t bytes, bool hugePages) {
    constexpr size_t kHugePage = size_t{2} << 20;
    // Requests under two huge pages (4 MiB) go to malloc; a zero request asks for 1 byte so that a
    // null result can only mean failure.
    if (!hugePages || bytes < 2 * kHugePage) {
        void* p = std::malloc(bytes == 0 ? 1 : bytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void* p = nullptr;
    // Aligned to 2 MiB so the block can start on a huge page, and the hint that follows covers
    // only whole huge pages (5 MiB gives 4 MiB). Memory from posix_memalign is released by free
    // like the malloc path, so TLargeFree serves both.
    if (::posix_memalign(&p, kHugePage, bytes) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);  // only a hint: failure is harmless
#endif
    return p;
}

void TLargeFree::operator()(void* p) const noexcept { std::free(p); }

namespace {

[[noreturn]] void TooLarge(const std::string& path, int64_t size, int64_t maxBytes) {
    // size is -1 when the limit was passed while reading, as no exact length is known then.
    if (size >= 0)
        throw Error(fmt::format("Файл слишком велик ({} байт, допустимо не более {}): {}", size,
                                maxBytes, path));
    throw Error(fmt::format("Файл слишком велик (более {} байт): {}", maxBytes, path));
}

// Reads the file into room grown from its length, which it may outgrow
// while being read; a file over maxBytes is refused before it is read, and
// one that grows past it while it is read, when it does.
template <typename Room>
size_t ReadWhole(const std::string& path, int64_t maxBytes, Room room) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowErrno(path);
    struct stat st {};
    // A failed fstat, or a reported length of zero, starts the read with no expected size.
    size_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    if (static_cast<int64_t>(expected) > maxBytes) {
        ::close(fd);
        TooLarge(path, static_cast<int64_t>(expected), maxBytes);
    }
    size_t size = 0;
    // room(used, capacity) must return storage of capacity bytes that keeps the first used bytes.
    // One byte past the expected length lets the final zero-length read happen without growing:
    // with exactly 1000 bytes of room for a 1000-byte file, the loop would grow to 67536 just to
    // see end of file.
    char* data = room(0, expected + 1);
    size_t capacity = expected + 1;
    while (true) {
        if (size == capacity) {
            // Doubling plus 64 KiB: a file that reported 0 bytes grows from 1 to 65538, then to
            // 196612.
            capacity = capacity * 2 + 65536;
            data = room(size, capacity);
        }
        const ssize_t n = ::read(fd, data + size, capacity - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may overwrite errno, so the read error is saved and restored for ThrowErrno.
            const int err = errno;
            ::close(fd);
            errno = err;
            ThrowErrno(path);
        }
        if (n == 0) break;
        size += static_cast<size_t>(n);
        // Checked after every read, so a file that grows past maxBytes is refused as soon as it
        // does.
        if (static_cast<int64_t>(size) > maxBytes) {
            ::close(fd);
            TooLarge(path, -1, maxBytes);
        }
    }
    ::close(fd);
    return size;
}

}  // namespace

std::string ReadFileBytes(const std::string& path, int64_t maxBytes) {
    std::string data;
    // resize keeps the bytes already read; the final resize trims the spare capacity.
    const size_t size = ReadWhole(path, maxBytes, [&](size_t, size_t capacity) {
        data.resize(capacity);
        return data.data();
    });
    data.resize(size);
    return data;
}

TFileBuffer ReadFileBuffer(const std::string& path, int64_t maxBytes) {
    TFileBuffer buffer;
    buffer.Size = ReadWhole(path, maxBytes, [&](size_t used, size_t capacity) {
        // Each growth allocates a fresh array that is not zero-filled and copies the used bytes
        // into it, so only the first Size bytes are meaningful.
        TLargeArray<char> grown = MakeLargeArray<char>(capacity);
        if (used > 0) std::memcpy(grown.get(), buffer.Data.get(), used);
        buffer.Data = std::move(grown);
        return buffer.Data.get();
    });
    return buffer;
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a regular file counts; a folder does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    // The replaced file's permissions stay (a 0600 file of passwords stays
    // private), and a file the user made read-only is not replaced behind
    // their back.
    mode_t mode = 0644;
    struct stat target;
    // lstat looks at the name itself: for a link the mode stays 0644, and the rename below
    // replaces the link rather than what it points to.
    if (::lstat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
        // A file with no write bit for anyone, or one this process may not write, is refused with
        // EACCES.
        if ((target.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
            errno = EACCES;
            ThrowErrno(path);
        }
        // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
        // type.
        mode = target.st_mode & 07777;
    }
    const std::string temp = path + AtomicTempSuffix;
    // A leftover of a killed save goes first; whatever stands at the name
    // (a link planted there included) is never written through.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) ThrowErrno(temp);
    // O_EXCL with O_NOFOLLOW fails on anything that reappeared at the name, and 0600 keeps the
    // contents private until fchmod sets the final mode.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) ThrowErrno(temp);
    // Saves errno across close and unlink, removes the partial temporary file and reports under
    // the target's path; it always throws.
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
    // The mode is set through the descriptor, and fsync puts the data on disk before the rename
    // makes it visible under the target name.
    if (::fchmod(fd, mode) != 0) fail();
    if (::fsync(fd) != 0) fail();
    // Not handled through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        ThrowErrno(path);
    }
    // rename within one folder replaces the target in one step, so a reader sees either the old
    // file or the new one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        ThrowErrno(path);
    }
}

int RemoveStaleTempFiles(const std::string& dir) {
    // An empty dir means the current folder; JoinPath then yields the bare name, which resolves
    // there too.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    const auto endsWith = [](const std::string& name, const std::string& suffix) {
        // The name must be longer than the suffix, so a file named just ".tmp~" is kept.
        return name.size() > suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // Besides WriteFileAtomic's suffix, names ending in ".~tmp" are removed too.
        if (!endsWith(name, AtomicTempSuffix) && !endsWith(name, ".~tmp")) continue;
        const std::string path = JoinPath(dir, name);
        struct stat st;
        // lstat leaves links and folders untouched; only regular files that unlink really removes
        // are counted.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        // A CR LF pair counts as one break, and a lone CR or LF as one each: "a\r\n\rb" gives "a",
        // "", "b", and "a\n" gives only "a".
        lines.emplace_back(text.substr(pos, end - pos));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            end += 2;
        else if (end < text.size())
            end += 1;
        pos = end;
    }
    return lines;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    // An empty folder leaves the name as it is, and a trailing slash is not doubled.
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

}  // namespace tessara
