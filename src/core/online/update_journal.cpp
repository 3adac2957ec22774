/*
 * Installs an update into an installation folder under a write-ahead journal, and settles whatever
 * a kill left behind. TInstallJournal records each step (BEGIN, PLAN, DIR, ASIDE, NEW, LINK,
 * COPIED, DONE) as a tab-separated line, flushed with fsync before the step is taken; replaced
 * files are renamed to free "name.~N" backups. RecoverUpdate and the TInstallJournal constructor
 * both read the journal under an exclusive flock and pass it to Settle. Settle undoes every step
 * in reverse when COPIED is missing; otherwise it finishes the planned deletions, writes DONE and
 * removes the backups. The expected order is Begin, CopyTree, Copied, then Done, or Rollback after
 * a failure.
 */
#include "online/update_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>

#include "model/error.h"
#include "model/files.h"

namespace tessara {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWorkFolder = "SelfUpdate";
constexpr const char* kMsgBadName = "Недопустимое имя файла в пакете обновления: \"{}\"";

using Records = std::vector<std::vector<std::string>>;

// Accepts only relative names whose components are neither "." nor ".." and which hold no tab, CR
// or LF, since those would split a journal record; e.g. "lib/a.so" passes, while "../a" and
// "/etc/a" fail.
bool SafeRel(const std::string& rel) {
    if (rel.empty() || rel.find_first_of("\t\r\n") != std::string::npos) return false;
    const fs::path p(rel);
    if (p.is_absolute()) return false;
    for (const fs::path& part : p)
        if (part == ".." || part == ".") return false;
    return true;
}

// Uses lstat, so a link is reported as itself rather than as its target; out, when given, receives
// the stat, which stays zeroed on failure.
bool Present(const std::string& path, struct stat* out = nullptr) {
    struct stat st {};
    const bool ok = ::lstat(path.c_str(), &st) == 0;
    if (out) *out = st;
    return ok;
}

// Flushes a folder so that renames, creations and removals in it reach the disk; a folder that
// cannot be opened, or is a link, is silently skipped.
void FsyncPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Splits the journal into records at each newline and each record into fields at each tab; e.g.
// "ASIDE\ta\ta.~1\n" gives {"ASIDE","a","a.~1"}. Text after the last newline is dropped.
Records Parse(const std::string& text) {
    Records records;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) break;  // a record cut by a kill was not acted on
        std::vector<std::string> fields;
        size_t f = start;
        while (true) {
            const size_t tab = text.find('\t', f);
            if (tab == std::string::npos || tab > end) {
                fields.push_back(text.substr(f, end - f));
                break;
            }
            fields.push_back(text.substr(f, tab - f));
            f = tab + 1;
        }
        records.push_back(std::move(fields));
        start = end + 1;
    }
    return records;
}

// Reads from offset 0 with pread, independent of the file position, which matters because the
// descriptor is opened with O_APPEND; stops at end of file or on an error.
std::string ReadAll(int fd) {
    std::string text;
    char buf[8192];
    off_t pos = 0;
    while (true) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, pos);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        pos += n;
    }
    return text;
}

bool Has(const Records& records, const char* kind) {
    return std::any_of(records.begin(), records.end(),
                       [&](const auto& r) { return !r.empty() && r[0] == kind; });
}

// Returns the second field of the first BEGIN record, or an empty string when there is none.
std::string VersionOf(const Records& records) {
    for (const auto& r : records)
        if (r.size() >= 2 && r[0] == "BEGIN") return r[1];
    return {};
}

// Puts the installation back as it was, last step first.
void Undo(const std::string& dir, const Records& records) {
    // Reverse order matters: a NEW recorded after the ASIDE of the same name is removed before the
    // backup is renamed back, and files inside a DIR go before its rmdir, which only succeeds on
    // an empty folder.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const auto& r = *it;
        // Records with unsafe names are skipped, so a damaged journal cannot reach outside the
        // folder.
        if (r.size() < 2 || !SafeRel(r[1])) continue;
        const std::string path = JoinPath(dir, r[1]);
        struct stat st {};
        if (r[0] == "NEW" || r[0] == "LINK") {
            // A folder standing in the name is left alone; only files and links are unlinked.
            if (Present(path, &st) && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
        } else if (r[0] == "DIR") {
            ::rmdir(path.c_str());
        } else if (r[0] == "ASIDE" && r.size() >= 3 && SafeRel(r[2])) {
            const std::string backup = JoinPath(dir, r[2]);
            // An ASIDE can be recorded without its rename having happened (a kill in between);
            // then there is no backup, and the current name is kept.
            if (Present(backup)) {
                // Whatever stands in the name now (a file a started program
                // made) gives way to the original.
                if (Present(path, &st) && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
                ::rename(backup.c_str(), path.c_str());
            }
        }
    }
    FsyncPath(dir);
}

// Deletes every backup named by an ASIDE record; a backed-up folder goes with its contents.
void RemoveBackups(const std::string& dir, const Records& records) {
    for (const auto& r : records) {
        if (r.size() < 3 || r[0] != "ASIDE" || !SafeRel(r[2])) continue;
        std::error_code ec;
        fs::remove_all(JoinPath(dir, r[2]), ec);  // never follows a link
    }
    FsyncPath(dir);
}

// Returns the first unused "rel.~N", counting from N=1; e.g. with "bin/x.~1" taken, "bin/x" gets
// "bin/x.~2".
std::string FreeBackup(const std::string& dir, const std::string& rel) {
    for (int n = 1;; ++n) {
        const std::string name = rel + ".~" + std::to_string(n);
        if (!Present(JoinPath(dir, name))) return name;
    }
}

// Writes the line plus a newline, retrying short writes and EINTR, then fsyncs so the record is on
// disk before the step it announces. records, when given, receives the line only after that.
void AppendTo(int fd, std::vector<std::string>* records, const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error(ErrnoText(errno) + ": " + UpdateJournalFile);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) throw Error(ErrnoText(errno) + ": " + UpdateJournalFile);
    if (records) records->push_back(line);
}

// The parents of rel are real folders of the installation (no link among
// them); false when one is missing.
bool ParentsAreFolders(const std::string& dir, const std::string& rel) {
    fs::path cur;
    const fs::path parent = fs::path(rel).parent_path();
    for (const fs::path& part : parent) {
        cur /= part;
        struct stat st {};
        // A missing parent means rel cannot exist either, so the caller has nothing to move.
        if (!Present(JoinPath(dir, cur.string()), &st)) return false;
        // Any non-folder among the parents, such as a link or file, stops the installation rather
        // than letting it write through it.
        if (!S_ISDIR(st.st_mode))
            throw Error(fmt::format(fmt::runtime(MsgUpdateLinkInPath), cur.string()));
    }
    return true;
}

void MoveAsideIn(const std::string& dir, int fd, std::vector<std::string>* records,
                 const std::string& rel) {
    if (!SafeRel(rel)) throw Error(fmt::format(kMsgBadName, rel));
    if (!ParentsAreFolders(dir, rel)) return;
    const std::string path = JoinPath(dir, rel);
    if (!Present(path)) return;
    const std::string backup = FreeBackup(dir, rel);
    // Journaled before the rename, so a kill right after the rename still leaves a record that
    // puts the file back.
    AppendTo(fd, records, "ASIDE\t" + rel + "\t" + backup);
    if (::rename(path.c_str(), JoinPath(dir, backup).c_str()) != 0)
        throw Error(ErrnoText(errno) + ": " + path);
}

// Takes the journal, locked; -1 when another program holds it. The file
// found may have been removed by its holder meanwhile: then anew.
int OpenLocked(const std::string& path, bool create) {
    // Up to five tries; each one reopens when the locked file turns out to be unlinked (st_nlink
    // 0) or not a regular file.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd =
            ::open(path.c_str(),
                   O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0644);
        // -2 means the journal cannot be opened, or does not exist when create is false.
        if (fd < 0) return -2;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0 && S_ISREG(st.st_mode)) return fd;
        ::close(fd);
    }
    return -2;
}

// Finishes or undoes what the records say; the journal stays open.
TUpdateRecovery Settle(const std::string& dir, int fd, Records records) {
    TUpdateRecovery r;
    // An empty journal means no step was taken, so What stays Nothing.
    if (records.empty()) return r;
    r.Version = VersionOf(records);
    // Without COPIED, some new file may be missing or partial, so the only way out is back.
    if (!Has(records, "COPIED")) {
        Undo(dir, records);
        r.What = TUpdateRecovery::RolledBack;
        r.Message = fmt::format(fmt::runtime(MsgUpdateRolledBack), r.Version);
        return r;
    }
    if (!Has(records, "DONE")) {
        // Every new file is in place: the deletions the end planned are
        // still to be done.
        try {
            // MoveAsideIn is given nullptr, so its new ASIDE records go only to the file, not to
            // this list.
            for (const auto& rec : Records(records))
                if (rec.size() >= 2 && rec[0] == "PLAN") MoveAsideIn(dir, fd, nullptr, rec[1]);
            AppendTo(fd, nullptr, "DONE");
        } catch (const Error&) {
            // What could not be deleted now stays; the new files are whole.
        }
        // Re-read so that the backups made for the planned deletions are among those removed
        // below.
        records = Parse(ReadAll(fd));
        r.What = TUpdateRecovery::Finished;
        r.Message = fmt::format(fmt::runtime(MsgUpdateFinished), r.Version);
    } else {
        // DONE means this is the first start after a complete installation; only its backups
        // remain to delete, and Message stays empty.
        r.What = TUpdateRecovery::Confirmed;
    }
    RemoveBackups(dir, records);
    return r;
}

void Sha256Update(EVP_MD_CTX* ctx, const char* data, size_t n) { EVP_DigestUpdate(ctx, data, n); }

// Returns the raw digest bytes (32 for SHA-256), not hex text.
std::string Sha256Final(EVP_MD_CTX* ctx) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, d, &len);
    return std::string(reinterpret_cast<char*>(d), len);
}

struct MdDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Reads the file as it now is on disk, for comparison with the digest taken while copying.
std::string FileDigest(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw Error(ErrnoText(errno) + ": " + path);
    std::unique_ptr<EVP_MD_CTX, MdDeleter> ctx(EVP_MD_CTX_new());
    EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        Sha256Update(ctx.get(), buf, static_cast<size_t>(n));
    // errno is saved before close can change it.
    const int err = errno;
    ::close(fd);
    if (n < 0) throw Error(ErrnoText(err) + ": " + path);
    return Sha256Final(ctx.get());
}

// Copies source to a new file target (which must not exist); the digest of
// what was read.
std::string CopyNewFile(const std::string& source, const std::string& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) throw Error(ErrnoText(errno) + ": " + source);
    struct stat st {};
    ::fstat(in, &st);
    // O_EXCL is used because the target was moved aside beforehand, so an existing name here is an
    // error, not something to overwrite.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                           st.st_mode & 0777);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        throw Error(ErrnoText(err) + ": " + target);
    }
    std::unique_ptr<EVP_MD_CTX, MdDeleter> ctx(EVP_MD_CTX_new());
    EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
    char buf[65536];
    int err = 0;
    while (true) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        Sha256Update(ctx.get(), buf, static_cast<size_t>(n));
        // Short writes and EINTR are retried until the block is written or a real error is saved.
        for (ssize_t done = 0; done < n && !err;) {
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR) err = errno;
            if (w > 0) done += w;
        }
        if (err) break;
    }
    // fchmod sets the mode exactly, since the umask may have cleared bits at open.
    if (!err && ::fchmod(out, st.st_mode & 0777) != 0) err = errno;
    if (!err && ::fsync(out) != 0) err = errno;
    ::close(in);
    // Errors from close count too, because a deferred write failure can first appear there.
    if (::close(out) != 0 && !err) err = errno;
    if (err) throw Error(ErrnoText(err) + ": " + target);
    return Sha256Final(ctx.get());
}

// One entry of the package: Kind is 'd' for a folder, 'f' for a file, or 'l' for a link with its
// Target text.
struct TreeEntry {
    std::string Rel;
    char Kind;  // 'd', 'f', 'l'
    std::string Target;
};

// Walks depth first with names sorted, so every folder comes before its contents and the order is
// the same on each run; an empty rel stands for root itself.
void Scan(const std::string& root, const std::string& rel, std::vector<TreeEntry>& out) {
    const std::string path = rel.empty() ? root : JoinPath(root, rel);
    DIR* d = ::opendir(path.c_str());
    if (!d) throw Error(ErrnoText(errno) + ": " + path);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string r = rel.empty() ? name : rel + "/" + name;
        if (!SafeRel(r)) throw Error(fmt::format(kMsgBadName, r));
        struct stat st {};
        if (!Present(JoinPath(root, r), &st)) throw Error(ErrnoText(errno) + ": " + r);
        if (S_ISDIR(st.st_mode)) {
            out.push_back({r, 'd', {}});
            Scan(root, r, out);
        } else if (S_ISREG(st.st_mode)) {
            out.push_back({r, 'f', {}});
        } else if (S_ISLNK(st.st_mode)) {
            char buf[4096];
            const ssize_t n = ::readlink(JoinPath(root, r).c_str(), buf, sizeof buf - 1);
            if (n <= 0) throw Error(ErrnoText(errno) + ": " + r);
            const std::string target(buf, static_cast<size_t>(n));
            // Inside means: a relative target that, read from the link's own
            // folder, never climbs above the installation folder.
            const fs::path resolved = (fs::path(r).parent_path() / target).lexically_normal();
            const bool outside = fs::path(target).is_absolute() || resolved.empty() ||
                                 *resolved.begin() == ".." ||
                                 target.find_first_of("\t\r\n") != std::string::npos;
            if (outside) throw Error(fmt::format(fmt::runtime(MsgUpdateLinkOutside), r, target));
            out.push_back({r, 'l', target});
        } else {
            throw Error(fmt::format(fmt::runtime(MsgUpdateOddFile), r));
        }
    }
}

}  // namespace

// Returns Nothing when the folder is not writable, or when neither the journal nor the work folder
// exists.
TUpdateRecovery RecoverUpdate(const std::string& installDir) {
    TUpdateRecovery result;
    if (installDir.empty() || ::access(installDir.c_str(), W_OK) != 0) return result;
    const std::string journal = JoinPath(installDir, UpdateJournalFile);
    const std::string work = JoinPath(installDir, kWorkFolder);
    const bool hasJournal = Present(journal), hasWork = Present(work);
    if (!hasJournal && !hasWork) return result;
    // A journal is created when only the work folder remains, so the lock is held before that
    // folder is removed.
    const int fd = OpenLocked(journal, !hasJournal);
    // -1 is reported as Busy; -2 (cannot open) returns Nothing.
    if (fd == -1) result.What = TUpdateRecovery::Busy;
    if (fd < 0) return result;
    try {
        std::error_code ec;
        // The work folder goes before settling; errors are ignored.
        fs::remove_all(work, ec);
        result = Settle(installDir, fd, Parse(ReadAll(fd)));
    } catch (const std::exception&) {
        // Left for the next start.
        ::close(fd);
        return result;
    }
    ::unlink(journal.c_str());
    FsyncPath(installDir);
    ::close(fd);
    return result;
}

TInstallJournal::TInstallJournal(std::string installDir)
    : dir_(std::move(installDir)), path_(JoinPath(dir_, UpdateJournalFile)) {
    // The journal is created if absent, and its lock is held until the destructor closes fd_.
    fd_ = OpenLocked(path_, true);
    if (fd_ == -1) throw Error(fmt::format(fmt::runtime(MsgUpdateBusy), dir_));
    if (fd_ < 0) throw Error(ErrnoText(errno) + ": " + path_);
    const Records old = Parse(ReadAll(fd_));
    // A completed installation not yet confirmed by a start still keeps its backups, so starting
    // another over it is refused.
    if (Has(old, "DONE")) {
        ::close(fd_);
        fd_ = -1;
        throw Error(MsgUpdateUnconfirmed);
    }
    // An installation left by a kill that no start has settled yet.
    Settle(dir_, fd_, old);
    // The settled records are discarded, so the journal holds only this installation's steps.
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        throw Error(ErrnoText(err) + ": " + path_);
    }
}

TInstallJournal::~TInstallJournal() {
    if (fd_ < 0) return;
    // With no recorded step, or after Rollback, there is nothing to recover and the journal goes;
    // otherwise it stays for RecoverUpdate at the next start.
    if (records_.empty()) ::unlink(path_.c_str());
    ::close(fd_);
}

std::string TInstallJournal::Abs(const std::string& rel) const { return JoinPath(dir_, rel); }

void TInstallJournal::Append(const std::string& line) { AppendTo(fd_, &records_, line); }

void TInstallJournal::Begin(const std::string& version,
                            const std::vector<std::string>& deleteAfter) {
    // Tabs and line breaks in the version become spaces, so the BEGIN record stays one line with
    // two fields.
    std::string v = version;
    std::replace_if(
        v.begin(), v.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    Append("BEGIN\t" + v);
    for (const std::string& rel : deleteAfter) {
        // PLAN names are checked here, so MoveAsideIn does not reject them later when Settle
        // finishes the installation.
        if (!SafeRel(rel)) throw Error(fmt::format(kMsgBadName, rel));
        Append("PLAN\t" + rel);
    }
}

void TInstallJournal::MoveAside(const std::string& rel) { MoveAsideIn(dir_, fd_, &records_, rel); }

// Makes each missing component of relDir in turn; e.g. "a/b/c" checks "a", "a/b", then "a/b/c".
// The DIR record comes before mkdir, so a kill in between leaves a record whose rmdir in Undo just
// fails.
void TInstallJournal::EnsureFolders(const std::string& relDir) {
    fs::path cur;
    for (const fs::path& part : fs::path(relDir)) {
        cur /= part;
        const std::string rel = cur.string();
        struct stat st {};
        if (!Present(Abs(rel), &st)) {
            Append("DIR\t" + rel);
            if (::mkdir(Abs(rel).c_str(), 0755) != 0)
                throw Error(ErrnoText(errno) + ": " + Abs(rel));
        } else if (!S_ISDIR(st.st_mode)) {
            throw Error(fmt::format(fmt::runtime(MsgUpdateLinkInPath), rel));
        }
    }
}

void TInstallJournal::CopyTree(const std::string& workDir) {
    std::vector<TreeEntry> entries;
    // The whole package is scanned and checked before anything in the installation changes.
    Scan(workDir, "", entries);
    // Holds the folders whose entries change, flushed together at the end; the installation folder
    // itself is always among them.
    std::set<std::string> touched{dir_};
    for (const TreeEntry& e : entries) {
        const std::string parent = fs::path(e.Rel).parent_path().string();
        if (!parent.empty()) EnsureFolders(parent);
        touched.insert(parent.empty() ? dir_ : Abs(parent));
        if (e.Kind == 'd') {
            struct stat st {};
            // A file or link standing where a new folder goes is moved aside; an existing folder
            // is kept and merged into.
            if (Present(Abs(e.Rel), &st) && !S_ISDIR(st.st_mode)) MoveAside(e.Rel);
            EnsureFolders(e.Rel);
            continue;
        }
        // Does nothing when no entry exists under the name.
        MoveAside(e.Rel);
        if (e.Kind == 'l') {
            Append("LINK\t" + e.Rel);
            if (::symlink(e.Target.c_str(), Abs(e.Rel).c_str()) != 0)
                throw Error(ErrnoText(errno) + ": " + Abs(e.Rel));
            continue;
        }
        Append("NEW\t" + e.Rel);
        const std::string digest = CopyNewFile(JoinPath(workDir, e.Rel), Abs(e.Rel));
        // The copy is read back from disk and its digest compared with the digest of what was read
        // from the package.
        if (FileDigest(Abs(e.Rel)) != digest)
            throw Error(fmt::format(fmt::runtime(MsgUpdateVerifyFailed), Abs(e.Rel)));
    }
    // Flushing each touched folder puts the new names on disk before Copied can be written.
    for (const std::string& d : touched) FsyncPath(d);
}

void TInstallJournal::Copied() { Append("COPIED"); }

void TInstallJournal::Done() { Append("DONE"); }

void TInstallJournal::Rollback() {
    Records records;
    // Each in-memory line is re-parsed into one record, reusing Parse's field split.
    for (const std::string& line : records_) records.push_back(Parse(line + "\n").front());
    Undo(dir_, records);
    // With records_ empty, the destructor removes the journal.
    records_.clear();
    ::ftruncate(fd_, 0);
}

}  // namespace tessara
