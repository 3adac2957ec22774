#include "online/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "model/error.h"
#include "model/files.h"

namespace tessara {

namespace {

TProcessResult Finished(int status) {
    TProcessResult r;
    if (WIFEXITED(status))
        r.ExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.ExitCode = 128 + WTERMSIG(status);
    return r;
}

}  // namespace

namespace {

// The supervisor's answer to its parent's death: the whole group goes,
// itself included.
void KillOwnGroup(int) { ::kill(0, SIGKILL); }

}  // namespace

TProcessResult RunProcess(const std::string& file, const std::string& workDir, int timeoutMs,
                          const std::function<void()>& pump, int pollMs) {
    // The child reports a failed chdir or exec through this pipe; a pipe
    // closed on exec without a word means the program runs.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw Error(ErrnoText(errno));
    const pid_t parent = ::getpid();
    // A supervisor leads a process group of its own and starts the program
    // in it; when this process dies (even by a kill), the supervisor is told
    // by the kernel and kills the whole group, so nothing the package
    // started outlives the updater. Only async-signal-safe calls follow the
    // fork: the process may have other threads.
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw Error(ErrnoText(err));
    }
    if (pid == 0) {
        // Nothing of the updater is handed on (the install journal's lock
        // above all, which must go with the updater).
        const unsigned keep = static_cast<unsigned>(fds[1]);
        if (keep > 3) ::close_range(3, keep - 1, 0);
        ::close_range(keep + 1, ~0U, 0);
        ::setpgid(0, 0);
        struct sigaction sa {};
        sa.sa_handler = KillOwnGroup;
        ::sigaction(SIGTERM, &sa, nullptr);
        // (The kernel tells of the death of the forking thread: the
        // updater runs on the program's main thread.)
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) KillOwnGroup(0);
        const pid_t program = ::fork();
        if (program == 0) {
            int err = 0;
            if (::chdir(workDir.c_str()) != 0) {
                err = errno;
            } else {
                struct sigaction dfl {};
                dfl.sa_handler = SIG_DFL;
                ::sigaction(SIGTERM, &dfl, nullptr);
                char* const argv[] = {const_cast<char*>(file.c_str()), nullptr};
                ::execv(file.c_str(), argv);
                err = errno;
            }
            [[maybe_unused]] const ssize_t n = ::write(fds[1], &err, sizeof err);
            ::_exit(127);
        }
        ::close(fds[1]);
        int status = 0;
        while (program > 0 && ::waitpid(program, &status, 0) < 0 && errno == EINTR) {
        }
        if (program < 0) ::_exit(127);
        if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
        ::_exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127);
    }
    ::setpgid(pid, pid);  // the group exists before anything is killed
    ::close(fds[1]);
    int childErr = 0;
    ssize_t got;
    do {
        got = ::read(fds[0], &childErr, sizeof childErr);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    if (got == static_cast<ssize_t>(sizeof childErr)) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        throw Error(ErrnoText(childErr) + ": " + file);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // What the program left running in the background goes with it.
            ::kill(-pid, SIGKILL);
            return Finished(status);
        }
        if (done < 0 && errno != EINTR) throw Error(ErrnoText(errno));
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            TProcessResult r;
            r.TimedOut = true;
            return r;
        }
        if (pump) pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}

void MakeExecutable(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) throw Error(ErrnoText(errno) + ": " + file);
    mode_t mode = st.st_mode | S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
    if (::chmod(file.c_str(), mode & 07777) != 0) throw Error(ErrnoText(errno) + ": " + file);
}

}  // namespace tessara
