/*
 * Finds where the program lives and where it keeps its data on Linux, using /proc and the
 * environment. ExecutablePath reads /proc/self/exe and cleans the link with
 * InstalledExecutablePath. ExecutableDir and IsInstalledLayout feed DefaultDataDir, which picks
 * either the executable's folder or a per-user folder. FindOtherProcesses scans /proc, reducing
 * each link with the same cleaning and BaseName, and WaitForOtherInstances polls it during a
 * restart hand-over. InstanceLock keeps an open descriptor under a non-blocking exclusive flock
 * until Release or destruction.
 */
#include "base/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"

namespace tessara {

namespace {

constexpr std::string_view kDeleted = " (deleted)";

}  // namespace

std::string InstalledExecutablePath(const std::string& link) {
    std::string p = link;
    // The " (deleted)" suffix is stripped first so that the ".~N" test below looks at the real end
    // of the file name.
    if (p.ends_with(kDeleted)) p.resize(p.size() - kDeleted.size());
    // "name.~N": the self-update moved the running file aside.
    const size_t tilde = p.rfind(".~");
    const size_t slash = p.rfind('/');
    // The tail is cut only when ".~" is followed by one or more characters that are all digits,
    // and the tilde sits in the last path component after at least one character of the name.
    // "/opt/t/tessara.~12" becomes "/opt/t/tessara". "/opt/t/.~1" (tilde right after the slash)
    // and "/opt/t/a.~1x" are left unchanged.
    if (tilde != std::string::npos && tilde + 2 < p.size() &&
        (slash == std::string::npos || tilde > slash + 1) &&
        p.find_first_not_of("0123456789", tilde + 2) == std::string::npos)
        p.resize(tilde);
    return p;
}

std::string ExecutablePath() {
    char buf[4096];
    // One byte of the buffer is held back, and the string is built from the returned count because
    // readlink writes no terminator. A failed or empty read gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return InstalledExecutablePath(std::string(buf, static_cast<size_t>(n)));
}

std::string ExecutableDir() {
    const std::string path = ExecutablePath();
    const size_t slash = path.rfind('/');
    // A path with no slash yields ".", the current directory.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A program installed into PREFIX/bin finds its shared files in
// PREFIX/share/tessara; its bin folder is no place for a user's data even
// when it may be written (an administrator, a prefix in the user's home).
bool IsInstalledLayout(const std::string& exeDir) {
    std::error_code ec;
    const std::filesystem::path dir(exeDir);
    return dir.filename() == "bin" &&
           std::filesystem::is_directory(dir.parent_path() / "share" / "tessara", ec);
}

std::string DefaultDataDir(const std::string& exeDir, const char* xdgDataHome, const char* home) {
    // A portable copy keeps its data beside the executable when its folder is writable and not in
    // the installed layout. A writable "/home/u/tessara" returns itself. "/usr/bin" next to
    // "/usr/share/tessara" goes to the per-user folder even when this process could write there.
    if (!IsInstalledLayout(exeDir) && access(exeDir.c_str(), W_OK) == 0) return exeDir;
    std::string base;
    // Only an absolute XDG_DATA_HOME is used; a relative or empty one falls back to HOME plus
    // "/.local/share".
    if (xdgDataHome && *xdgDataHome == '/')
        base = xdgDataHome;
    else if (home && *home)
        base = std::string(home) + "/.local/share";
    else
        return exeDir;  // nowhere better: the lock then says what is wrong
    const std::string dir = base + "/Tessara";
    std::error_code ec;
    // A creation error is swallowed through ec, and the folder is returned anyway.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string DefaultDataDir() {
    return DefaultDataDir(ExecutableDir(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::string BaseName(const std::string& path) {
    std::string p = path;
    // Unlike InstalledExecutablePath, a path consisting only of " (deleted)" keeps it, and no
    // ".~N" tail is removed here.
    if (p.size() > kDeleted.size() && p.ends_with(kDeleted)) p.resize(p.size() - kDeleted.size());
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::vector<int> FindOtherProcesses(const std::string& name) {
    std::vector<int> found;
    DIR* dir = ::opendir("/proc");
    if (!dir) return found;
    const int self = static_cast<int>(::getpid());
    while (const dirent* e = ::readdir(dir)) {
        int pid = 0;
        const char* s = e->d_name;
        // Only entry names made entirely of decimal digits are process folders. Names such as
        // "self" stop at their first character and fail the '\0' test. This process's own id is
        // skipped.
        for (; *s >= '0' && *s <= '9'; ++s) pid = pid * 10 + (*s - '0');
        if (*s != '\0' || pid <= 0 || pid == self) continue;
        const std::string base = "/proc/" + std::to_string(pid);
        std::string exe;
        char buf[4096];
        const ssize_t n = ::readlink((base + "/exe").c_str(), buf, sizeof buf - 1);
        if (n > 0) {
            // Each candidate's link is reduced the same way as this program's own path. A copy
            // still running from a file moved aside to "tessara.~1 (deleted)" therefore compares
            // as "tessara".
            exe = BaseName(InstalledExecutablePath(std::string(buf, static_cast<size_t>(n))));
        } else {
            // Without access to the link, the short command name still tells.
            try {
                // The comm text is trimmed, which removes its trailing newline. A process that
                // vanished or cannot be read throws here and is skipped.
                exe = std::string(Trim(ReadFileBytes(base + "/comm")));
            } catch (const Error&) {
                continue;
            }
        }
        // A zombie has no executable any more and is not running.
        try {
            const std::string stat = ReadFileBytes(base + "/stat");
            // The state letter follows the closing parenthesis of the command name. Searching for
            // the last ')' keeps a name that itself contains ')' from shifting it: "123 (a)b) Z
            // ..." still finds 'Z' at close+2.
            const size_t close = stat.rfind(')');
            if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
                continue;
        } catch (const Error&) {
            continue;
        }
        // Letter case is ignored in the name comparison.
        if (SameTextIgnoreCase(exe, name)) found.push_back(pid);
    }
    ::closedir(dir);
    return found;
}

bool WaitForOtherInstances(const std::string& name, int attempts, int intervalMs,
                           const std::function<void()>& pump) {
    // Each attempt looks before waiting, so a free name returns at once without calling pump.
    // While waiting, pump runs about every 10 ms, or every intervalMs when that is shorter.
    for (int i = 0; i < attempts; ++i) {
        if (FindOtherProcesses(name).empty()) return true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs);
        while (std::chrono::steady_clock::now() < until) {
            if (pump) pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(intervalMs, 10)));
        }
    }
    // One last look after the final wait gives the answer.
    return FindOtherProcesses(name).empty();
}

void InstanceLock::Acquire(const std::string& path) {
    // Any lock already held is dropped first, so acquiring a second path does not leave the old
    // descriptor open.
    Release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw Error(ErrnoText(errno) + ": " + path);
    // With LOCK_NB, a second copy fails at once instead of blocking. errno is saved before close
    // can change it, and the descriptor is closed so a failed Acquire holds nothing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        throw Error(ErrnoText(err) + ": " + path);
    }
    fd_ = fd;
}

void InstanceLock::Release() {
    // Calling this on a lock that is not held does nothing, so the destructor and repeated calls
    // are harmless.
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace tessara
