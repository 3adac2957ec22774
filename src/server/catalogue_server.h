#pragma once

#include <functional>
#include <memory>
#include <string>

#include "catalogue.h"
#include "connection_guard.h"

namespace httplib {
class Server;
}

namespace tessara::server {

// Request bodies above this are refused (413) before they are read. It is
// sized to the largest request of the protocol: a scenario of 4 MiB with its
// description of 64 KiB, escaped and URL-encoded (a byte of Cyrillic text is
// three bytes on the wire, an escaped line break four).
inline constexpr size_t MaxRequestBody = 17 * 1024 * 1024;

class TAccessLog;

// What a server is started with; the defaults suit a club's server.
struct TServerOptions {
    // https when both are given (PEM files: the certificate with its chain,
    // and the private key).
    std::string CertFile;
    std::string KeyFile;
    // The access log, one line per request; none when empty.
    std::string LogFile;
    // Acknowledged writes on disk before the answer (SQLite's FULL).
    bool SynchronousFull = false;
    // Workers: each serves one connection at a time.
    int Threads = 64;
    TGuardLimits Guard;
    TCatalogueLimits Catalogue;
};

// tessara-server over one root folder: the catalogues in "catalogue.db",
// static files from "files/" under "/files/", and the archive pages of the
// draws file "Tessara_6x42.ldr" when the folder holds one.
class TCatalogueServer {
  public:
    // Creates the folder layout and opens the database; throws Error when the
    // folder cannot be written.
    explicit TCatalogueServer(const std::string& root, const TServerOptions& options = {});
    ~TCatalogueServer();

    // Binds; port 0 takes a free one. The port bound, or -1 when the address
    // or port cannot be had.
    int Bind(const std::string& host, int port);
    // Serves until Stop (blocking).
    bool Run();
    void Stop();
    TCatalogue& Catalogue() { return *catalogue_; }
    TConnectionGuard& Guard() { return guard_; }
    bool Secure() const { return !options_.CertFile.empty(); }

  private:
    void Routes();

    std::string root_;
    TServerOptions options_;
    TConnectionGuard guard_;
    std::unique_ptr<TAccessLog> log_;
    std::unique_ptr<TCatalogue> catalogue_;
    std::unique_ptr<httplib::Server> http_;
    std::function<void()> widen_;
};

}  // namespace tessara::server
