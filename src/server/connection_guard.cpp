/*
 * Watches the server's accepted connections and limits request rates per address. The HTTP layer
 * reports each connection's phase through HeadRead, Working and Answered, which all go through
 * Mark to set a deadline. A watchdog thread started by Start runs Scan every 100 ms. Scan finds
 * this port's sockets among the process's descriptors, shuts down any that are past their deadline
 * outside the Working phase, and cuts the newest beyond ConnectionsPerAddress in one address
 * group. Admit keeps per-group token buckets for all requests and for publications. mutex_ guards
 * the connection table, the buckets, the cut count and the stop flag.
 */
#include "connection_guard.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessara::server {

namespace {

// Deadlines are therefore enforced to within about this interval plus the time a scan takes.
constexpr auto WatchInterval = std::chrono::milliseconds(100);

// Scan later splits the key at the last '|', which no IPv4 or IPv6 address text contains.
std::string ConnKey(const std::string& addr, int port) { return addr + "|" + std::to_string(port); }

// The peer of a socket accepted on the local port, as "address|port"; empty
// for any other descriptor.
std::string PeerOf(int fd, int localPort) {
    sockaddr_storage local{}, peer{};
    socklen_t len = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) return {};
    int port = 0;
    if (local.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    else if (local.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    else
        return {};
    if (port != localPort) return {};
    len = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return {};  // listening
    char text[INET6_ADDRSTRLEN] = {0};
    if (peer.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<sockaddr_in*>(&peer);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        return ConnKey(text, ntohs(a->sin_port));
    }
    const auto* a = reinterpret_cast<sockaddr_in6*>(&peer);
    inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    return ConnKey(text, ntohs(a->sin6_port));
}

}  // namespace

std::string TConnectionGuard::AddressKey(const std::string& addr) {
    in6_addr a6{};
    if (addr.find(':') == std::string::npos || inet_pton(AF_INET6, addr.c_str(), &a6) != 1)
        return addr;
    if (IN6_IS_ADDR_V4MAPPED(&a6)) return addr.substr(addr.rfind(':') + 1);
    std::memset(a6.s6_addr + 8, 0, 8);
    char text[INET6_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET6, &a6, text, sizeof text);
    return std::string(text) + "/64";
}

TConnectionGuard::TConnectionGuard(const TGuardLimits& limits) : limits_(limits) {}

TConnectionGuard::~TConnectionGuard() { Stop(); }

void TConnectionGuard::Start(int localPort) {
    // Stopping first means a second Start joins the old watchdog instead of overwriting a joinable
    // thread.
    Stop();
    std::lock_guard lock(mutex_);
    localPort_ = localPort;
    stopping_ = false;
    watchdog_ = std::thread([this] { Watch(); });
}

// Can be called more than once; the destructor calls it too.
void TConnectionGuard::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The notify ends the watchdog's wait at once. The join happens outside the lock, because
    // Watch needs the lock to see the flag.
    wake_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
}

void TConnectionGuard::Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        // The scan runs unlocked, so the lock is held only while the stop flag is checked and
        // waited on.
        Scan();
        lock.lock();
        wake_.wait_for(lock, WatchInterval, [this] { return stopping_; });
    }
}

void TConnectionGuard::Scan() {
    // The descriptors are read without the lock; what they say is merged
    // under it.
    struct Found {
        std::string Key;
        int Fd;
        bool Unread;
    };
    std::vector<Found> found;
    // Lists the process's own descriptors, skipping names that are not numbers (such as "." and
    // "..") and the descriptor of the directory itself.
    if (DIR* dir = opendir("/proc/self/fd")) {
        const int self = dirfd(dir);
        while (const dirent* e = readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(e->d_name, &end, 10);
            if (end == e->d_name || *end != '\0' || fd == self) continue;
            struct stat st {};
            if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
            std::string key = PeerOf(static_cast<int>(fd), localPort_);
            int unread = 0;
            if (key.empty()) continue;
            // FIONREAD gives the number of bytes waiting to be read on the socket.
            ioctl(static_cast<int>(fd), FIONREAD, &unread);
            found.push_back({std::move(key), static_cast<int>(fd), unread > 0});
        }
        closedir(dir);
    }

    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // Every entry is marked absent first, so connections the server has closed drop out of the
    // table after this scan.
    for (auto& [key, conn] : conns_) conn.Present = false;
    for (const auto& [key, fd, unread] : found) {
        auto [it, added] = conns_.try_emplace(key);
        Conn& c = it->second;
        // An entry created by Mark before any scan saw the socket takes its descriptor here and
        // keeps the Seen and Deadline that Mark set.
        if (added || c.Fd < 0) {
            if (added) {
                c.Seen = now;
                c.Deadline = now + std::chrono::seconds(limits_.RequestTimeoutSec);
            }
            c.Fd = fd;
        }
        c.Present = true;
        // A worker reads what arrives at once; bytes that lie unread over two
        // looks belong to a connection still waiting for a worker, which is
        // the server's delay, not the client's: its time starts anew.
        if (unread && c.Unread && c.State != Phase::Working)
            c.Deadline = now + std::chrono::seconds(limits_.RequestTimeoutSec);
        c.Unread = unread;
    }
    std::erase_if(conns_, [](const auto& kv) { return !kv.second.Present; });

    // Shuts a connection down, after making sure its descriptor still is it.
    auto cut = [&](const std::string& key, Conn& c) {
        // The descriptor number may have been closed and reused since the scan, so its peer is
        // checked again. shutdown, unlike close, leaves the descriptor to the worker that owns it.
        if (c.Cut || c.Fd < 0 || PeerOf(c.Fd, localPort_) != key) return;
        shutdown(c.Fd, SHUT_RDWR);
        c.Cut = true;
        ++cut_;
    };
    std::map<std::string, std::vector<std::pair<Clock::time_point, std::string>>> byAddress;
    for (auto& [key, c] : conns_) {
        // Connections in the Working phase are never cut by deadline.
        if (c.State != Phase::Working && now > c.Deadline) cut(key, c);
        if (!c.Cut) byAddress[AddressKey(key.substr(0, key.rfind('|')))].emplace_back(c.Seen, key);
    }
    for (auto& [addr, list] : byAddress) {
        // Sorting by Seen keeps the oldest connections. For example, with a limit of 4 and 6
        // connections the 2 newest are cut; a negative limit cuts them all.
        if (static_cast<int>(list.size()) <= limits_.ConnectionsPerAddress) continue;
        std::sort(list.begin(), list.end());
        for (size_t i = static_cast<size_t>(std::max(limits_.ConnectionsPerAddress, 0));
             i < list.size(); ++i)
            cut(list[i].second, conns_[list[i].second]);
    }

    // Allowances that are full again are forgotten, so the table stays small.
    std::erase_if(buckets_,
                  [&](const auto& kv) { return now - kv.second.Last > std::chrono::minutes(30); });
}

void TConnectionGuard::Mark(const std::string& addr, int port, Phase phase,
                            Clock::duration allowance) {
    std::lock_guard lock(mutex_);
    Conn& c = conns_[ConnKey(addr, port)];
    const auto now = Clock::now();
    // Seen is set only once, so ordering by first appearance survives the later phase changes.
    if (c.Seen == Clock::time_point()) c.Seen = now;
    c.State = phase;
    c.Deadline = now + allowance;
}

void TConnectionGuard::HeadRead(const std::string& addr, int port, int64_t bodyBytes) {
    const auto base = std::chrono::seconds(limits_.RequestTimeoutSec);
    // A request without a body goes straight to Working.
    if (bodyBytes == 0) return Working(addr, port);
    // A body of unknown length is given the time of the largest one allowed.
    const int64_t bytes = bodyBytes < 0 ? int64_t{64} * 1024 * 1024 : bodyBytes;
    const int64_t rate = std::max<int64_t>(limits_.BodyBytesPerSecond, 1);
    // The allowance is the base timeout plus the time to send the body at the minimum rate. For
    // example, a 10 s base, 1,000,000 bytes and 100,000 B/s give 10 + 10 + 1 = 21 s.
    Mark(addr, port, Phase::Body, base + std::chrono::seconds(bytes / rate + 1));
}

void TConnectionGuard::Working(const std::string& addr, int port) {
    // A zero allowance does no harm here, because Scan never cuts Working connections for time.
    Mark(addr, port, Phase::Working, Clock::duration::zero());
}

void TConnectionGuard::Answered(const std::string& addr, int port) {
    // Back to waiting for the next request's head on a kept-alive connection.
    Mark(addr, port, Phase::Head, std::chrono::seconds(limits_.RequestTimeoutSec));
}

bool TConnectionGuard::Admit(const std::string& addr, bool publication, int& retryAfterSec) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    auto [it, added] = buckets_.try_emplace(AddressKey(addr));
    Bucket& b = it->second;
    // A new address group starts with full bursts. Otherwise each allowance refills by elapsed
    // seconds times its rate, capped at its burst.
    if (added) {
        b.Requests = limits_.RequestBurst;
        b.Publications = limits_.PublicationBurst;
    } else {
        const double s = std::chrono::duration<double>(now - b.Last).count();
        b.Requests =
            std::min<double>(limits_.RequestBurst, b.Requests + s * limits_.RequestsPerSecond);
        b.Publications = std::min<double>(limits_.PublicationBurst,
                                          b.Publications + s * limits_.PublicationsPerMinute / 60);
    }
    b.Last = now;
    // A rate of 0 or less turns that limit off.
    if (limits_.RequestsPerSecond > 0 && b.Requests < 1) {
        // For example, at 5 requests per second with 0.2 left, the retry is ceil(0.8 / 5) = 1 s.
        retryAfterSec = static_cast<int>(std::ceil((1 - b.Requests) / limits_.RequestsPerSecond));
        return false;
    }
    if (publication && limits_.PublicationsPerMinute > 0 && b.Publications < 1) {
        // For example, at 2 publications per minute with 0.5 left, the retry is ceil(0.5 × 60 / 2)
        // = 15 s.
        retryAfterSec =
            static_cast<int>(std::ceil((1 - b.Publications) * 60 / limits_.PublicationsPerMinute));
        return false;
    }
    // Tokens are taken only when admitted; a refusal spends nothing, though Last still moves
    // forward.
    b.Requests -= 1;
    if (publication) b.Publications -= 1;
    return true;
}

// The total number of connections shut down since the guard was built.
int64_t TConnectionGuard::ConnectionsCut() const {
    std::lock_guard lock(mutex_);
    return cut_;
}

}  // namespace tessara::server
