#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tessara::server {

// How much one address may take of the server. An address is an IPv4
// address, or the /64 network of an IPv6 one (what one subscriber gets).
struct TGuardLimits {
    // Open connections at once; those beyond are closed unread.
    int ConnectionsPerAddress = 8;
    // Requests, and among them publications (scenarios, systems, ratings):
    // a bucket of Burst that refills at the rate (0 turns a limit off).
    double RequestsPerSecond = 20;
    int RequestBurst = 60;
    double PublicationsPerMinute = 6;
    int PublicationBurst = 20;
    // A request's head must be in within this many seconds of the connection
    // (or of the previous answer on it); its body may then take as long
    // again plus one second for every BodyBytesPerSecond bytes.
    int RequestTimeoutSec = 10;
    int64_t BodyBytesPerSecond = 64 * 1024;
};

// Keeps slow and greedy clients from holding the server's workers. The HTTP
// library gives no word of a connection before its request head is read, so
// a watchdog looks at the process's sockets on the server's port a few times
// a second: connections beyond an address's share, and those whose request
// is late, are shut down, which frees the worker waiting on them. The request
// handlers report where each connection stands (by peer address and port).
class TConnectionGuard {
  public:
    explicit TConnectionGuard(const TGuardLimits& limits);
    ~TConnectionGuard();
    TConnectionGuard(const TConnectionGuard&) = delete;
    TConnectionGuard& operator=(const TConnectionGuard&) = delete;

    // Watches the connections accepted on this local port until Stop.
    void Start(int localPort);
    void Stop();

    // The head of a request is in; its body of this many bytes is to come
    // (-1 for a body of unknown length).
    void HeadRead(const std::string& addr, int port, int64_t bodyBytes);
    // The whole request is in: the server works on it.
    void Working(const std::string& addr, int port);
    // The answer went out; the connection may bring the next request.
    void Answered(const std::string& addr, int port);

    // Takes one request (and one publication when it is one) from the
    // address's allowance; false, with the seconds to wait, when spent.
    bool Admit(const std::string& addr, bool publication, int& retryAfterSec);

    // Connections shut down so far (for figures and tests).
    int64_t ConnectionsCut() const;

    // The key an address is counted under.
    static std::string AddressKey(const std::string& addr);

  private:
    using Clock = std::chrono::steady_clock;
    enum class Phase { Head, Body, Working };
    struct Conn {
        int Fd = -1;
        Clock::time_point Seen;
        Clock::time_point Deadline;
        Phase State = Phase::Head;
        bool Cut = false;
        bool Present = false;
        bool Unread = false;
    };
    struct Bucket {
        double Requests = 0;
        double Publications = 0;
        Clock::time_point Last;
    };

    void Watch();
    void Scan();
    void Mark(const std::string& addr, int port, Phase phase, Clock::duration allowance);

    TGuardLimits limits_;
    int localPort_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread watchdog_;
    std::map<std::string, Conn> conns_;  // by "address|port" of the peer
    std::map<std::string, Bucket> buckets_;
    int64_t cut_ = 0;
};

}  // namespace tessara::server
