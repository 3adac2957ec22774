// Load and abuse figures of tessara-server, served in this process on
// 127.0.0.1; other clients are played from other loopback addresses.
//   server_load_bench            all figures
// Prints one line per figure: requests/s, latency p50/p99, errors.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue_server.h"
#include "online/http.h"
#include "online/server_rows.h"

namespace {

using namespace tessara;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs a catalogue server on a thread of its own over a new temporary folder; Bind with port 0
// leaves the choice of a free port to the system and returns it.
class Server {
  public:
    explicit Server(const server::TServerOptions& o) {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
        char tmpl[] = "/tmp/tessara-load-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        server_ = std::make_unique<server::TCatalogueServer>(root_, o);
        // Bound before the thread starts, so Port() is valid as soon as the constructor returns.
        port_ = server_->Bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_->Run(); });
    }
    ~Server() {
        // Stop, then join, so the thread is done with the server before it is destroyed and its
        // folder removed.
        server_->Stop();
        thread_.join();
        server_.reset();
        std::filesystem::remove_all(root_);
    }
    int Port() const { return port_; }
    server::TCatalogueServer& Get() { return *server_; }

  private:
    std::string root_;
    std::unique_ptr<server::TCatalogueServer> server_;
    int port_ = 0;
    std::thread thread_;
};

// Per-address connections raised to 100,000, both rate settings 0, and catalogue quotas of a
// million entries and 2^40 bytes; the throughput figures use this, the slow, flood and spam
// figures the default options.
server::TServerOptions Unlimited() {
    server::TServerOptions o;
    o.Guard.ConnectionsPerAddress = 100000;
    o.Guard.RequestsPerSecond = 0;
    o.Guard.PublicationsPerMinute = 0;
    o.Catalogue.EntriesPerInstallation = 1000000;
    o.Catalogue.BytesPerInstallation = int64_t{1} << 40;
    return o;
}

// The fields that identify a client, made from k, so each k sends its own name, mail and hardware
// id; the request's own fields in p are kept.
httplib::Params Ident(int k, httplib::Params p) {
    p.emplace("appid", ApplicationId);
    p.emplace("appver", "1.0.0.1");
    p.emplace("hwdid", "HW" + std::to_string(100000 + k) + "0123456789ABCDEF0123");
    p.emplace("cl_name", "Игрок " + std::to_string(k));
    p.emplace("cl_mail", "player" + std::to_string(k) + "@club.example");
    p.emplace("cl_lcid", "1049");
    return p;
}

// A new entry (scr_id -1) with a description of descrBytes letters and a 2000-byte script.
httplib::Params Publication(const std::string& title, size_t descrBytes = 10) {
    return {{"del_mode", "0"},
            {"scr_id", "-1"},
            {"scr_publics", "1"},
            {"scr_title", title},
            {"scr_descr", std::string(descrBytes, 'd')},
            {"scr_script", std::string(2000, 'x')}};
}

struct Figures {
    int Requests = 0, Errors = 0;
    double Seconds = 0, P50 = 0, P99 = 0, Max = 0;
    void Print(const char* what) const {
        std::printf(
            "%-58s %6d req %8.1f req/s  p50 %7.1f ms  p99 %7.1f ms  max %7.1f ms  errors %d\n",
            what, Requests, Requests / Seconds, P50, P99, Max, Errors);
    }
};

// Sorts the latencies; p50 is at index size / 2 and p99 at min(size - 1, size * 99 / 100): 3200
// samples give index 3168, 50 give 49. With no samples all stay 0.
Figures Summarise(std::vector<double> lat, int errors, double seconds) {
    Figures f;
    std::sort(lat.begin(), lat.end());
    f.Requests = static_cast<int>(lat.size());
    f.Errors = errors;
    f.Seconds = seconds;
    if (!lat.empty()) {
        f.P50 = lat[lat.size() / 2];
        f.P99 = lat[std::min(lat.size() - 1, lat.size() * 99 / 100)];
        f.Max = lat.back();
    }
    return f;
}

// A request counts as refused when there is no answer, the status is not 200, or any row of the
// body has a non-empty error element.
bool Refused(const httplib::Result& r) {
    if (!r || r->status != 200) return true;
    for (const auto& row : ReadServerRows(r->body))
        if (!RowElement(row, "error").empty()) return true;
    return false;
}

// 16 clients of 200 requests: publications, lists, downloads, ratings, title
// checks and rating lists, as the load test mixes them.
Figures Mixed(int port, int clients = 16, int requests = 200) {
    std::mutex m;
    std::vector<double> lat;
    std::atomic<int> errors = 0;
    // In every ten requests a client sends 2 publications, 3 lists, 2 downloads, 1 rating, 1 title
    // check and 1 rating list.
    auto client = [&](int k) {
        httplib::Client http("127.0.0.1", port);
        http.set_read_timeout(60);
        std::vector<int> own;
        std::vector<double> mine;
        for (int j = 0; j < requests; ++j) {
            // Downloads and ratings use the client's own entries in turn: with two ids, j = 5
            // takes own[1]. Before any publication succeeds, id 1 is used.
            const std::string id = std::to_string(own.empty() ? 1 : own[j % own.size()]);
            std::string path;
            httplib::Params p;
            switch (j % 10) {
                case 0:
                case 1:
                    path = "scr_putscript.php";
                    p = Ident(
                        k,
                        Publication("Нагрузка " + std::to_string(k) + "-" + std::to_string(j) +
                                    "-" + std::to_string(Clock::now().time_since_epoch().count())));
                    break;
                case 2:
                case 3:
                case 4:
                    path = "scr_getlist.php";
                    // j % 8 - 1 gives filters from -1 to 6: j = 2, 3, 4 give 1, 2, 3, and j = 24
                    // gives -1.
                    p = Ident(k, {{"fltid", std::to_string(j % 8 - 1)}});
                    break;
                case 5:
                case 6:
                    path = "scr_getdata.php";
                    p = {{"scr_id", id}};
                    break;
                case 7:
                    path = "scr_setrate.php";
                    p = Ident(k, {{"scr_id", id}, {"rate_value", "4"}});
                    break;
                case 8:
                    path = "scr_chktitle.php";
                    p = {{"scr_id", "-1"}, {"scr_title", "Свободное"}};
                    break;
                default:
                    path = "scr_getrates.php";
                    p = {{"scr_id", id}};
            }
            const auto t = Clock::now();
            auto res = http.Post(("/scripts/" + path).c_str(), p);
            // Each thread gathers its latencies alone and merges them under the lock once, at its
            // end.
            mine.push_back(Ms(Clock::now() - t));
            if (Refused(res)) {
                ++errors;
            } else if (j % 10 < 2) {
                const auto rows = ReadServerRows(res->body);
                if (!rows.empty()) own.push_back(RowIntLenient(rows.back(), "id_scripts"));
            }
        }
        std::lock_guard lock(m);
        lat.insert(lat.end(), mine.begin(), mine.end());
    };
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k) threads.emplace_back(client, k);
    for (auto& t : threads) t.join();
    // Seconds run from before the first thread starts to the last join, so requests per second
    // cover all clients together.
    return Summarise(lat, errors, Ms(Clock::now() - start) / 1000);
}

// Publications only, from several clients at once.
Figures Publications(int port, int clients, int each) {
    std::mutex m;
    std::vector<double> lat;
    std::atomic<int> errors = 0;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    // Each thread has its own connection and identity k.
    for (int k = 0; k < clients; ++k)
        threads.emplace_back([&, k] {
            httplib::Client http("127.0.0.1", port);
            std::vector<double> mine;
            for (int j = 0; j < each; ++j) {
                const auto t = Clock::now();
                auto res = http.Post(
                    "/scripts/scr_putscript.php",
                    Ident(k, Publication("П " + std::to_string(k) + " " + std::to_string(j) + " " +
                                         std::to_string(Clock::now().time_since_epoch().count()))));
                mine.push_back(Ms(Clock::now() - t));
                if (Refused(res)) ++errors;
            }
            std::lock_guard lock(m);
            lat.insert(lat.end(), mine.begin(), mine.end());
        });
    for (auto& t : threads) t.join();
    return Summarise(lat, errors, Ms(Clock::now() - start) / 1000);
}

// Lists of one client, one after another.
Figures Lists(int port, int count, int from = 0) {
    // One connection; the identity changes per request, starting at from.
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(60);
    std::vector<double> lat;
    int errors = 0;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto t = Clock::now();
        auto res = http.Post("/scripts/scr_getlist.php", Ident(from + i, {{"fltid", "1"}}));
        lat.push_back(Ms(Clock::now() - t));
        errors += Refused(res);
    }
    return Summarise(lat, errors, Ms(Clock::now() - start) / 1000);
}

// Binds the socket to the given loopback source before connecting, so the server sees that
// address; returns -1, with the socket closed, when either step fails.
int Connect(const std::string& from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{}, to{};
    a.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &a.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    to.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Slow connections that drip their request, ten bytes a second between
// them, while a normal client lists.
void Slow(const char* what, int connections, bool oneAddress) {
    Server s(server::TServerOptions{});
    std::vector<int> fds;
    for (int i = 0; i < connections; ++i) {
        const std::string from =
            oneAddress ? "127.0.0.2"
                       : "127.0." + std::to_string(1 + i / 200) + "." + std::to_string(1 + i % 200);
        const int fd = Connect(from, s.Port());
        if (fd >= 0) {
            ::send(fd, "POST /scripts/scr_getlist.php HTTP/1.1\r\nHo", 42, MSG_NOSIGNAL);
            fds.push_back(fd);
        }
    }
    std::atomic<bool> done = false;
    // One byte every 100 ms, round robin, so with 40 connections each gets a byte every 4 s.
    std::thread drip([&] {
        for (size_t i = 0; !done && !fds.empty(); ++i) {
            ::send(fds[i % fds.size()], "s", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // 300 ms for the slow connections to settle before the normal client lists.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Figures f = Lists(s.Port(), 10);
    done = true;
    drip.join();
    f.Print(what);
    std::printf("%-58s %lld connections cut\n", "",
                static_cast<long long>(s.Get().Guard().ConnectionsCut()));
    // The sockets are closed only after the drip thread has ended, so it never sends on a closed
    // one.
    for (const int fd : fds) ::close(fd);
}

// One address floods lists (a connection per request) while another lists.
void Flood() {
    Server s(server::TServerOptions{});
    std::atomic<bool> done = false;
    std::atomic<int> served = 0, refused = 0;
    // Up to 3000 connections, one request each with Connection: close; each answer is read until
    // the server closes and counted by whether it holds an error tag.
    std::thread flood([&] {
        const std::string body = "fltid=1";
        const std::string req =
            "POST /scripts/scr_getlist.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        for (int i = 0; i < 3000 && !done; ++i) {
            const int fd = Connect("127.0.0.2", s.Port());
            // A connection that fails is counted neither served nor refused.
            if (fd < 0) continue;
            ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
            std::string answer;
            char buf[4096];
            ssize_t n;
            while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, size_t(n));
            ::close(fd);
            (answer.find("<error>") == std::string::npos ? served : refused)++;
        }
    });
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Figures f = Lists(s.Port(), 50);
    done = true;
    flood.join();
    // Seconds span from the flood's start to its end, taking in the 200 ms head start.
    const double seconds = Ms(Clock::now() - start) / 1000;
    f.Print("flood of lists from 127.0.0.2; lists of 127.0.0.1");
    std::printf("%-58s flood: %d served, %d refused in %.1f s\n", "", served.load(), refused.load(),
                seconds);
}

// Entries with 3 KB descriptions (what the form limit of older servers let in) from 50
// installations, over HTTP.
void PopulateOverHttp(int port, int from, int to) {
    // Thread k takes from + k, from + k + 16 and so on, so each index is sent once; i % 50 spreads
    // them over 50 identities.
    std::vector<std::thread> threads;
    for (int k = 0; k < 16; ++k)
        threads.emplace_back([=] {
            httplib::Client http("127.0.0.1", port);
            for (int i = from + k; i < to; i += 16)
                http.Post("/scripts/scr_putscript.php",
                          Ident(i % 50, Publication("Запас " + std::to_string(i), 3000)));
        });
    for (auto& t : threads) t.join();
}

// The same straight into the catalogue, without waiting for the disk.
void Populate(Server& s, int from, int to) {
    // Writes go straight to the catalogue with synchronous writes off, bypassing HTTP.
    s.Get().Catalogue().SetSynchronous(false);
    for (int i = from; i < to; ++i) {
        server::TFormFields f;
        for (auto& [k, v] : Ident(i % 50, Publication("Запас " + std::to_string(i), 3000)))
            f.emplace(k, v);
        s.Get().Catalogue().PutScript(f);
    }
}

// Prints the body size, the row count and the total from the head; with no answer, 0, 0 and -1.
void ListAnswer(int port, const char* what) {
    httplib::Client http("127.0.0.1", port);
    auto res = http.Post("/scripts/scr_getlist.php", Ident(0, {{"fltid", "1"}}));
    std::printf("%-58s %zu bytes, %zu rows, total %lld\n", what, res ? res->body.size() : 0,
                res ? ReadServerRows(res->body).size() : 0,
                res ? static_cast<long long>(AnswerHeadInt(res->body, "total")) : -1LL);
}

}  // namespace

int main(int argc, char** argv) {
    std::printf(
        "tessara-server load figures (wall clock, the client threads and the server share "
        "this machine)\n");
    // With --port N, the figures are taken against a server already listening on that port instead
    // of one built here.
    if (argc == 3 && std::string(argv[1]) == "--port") {
        // A server started apart (an older one, say), empty at the start.
        const int port = std::atoi(argv[2]);
        Mixed(port).Print("16 clients x 200 mixed, empty catalogue");
        // The 5000 entries are added to whatever the server already holds, hence "and more".
        PopulateOverHttp(port, 0, 5000);
        ListAnswer(port, "list answer with 5,000 entries and more");
        Lists(port, 50).Print("50 lists one after another, 5,000 entries and more");
        Mixed(port).Print("16 clients x 200 mixed, 5,000 entries and more");
        return 0;
    }
    {
        // Each block ends its server before the next starts, so servers never overlap and each
        // folder is removed.
        Server s(Unlimited());
        Mixed(s.Port()).Print("16 clients x 200 mixed, empty catalogue");
    }
    {
        Server s(Unlimited());
        int have = 0;
        // Filling is cumulative: from have to size each time, so the catalogue grows to 1000, 5000
        // and 20000 without starting over.
        for (const int size : {1000, 5000, 20000}) {
            Populate(s, have, size);
            have = size;
            const std::string what =
                "100 lists one after another, " + std::to_string(size) + " entries";
            Lists(s.Port(), 100).Print(what.c_str());
            if (size == 5000) {
                ListAnswer(s.Port(), "list answer with 5,000 entries");
                Mixed(s.Port()).Print("16 clients x 200 mixed, 5,000 entries");
            }
        }
    }
    // The same publication load with synchronous writes on, then off.
    for (const bool full : {true, false}) {
        Server s(Unlimited());
        s.Get().Catalogue().SetSynchronous(full);
        Publications(s.Port(), 4, 100)
            .Print(full ? "4 clients x 100 publications, synchronous=FULL"
                        : "4 clients x 100 publications, synchronous=NORMAL");
    }
    Slow("40 slow connections from one address; lists of another", 40, true);
    Slow("40 slow connections from 40 addresses; lists of another", 40, false);
    Slow("100 slow connections from 100 addresses; lists of another", 100, false);
    Flood();
    {
        // 7 KB anonymous publications as fast as one address can send them.
        Server s(server::TServerOptions{});
        // Default options; 500 publications on one connection, each with its own identity and a
        // 7000-byte description, counted as accepted or refused.
        httplib::Client http("127.0.0.1", s.Port());
        int ok = 0, no = 0;
        const auto t = Clock::now();
        for (int i = 0; i < 500; ++i)
            (Refused(http.Post("/scripts/scr_putscript.php",
                               Ident(i, Publication("Спам " + std::to_string(i), 7000))))
                 ? no
                 : ok)++;
        std::printf("%-58s %d of 500 accepted, %d refused in %.2f s\n",
                    "publication flood of 7 KB entries from one address", ok, no,
                    Ms(Clock::now() - t) / 1000);
    }
    return 0;
}
