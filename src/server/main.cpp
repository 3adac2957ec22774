/*
 * Parses the command line and either makes a one-off backup of catalogue.db under a root folder or
 * builds, binds and runs the catalogue server. Options are read in pairs into TServerOptions:
 * guard limits, catalogue quotas, TLS files and logging. Any unknown option or out-of-range value
 * ends in the usage text. SIGINT and SIGTERM are blocked before the server exists, so a single
 * stopper thread can take them with sigwait and call Stop. Exit codes are 1 for usage or refused
 * settings, 2 for a failed bind, 3 for a construction or backup error, 4 when Run reports failure,
 * and 0 otherwise.
 */
#include <arpa/inet.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "catalogue_server.h"
#include "sqlite_db.h"

using tessara::server::TCatalogueServer;
using tessara::server::TServerOptions;

namespace {

// Returns 1 so that every caller can hand it straight back as the process exit code.
int Usage() {
    std::cerr
        << "Использование:\n"
           "  tessara-server --root КАТАЛОГ [--listen АДРЕС] [--port N] [--cert ФАЙЛ --key ФАЙЛ]\n"
           "                 [--log ФАЙЛ] [ограничения]\n"
           "  tessara-server backup ФАЙЛ [--root КАТАЛОГ]\n"
           "  по умолчанию --listen 127.0.0.1 --port 8642; на другом адресе нужны --cert и --key\n"
           "  (https). Ограничения (значения по умолчанию в скобках):\n"
           "    --threads N                  потоков обслуживания (64)\n"
           "    --connections-per-address N  одновременных соединений с одного адреса (8)\n"
           "    --requests-per-second N      запросов в секунду с одного адреса (20, запас 60)\n"
           "    --publications-per-minute N  публикаций и оценок в минуту с адреса (6, запас 20)\n"
           "    --request-timeout N          секунд на приём заголовка запроса (10)\n"
           "    --entries-per-install N      сценариев и систем одной установки (200)\n"
           "    --mib-per-install N          МиБ текстов одной установки (32)\n"
           "    --list-page N                строк в одном ответе со списком (200)\n"
           "    --synchronous-full 1         запись на диск до ответа на каждую публикацию (0)\n"
           "  0 в --requests-per-second или --publications-per-minute снимает ограничение.\n";
    return 1;
}

// Accepts only a string that parses whole as an integer within [lo, hi]. For example "12x" fails
// because used stops at 2. The invalid_argument and out_of_range that stoll throws for "" or for a
// number past long long are caught and turned into false. On failure out is left unchanged.
bool ReadInt(const std::string& v, int64_t lo, int64_t hi, int64_t& out) {
    try {
        size_t used = 0;
        const long long n = std::stoll(v, &used);
        if (used != v.size() || n < lo || n > hi) return false;
        out = n;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool IsLoopback(const std::string& host) {
    in_addr a4{};
    if (inet_pton(AF_INET, host.c_str(), &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
    return host == "::1" || host == "localhost";
}

// argv[2] is the target file. Only "--root DIR" may follow it, and the root defaults to the
// current folder.
int Backup(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string target = argv[2];
    std::string root = ".";
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // A "--root" with no value after it falls to the else branch and prints usage.
        if (a == "--root" && i + 1 < argc)
            root = argv[++i];
        else
            return Usage();
    }
    try {
        tessara::server::BackupDatabase((std::filesystem::path(root) / "catalogue.db").string(),
                                        target);
    } catch (const std::exception& e) {
        std::cerr << "tessara-server: " << e.what() << "\n";
        return 3;
    }
    std::cout << "tessara-server: копия базы данных записана в " << target << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // "backup" is recognised only as the very first argument; anywhere else it goes through the
    // option loop and is rejected.
    if (argc >= 2 && std::string(argv[1]) == "backup") return Backup(argc, argv);

    std::string root, listen = "127.0.0.1";
    int port = 8642;
    TServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option takes a value, so an option given as the last argument prints usage instead
        // of reading past argv.
        if (i + 1 >= argc) return Usage();
        const std::string v = argv[++i];
        int64_t n = 0;
        // Writes into n, which the branch that matched then copies out; a failed range check makes
        // the whole else-if condition false.
        auto number = [&](int64_t lo, int64_t hi) { return ReadInt(v, lo, hi, n); };
        if (a == "--root") {
            root = v;
        } else if (a == "--listen") {
            listen = v;
        } else if (a == "--port") {
            if (!number(1, 65535)) return Usage();
            port = static_cast<int>(n);
        } else if (a == "--cert") {
            options.CertFile = v;
        } else if (a == "--key") {
            options.KeyFile = v;
        } else if (a == "--log") {
            options.LogFile = v;
        } else if (a == "--synchronous-full" && (v == "1" || v == "0")) {
            options.SynchronousFull = v == "1";
        } else if (a == "--threads" && number(1, 1024)) {
            options.Threads = static_cast<int>(n);
        } else if (a == "--connections-per-address" && number(1, 100000)) {
            options.Guard.ConnectionsPerAddress = static_cast<int>(n);
        } else if (a == "--requests-per-second" && number(0, 1000000)) {
            options.Guard.RequestsPerSecond = static_cast<double>(n);
            // The burst is three times the rate and at least 1. A rate of 20 gives a burst of 60,
            // the default pair, and a rate of 0 gives a burst of 1.
            options.Guard.RequestBurst = static_cast<int>(std::max<int64_t>(3 * n, 1));
        } else if (a == "--publications-per-minute" && number(0, 1000000)) {
            options.Guard.PublicationsPerMinute = static_cast<double>(n);
            options.Guard.PublicationBurst = static_cast<int>(std::max<int64_t>(3 * n, 1));
        } else if (a == "--request-timeout" && number(1, 3600)) {
            options.Guard.RequestTimeoutSec = static_cast<int>(n);
        } else if (a == "--entries-per-install" && number(1, 1000000)) {
            options.Catalogue.EntriesPerInstallation = static_cast<int>(n);
        } else if (a == "--mib-per-install" && number(1, 1000000)) {
            // Converts MiB to bytes in int64: the upper bound of 1000000 MiB is about 1.05e12
            // bytes, which fits easily.
            options.Catalogue.BytesPerInstallation = n * 1024 * 1024;
        } else if (a == "--list-page" && number(1, 100000)) {
            options.Catalogue.ListPageRows = static_cast<int>(n);
        } else {
            return Usage();
        }
    }
    // The root folder has no default and must be given.
    if (root.empty()) return Usage();
    // The installation identifier proves who owns an entry: off the
    // machine it travels only inside TLS.
    if (options.CertFile.empty() && !IsLoopback(listen)) {
        std::cerr << "tessara-server: на адресе " << listen
                  << " сервер работает только по https: укажите --cert и --key "
                     "(без них доступен лишь адрес 127.0.0.1)\n";
        return 1;
    }

    // Signals are taken by one thread that stops the server in order.
    sigset_t set;
    // The mask is set in the main thread before the server is built, so threads created afterwards
    // inherit it. sigwait in the stopper then receives these signals instead of the default
    // handler ending the process.
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    std::unique_ptr<TCatalogueServer> server;
    try {
        server = std::make_unique<TCatalogueServer>(root, options);
    } catch (const std::exception& e) {
        std::cerr << "tessara-server: " << e.what() << "\n";
        return 3;
    }
    // A negative result from Bind means the port could not be opened; the process exits with 2
    // before any thread runs.
    if (server->Bind(listen, port) < 0) {
        std::cerr << "tessara-server: не удалось открыть порт " << port << " на адресе " << listen
                  << " (порт занят или адрес недоступен)\n";
        return 2;
    }
    // Records whether the stopper thread has already consumed a signal, so that main does not send
    // it a second one.
    std::atomic<bool> signalled = false;
    std::thread stopper([&] {
        int sig = 0;
        // Blocks until SIGINT or SIGTERM arrives. Stop is called from this thread while Run is
        // still blocked in the main thread.
        sigwait(&set, &sig);
        signalled = true;
        server->Stop();
    });
    // Wraps an IPv6 literal in brackets for the printed URL: "::1" is shown as "[::1]:8642".
    const std::string host = listen.find(':') != std::string::npos ? "[" + listen + "]" : listen;
    std::cout << "tessara-server: " << (server->Secure() ? "https://" : "http://") << host << ":"
              << port << "/ , каталог " << root << std::endl;
    // Blocks until the server stops, whether because of a signal or on its own.
    const bool ok = server->Run();
    // Wake the signal thread if the server ended on its own.
    if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);
    // The stopper captures server by reference, so it must be joined before server is destroyed
    // when main returns.
    stopper.join();
    return ok ? 0 : 4;
}
