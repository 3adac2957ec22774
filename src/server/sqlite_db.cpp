/*
 * Wraps SQLite's C API. TSqliteDb owns one connection opened in serialized mode with a 5-second
 * busy timeout, TStatement prepares, binds and steps statements against it, and TTransaction
 * brackets work in BEGIN IMMEDIATE and COMMIT with a rollback when it is left early. Every SQLite
 * failure becomes a thrown Error carrying SQLite's own text. BackupDatabase copies a live database
 * with the online backup API into a ".part~" file beside the target, turns off its WAL, checks
 * integrity, fsyncs the file, renames it over the target, and then fsyncs the folder.
 */
#include "sqlite_db.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "model/error.h"
#include "model/files.h"

namespace tessara::server {

namespace {

constexpr const char* kMsgOpenFailed = "Не удалось открыть базу данных \"{}\": {}";
constexpr const char* kMsgBackupFailed = "Ошибка резервного копирования: ";

// Marked noreturn so that Step can end on this call without a return value. A null handle yields a
// fixed message instead of sqlite3_errmsg.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw Error(what + ": " + (db ? sqlite3_errmsg(db) : "нет соединения"));
}

}  // namespace

// SQLITE_OPEN_FULLMUTEX puts the connection in serialized mode, so several threads may use the one
// handle. When the open fails SQLite may still hand back a handle: its message is taken first and
// the handle closed, and sqlite3_errstr covers the case of no handle.
TSqliteDb::TSqliteDb(const std::string& path) {
    const int rc = sqlite3_open_v2(
        path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        const std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(fmt::format(kMsgOpenFailed, path, text));
    }
    // Lock waits retry for up to 5000 ms before a statement fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
}

// Every TStatement on this connection must be destroyed first; otherwise sqlite3_close returns
// SQLITE_BUSY and the connection stays open.
TSqliteDb::~TSqliteDb() { sqlite3_close(db_); }

// Runs one or more SQL statements and discards any rows. The error text SQLite allocates is copied
// and freed before the throw.
void TSqliteDb::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "ошибка SQLite";
        sqlite3_free(message);
        throw Error("Ошибка базы данных: " + text);
    }
}

// Both values belong to the connection, not to a statement, so they describe whichever statement
// ran last on it from any thread.
int64_t TSqliteDb::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int TSqliteDb::Changes() const { return sqlite3_changes(db_); }

// A length of -1 reads the SQL up to its NUL. Only the first statement is prepared, because the
// tail pointer is not kept.
TStatement::TStatement(TSqliteDb& db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK)
        Fail(db.Handle(), "Ошибка подготовки запроса");
}

TStatement::~TStatement() { sqlite3_finalize(stmt_); }

// Parameter indexes start at 1. Returning *this lets callers chain binds.
TStatement& TStatement::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail(db_.Handle(), "Ошибка запроса");
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call. The
// explicit size means the view need not end in a NUL.
TStatement& TStatement::Bind(int index, std::string_view value) {
    if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK)
        Fail(db_.Handle(), "Ошибка запроса");
    return *this;
}

TStatement& TStatement::BindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail(db_.Handle(), "Ошибка запроса");
    return *this;
}

// Any result other than a row or completion, including SQLITE_BUSY after the busy timeout, throws.
bool TStatement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_.Handle(), "Ошибка базы данных");
}

// Steps until SQLITE_DONE, throwing away any rows the statement returns.
void TStatement::Run() {
    while (Step()) {
    }
}

// Also clears the bindings, so every parameter must be bound again before the next Step; a
// parameter left unbound reads as NULL.
void TStatement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// Column indexes start at 0, and they read the current row only after Step has returned true.
int64_t TStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double TStatement::Real(int column) const { return sqlite3_column_double(stmt_, column); }
bool TStatement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// A NULL column gives an empty string, the same as '', so callers that need to tell them apart use
// IsNull. The byte count is read after the text pointer, and embedded NUL bytes are kept.
std::string TStatement::Text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

void BackupDatabase(const std::string& source, const std::string& target) {
    // Opened for writing but never created: a wrong folder is an error, and
    // the WAL index of a running server can be shared.
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(source.c_str(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string text = src ? sqlite3_errmsg(src) : "нет памяти";
        sqlite3_close(src);
        throw Error(fmt::format(kMsgOpenFailed, source, text));
    }
    // The copy is built beside the target, so the final rename stays within one folder. A file
    // left over from an earlier failed run is removed first, so that SQLite does not open it as an
    // existing database.
    const std::string part = target + ".part~";
    ::unlink(part.c_str());
    sqlite3* dst = nullptr;
    // Closing a null dst is harmless, so this is also used before dst has been opened.
    auto closeAll = [&] {
        sqlite3_close(dst);
        sqlite3_close(src);
    };
    // Every failure path removes the partial file before throwing.
    auto fail = [&](const std::string& what) {
        closeAll();
        ::unlink(part.c_str());
        throw Error(what);
    };
    // Lets the source wait up to 5 s on the server's locks, on top of the retry loop below.
    sqlite3_busy_timeout(src, 5000);
    if (sqlite3_open_v2(part.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        fail("Не удалось создать файл \"" + part +
             "\": " + (dst ? sqlite3_errmsg(dst) : "нет памяти"));
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) fail(kMsgBackupFailed + std::string(sqlite3_errmsg(dst)));
    // All pages in one step, under one read transaction: writers go on
    // (WAL), and the copy is the database as of one moment.
    int rc = SQLITE_OK;
    // While the source is busy or locked the step is retried up to 200 times, 50 ms apart, which
    // is about 10 s in all. Any other result ends the loop at once.
    for (int attempt = 0; attempt < 200; ++attempt) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Called whatever rc is, to release the backup object and its read transaction; the step's rc
    // is still the one checked.
    sqlite3_backup_finish(b);
    // Anything but SQLITE_DONE fails, including SQLITE_BUSY still returned after the last attempt.
    if (rc != SQLITE_DONE) fail(kMsgBackupFailed + std::string(sqlite3_errstr(rc)));
    // The copy is a single file that needs no WAL beside it.
    char* message = nullptr;
    std::string check;
    sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_exec(
        dst, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        },
        &check, &message);
    sqlite3_free(message);
    if (check != "ok") fail("Копия базы данных не прошла проверку: " + check);
    // Both connections are closed before the fsync and the rename, so that every write to the copy
    // has reached the file.
    closeAll();
    const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    // errno is saved at once, because close could change it before it is reported.
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!synced || std::rename(part.c_str(), target.c_str()) != 0) {
        // Reports the errno of whichever step failed: the open or fsync, or else the rename.
        const int e = synced ? errno : err;
        ::unlink(part.c_str());
        throw Error(ErrnoText(e) + ": " + target);
    }
    // The folder is fsynced so the rename itself survives a crash. "." stands in when the target
    // has no folder part, and failures here are ignored.
    std::filesystem::path dir = std::filesystem::path(target).parent_path();
    if (dir.empty()) dir = ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// IMMEDIATE takes the write lock at BEGIN, so a busy database is waited for, or fails, before any
// statement of the transaction runs.
TTransaction::TTransaction(TSqliteDb& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

// ROLLBACK errors are swallowed, because an exception escaping a destructor during unwinding would
// terminate the process.
TTransaction::~TTransaction() {
    if (!done_) {
        try {
            db_.Exec("ROLLBACK");
        } catch (...) {
        }
    }
}

// done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
void TTransaction::Commit() {
    db_.Exec("COMMIT");
    done_ = true;
}

}  // namespace tessara::server
