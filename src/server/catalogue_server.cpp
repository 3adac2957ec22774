/*
 * Builds the HTTP or HTTPS front of the catalogue. The constructor checks the root folder, opens
 * the catalogue database and the optional access log, and picks a plain or TLS server; Routes then
 * wires the handlers. Each request first passes the guard's pre-routing admission, which applies a
 * per-address allowance. A POST handler then reads the body itself, parses the form fields and
 * calls one TCatalogue method, and the logger closes the round by telling the guard the answer
 * went out. Bind must come before Run: it widens the listen backlog and starts the guard's
 * watchdog on the bound port.
 */
#include "catalogue_server.h"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "access_log.h"
#include "archive_pages.h"
#include "model/draw_archive.h"
#include "model/error.h"
#include "online/server_rows.h"

namespace tessara::server {

namespace fs = std::filesystem;

namespace {

// Content type of every catalogue answer, including the in-protocol refusal sent for "/scripts/"
// paths.
constexpr const char* AnswerType = "text/xml; charset=utf-8";

// Fails early, with the folder's name, when the root cannot take files.
void CheckWritable(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw Error("Не удалось создать каталог \"" + dir.string() + "\": " + ec.message());
    // A file is really written and flushed, so a read-only root fails at start with its name
    // rather than at the first publication; an error removing the probe is ignored.
    const fs::path probe = dir / ".tessara-server-probe";
    {
        std::ofstream out(probe);
        if (!out || !(out << "ok") || !out.flush())
            throw Error("Нет прав на запись в каталог \"" + dir.string() + "\"");
    }
    fs::remove(probe, ec);
}

// Gives -1 for a non-hex character, so FormDecode leaves a malformed escape as it stands.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// '+' becomes a space and %XX becomes one byte. For example, "a%2Bb+c" gives "a+b c", while "%zz"
// or a trailing "%4" pass through unchanged.
std::string FormDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// An application/x-www-form-urlencoded body. The HTTP library's own reading
// of such bodies stops at 8 KiB, far below the protocol's largest field.
void ParseForm(std::string_view body, TFormFields& out) {
    // Appends to out, so fields already taken from the query string stay, and the multimap keeps
    // duplicates. Empty parts are skipped ("a=1&&b=2" gives two fields), a part without '='
    // becomes a key with an empty value, and only the first '=' splits ("k=a=b" gives k → "a=b").
    size_t pos = 0;
    while (pos < body.size()) {
        size_t amp = body.find('&', pos);
        if (amp == std::string_view::npos) amp = body.size();
        const std::string_view part = body.substr(pos, amp - pos);
        pos = amp + 1;
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos)
            out.emplace(FormDecode(part), std::string());
        else
            out.emplace(FormDecode(part.substr(0, eq)), FormDecode(part.substr(eq + 1)));
    }
}

// These three writing paths draw on the separate publication allowance in the guard's Admit.
bool IsPublication(const std::string& path) {
    return path == "/scripts/scr_putscript.php" || path == "/scripts/scr_setrate.php" ||
           path == "/scripts/sys_putdata.php";
}

// The library listens with a backlog of 5: a crowd connecting at once would
// see its connections dropped and retried a second later.
template <class Base>
class TWideServer : public Base {
  public:
    using Base::Base;
    // Calling listen again on the already listening socket raises its backlog; svr_sock_ is the
    // base server's socket, so this only works after a bind.
    void Widen() { ::listen(this->svr_sock_, SOMAXCONN); }
};

// When the current request of this worker began (its head read).
thread_local std::chrono::steady_clock::time_point requestStart;

}  // namespace

TCatalogueServer::TCatalogueServer(const std::string& root, const TServerOptions& options)
    : root_(root), options_(options), guard_(options.Guard) {
    // The root is checked before anything is created in it, so an unwritable folder stops the
    // server with a clear error.
    CheckWritable(root_);
    std::error_code ec;
    // An error here is ignored; the folder only serves the "/files" mount point.
    fs::create_directories(fs::path(root_) / "files", ec);
    catalogue_ = std::make_unique<TCatalogue>((fs::path(root_) / "catalogue.db").string(),
                                              options_.Catalogue);
    if (options_.SynchronousFull) catalogue_->SetSynchronous(true);
    if (!options_.LogFile.empty()) log_ = std::make_unique<TAccessLog>(options_.LogFile);
    // A certificate without its key, or a key without its certificate, is refused rather than
    // falling back to plain http.
    if (options_.CertFile.empty() != options_.KeyFile.empty())
        throw Error("Для https нужны оба файла: сертификат (--cert) и закрытый ключ (--key)");
    if (!options_.CertFile.empty()) {
        auto ssl = std::make_unique<TWideServer<httplib::SSLServer>>(options_.CertFile.c_str(),
                                                                     options_.KeyFile.c_str());
        if (!ssl->is_valid())
            throw Error("Не удалось загрузить сертификат \"" + options_.CertFile +
                        "\" и закрытый ключ \"" + options_.KeyFile +
                        "\" (нужны файлы PEM, ключ должен подходить к сертификату)");
        // Clients offering only TLS below 1.2 cannot connect.
        SSL_CTX_set_min_proto_version(ssl->ssl_context(), TLS1_2_VERSION);
        // The raw pointer stays valid because http_ owns the server for the life of this object.
        widen_ = [s = ssl.get()] { s->Widen(); };
        http_ = std::move(ssl);
    } else {
        auto plain = std::make_unique<TWideServer<httplib::Server>>();
        widen_ = [s = plain.get()] { s->Widen(); };
        http_ = std::move(plain);
    }
    Routes();
}

TCatalogueServer::~TCatalogueServer() = default;

void TCatalogueServer::Routes() {
    httplib::Server& s = *http_;
    // SO_REUSEADDR only: the library's default SO_REUSEPORT would let a
    // second server share a taken port instead of failing to start.
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Enough workers that a crowd of clients is accepted at once; the
    // catalogue itself takes one request at a time. Connections that would
    // hold a worker for nothing are cut by the guard.
    const int threads = std::max(options_.Threads, 1);
    // The pool always has at least one worker, even when Threads is 0 or negative.
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.set_tcp_nodelay(true);
    s.set_payload_max_length(MaxRequestBody);
    // The timeout is at least 1 s. Keep-alive is capped at 5 s so idle connections give their
    // worker back sooner.
    const int timeout = std::max(options_.Guard.RequestTimeoutSec, 1);
    s.set_read_timeout(timeout, 0);
    s.set_write_timeout(timeout, 0);
    s.set_keep_alive_timeout(std::min(timeout, 5));

    // Runs before routing for every request. It records the start time for the log and tells the
    // guard the head is read, passing the body size: 0 for none, -1 for a chunked body of unknown
    // length. A negative or unreadable Content-Length counts as 0.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        requestStart = std::chrono::steady_clock::now();
        int64_t body = 0;
        if (req.has_header("Content-Length"))
            body = std::max<int64_t>(
                std::strtoll(req.get_header_value("Content-Length").c_str(), nullptr, 10), 0);
        else if (req.has_header("Transfer-Encoding"))
            body = -1;
        guard_.HeadRead(req.remote_addr, req.remote_port, body);
        int retry = 0;
        if (guard_.Admit(req.remote_addr, IsPublication(req.path), retry))
            return httplib::Server::HandlerResponse::Unhandled;
        const std::string text = fmt::format(
            "Слишком много запросов с вашего адреса: повторите через {} с", std::max(retry, 1));
        res.set_header("Retry-After", std::to_string(std::max(retry, 1)));
        // The program shows a refusal of the catalogue's own kind in its
        // words; other clients get the status.
        if (req.path.rfind("/scripts/", 0) == 0) {
            res.set_content(ServerErrorAnswer(text), AnswerType);
        } else {
            res.status = 429;
            res.set_content(text, "text/plain; charset=utf-8");
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    // Runs after each answer. Answered puts the connection back in the head phase with a fresh
    // deadline for its next request.
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        guard_.Answered(req.remote_addr, req.remote_port);
        if (!log_) return;
        int64_t ms = 0;
        if (requestStart != std::chrono::steady_clock::time_point())
            ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - requestStart)
                     .count();
        // The time is reset, so a later log line without a new pre-routing start reports 0 ms
        // instead of a stale span.
        requestStart = {};
        log_->Write(req.remote_addr, req.method, req.path, res.status, res.body.size(), ms);
    });

    using Op = std::string (TCatalogue::*)(const TFormFields&);
    // Every catalogue operation is a POST at its path and maps to one TCatalogue member with the
    // same signature.
    const std::pair<const char*, Op> ops[] = {
        {"/scripts/scr_getlist.php", &TCatalogue::ScriptList},
        {"/scripts/scr_getdata.php", &TCatalogue::ScriptData},
        {"/scripts/scr_putscript.php", &TCatalogue::PutScript},
        {"/scripts/scr_chktitle.php", &TCatalogue::CheckTitle},
        {"/scripts/scr_setrate.php", &TCatalogue::SetRate},
        {"/scripts/scr_getrates.php", &TCatalogue::ScriptRates},
        {"/scripts/sys_getlist.php", &TCatalogue::SystemList},
        {"/scripts/sys_getdata.php", &TCatalogue::SystemData},
        {"/scripts/sys_putdata.php", &TCatalogue::PutSystem},
    };
    for (const auto& [path, op] : ops) {
        // The handler takes a content reader, so it reads the body itself instead of letting the
        // library parse it.
        s.Post(path, [this, op = op](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
            std::string body;
            bool tooLarge = false;
            reader([&](const char* data, size_t size) {
                // Reading stops as soon as the body would pass MaxRequestBody; the answer is then
                // 413 and the catalogue is never called.
                if (body.size() + size > MaxRequestBody) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, size);
                return true;
            });
            if (tooLarge) {
                res.status = 413;
                return;
            }
            // From here on the guard never cuts this connection for time, since Working
            // connections are exempt from deadlines.
            guard_.Working(req.remote_addr, req.remote_port);
            // Fields of the query string count too, as they always did.
            TFormFields fields(req.params.begin(), req.params.end());
            // Body fields are added after the query fields, and both sets are kept.
            ParseForm(body, fields);
            // Calls the mapped member through its pointer; its answer text is always the response,
            // since refusals come back as rows.
            res.set_content(((*catalogue_).*op)(fields), AnswerType);
        });
    }

    // The regex allows at most 9 digits, so std::stoi cannot overflow (999999999 fits an int).
    s.Get(R"(/ru/tessara/archive/page/(\d{1,9}))",
          [this](const httplib::Request& req, httplib::Response& res) {
              const fs::path file = fs::path(root_) / "Tessara_6x42.ldr";
              TDrawsArray draws;
              std::error_code ec;
              // The draws file is read on every request: 404 when it is absent, 500 when it cannot
              // be read.
              if (!fs::exists(file, ec)) {
                  res.status = 404;
                  return;
              }
              try {
                  ReadDrawsFile(file.string(), draws);
              } catch (const std::exception&) {
                  res.status = 500;
                  return;
              }
              const int page = std::stoi(req.matches[1].str());
              res.set_content(ArchivePageHtml(draws, page), "text/html; charset=utf-8");
          });

    // Update descriptions, notes and packages are plain files.
    s.set_mount_point("/files", (fs::path(root_) / "files").string());
}

int TCatalogueServer::Bind(const std::string& host, int port) {
    // Port 0 returns the port the system chose. A fixed port returns itself on success and -1 on
    // failure.
    const int bound = port == 0 ? http_->bind_to_any_port(host.c_str())
                                : (http_->bind_to_port(host.c_str(), port) ? port : -1);
    if (bound > 0) {
        // Widening and the watchdog start only after a successful bind; the guard needs the real
        // port to recognise accepted sockets.
        widen_();
        guard_.Start(bound);
    }
    return bound;
}

// Blocks until Stop.
bool TCatalogueServer::Run() { return http_->listen_after_bind(); }

void TCatalogueServer::Stop() {
    // HTTP is stopped first, then the guard's watchdog thread is joined.
    http_->stop();
    guard_.Stop();
}

}  // namespace tessara::server
