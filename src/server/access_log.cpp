/*
 * Appends one line per request to a log file that the constructor opens and the destructor closes.
 * Write stamps the line with the current UTC time to the millisecond and passes the
 * network-supplied fields through Printable, so each becomes one space-free token. Only then does
 * it take the mutex to write and flush, so lines from concurrent requests never interleave.
 */
#include "access_log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "model/error.h"
#include "model/files.h"

namespace tessara::server {

namespace {

constexpr const char* kMsgOpenFailed = "Не удалось открыть журнал запросов \"{}\"";

// Cuts the text to maxBytes first, then keeps bytes 0x21..0x7E except '%' and writes every other
// byte as %XX: "a b%" becomes "a%20b%25". An empty value becomes "-", so every line keeps the same
// number of fields.
std::string Printable(const std::string& text, size_t maxBytes) {
    std::string out;
    for (const char ch : text.substr(0, maxBytes)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7f && c != '%')
            out += ch;
        else
            out += fmt::format("%{:02X}", c);
    }
    return out.empty() ? "-" : out;
}

}  // namespace

TAccessLog::TAccessLog(const std::string& path) {
    // Appending only, and never through a symbolic link.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0640);
    if (fd < 0) throw Error(fmt::format(kMsgOpenFailed, path) + ": " + ErrnoText(errno));
    // If fdopen fails, the descriptor is closed here, because no FILE owns it yet.
    file_ = ::fdopen(fd, "a");
    if (!file_) {
        ::close(fd);
        throw Error(fmt::format(kMsgOpenFailed, path));
    }
}

TAccessLog::~TAccessLog() {
    if (file_) std::fclose(file_);
}

void TAccessLog::Write(const std::string& addr, const std::string& method, const std::string& path,
                       int status, uint64_t bytes, int64_t millis) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The fraction of the second: a time 1712.345 s past the epoch gives 345, printed as ".345".
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    const std::string line = fmt::format(
        "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z {} {} {} {} {} {}\n", tm.tm_year + 1900,
        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms.count(),
        Printable(addr, 64), Printable(method, 16), Printable(path, 512), status, bytes, millis);
    std::lock_guard lock(mutex_);
    std::fputs(line.c_str(), file_);
    std::fflush(file_);
}

}  // namespace tessara::server
