/*
 * Finds, offers and installs a program update. A description is fetched from a web address or a
 * file and its signature verified against the raw bytes. The section named after the executable is
 * then read, and the offer is checked for a newer build, an allowed package address and a SHA-256
 * digest. The resulting TUpdateOffer is kept in offer_, shared by Search, InstallOffer,
 * OfferAndInstall and Install, so installing always uses whatever the last search or InstallOffer
 * stored. InstallSteps downloads the package into a work folder, renames it, runs it and removes
 * it. Under a journal it then moves files aside, runs the listed programs and copies the new files
 * into the installation, and rolls back on any failure.
 */
#include "online/self_update.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/ini_file.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "online/checksums.h"
#include "online/http.h"
#include "online/process.h"
#include "online/update_journal.h"
#include "online/update_signature.h"

namespace tessara {

namespace fs = std::filesystem;

namespace {

bool IsWebAddress(const std::string& address) {
    const std::string lower = Utf8ToLower(address);
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// A small text at an address or in a file, straight into memory.
std::string FetchText(const std::string& address, int64_t maxBytes) {
    // For web addresses the limit goes to HttpFetch as MaxBody; for files the size is checked
    // first, so an oversized file is refused without being read.
    if (IsWebAddress(address)) {
        HttpRequest r;
        r.Url = address;
        r.MaxBody = maxBytes;
        return HttpFetch(r);
    }
    std::error_code ec;
    const auto size = fs::file_size(address, ec);
    if (ec) throw Error(ec.message() + ": " + address);
    if (size > static_cast<uintmax_t>(maxBytes)) throw Error(BodyTooLargeMessage(maxBytes));
    return ReadFileBytes(address);
}

// Splits at ';', trims each piece and drops empty ones: " a.sh ;; b.sh;" gives {"a.sh", "b.sh"}.
// The "<=" lets the text after the last ';' be read; start then passes the end and the loop stops.
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        const std::string_view name = Trim(std::string_view(list).substr(start, end - start));
        if (!name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

// The description names files inside the installation and the work folder;
// a name that climbs out of them, or starts at the root, is refused.
std::string CheckedRelativeName(const std::string& name) {
    // Only whole ".." components count, so "sub/../x" and "/x" are refused while "a..b" and
    // "sub/x" pass.
    const fs::path p(name);
    bool bad = name.empty() || p.is_absolute();
    for (const fs::path& part : p)
        if (part == "..") bad = true;
    if (bad) throw Error(fmt::format(fmt::runtime(MsgUnsafeUpdateName), name));
    return name;
}

// A plain file name, without any folder.
std::string CheckedFileName(const std::string& name) {
    // Only '/' is treated as a separator here; the result is joined to a folder by the callers.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw Error(fmt::format(fmt::runtime(MsgUnsafeUpdateName), name));
    return name;
}

// Each lead byte gives the sequence length (1 to 4), and every following byte must have the form
// 10xxxxxx. For example "\xD0\xA0" passes, while a lone trailing 0xD0 fails the length check. An
// empty string is valid.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Exactly 64 hex digits of either case; the digest comparisons later ignore case too.
bool IsHex64(std::string_view s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Leftovers of an earlier installation are the files renamed to "name.~N".
// Other "*.~*" files (such as the combination buffer) are the user's data.
bool IsBackupName(const std::string& name) {
    // rfind takes the last ".~": "tessara.~3" is a backup, while "buf.~tmp", "x.~" and ".~1"
    // (tilde at position 0) are not.
    const size_t tilde = name.rfind(".~");
    if (tilde == std::string::npos || tilde == 0 || tilde + 2 >= name.size()) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(tilde) + 2, name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int64_t VersionBuild(const std::string& version) {
    int word = 0;
    size_t start = 0;
    for (size_t i = 0; i <= version.size(); ++i) {
        if (i < version.size() && std::string_view(",-._").find(version[i]) == std::string::npos)
            continue;
        if (word == 3) {
            const std::string_view w = Trim(std::string_view(version).substr(start, i - start));
            int64_t value = 0;
            const auto r = std::from_chars(w.data(), w.data() + w.size(), value);
            return r.ec == std::errc() && r.ptr == w.data() + w.size() && !w.empty() ? value : 0;
        }
        ++word;
        start = i + 1;
    }
    return 0;
}

// The https branch also requires more than eight characters; otherwise only a loopback http
// address passes.
bool IsAllowedPackageUrl(const std::string& url) {
    return (IsSecureUrl(url) && url.size() > 8) || IsLoopbackHttpUrl(url);
}

std::string UpdateDescriptionUrl(const TOnlineConfig& online) {
    if (!online.UpdateUrl.empty()) return online.UpdateUrl;
    if (online.ServerUrl.empty()) return {};
    std::string server = online.ServerUrl;
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server + ServerUpdatePath;
}

// Per-executable keys come from the given section, but the four Global* lists always come from
// UpdateGlobalSection. Missing keys read as empty strings.
TrSU_VerData ReadUpdateDescription(const IniFile& ini, const std::string& section) {
    TrSU_VerData d;
    const auto own = [&](const char* key) { return ini.ReadString(section, key, ""); };
    const auto global = [&](const char* key) {
        return ini.ReadString(UpdateGlobalSection, key, "");
    };
    d.VerId = own("VerId");
    d.Description = own("Description");
    d.DownloadUrl = own("DownloadUrl");
    d.OriginalFileName = own("OriginalFileName");
    d.ChecksumCRC32 = own("ChecksumCRC32");
    d.GlobalDeleteAfter = global("DeleteAfter");
    d.GlobalDeleteBefore = global("DeleteBefore");
    d.GlobalExecAfter = global("ExecAfter");
    d.GlobalExecBefore = global("ExecBefore");
    d.DeleteAfter = own("DeleteAfter");
    d.DeleteBefore = own("DeleteBefore");
    d.ExecAfter = own("ExecAfter");
    d.ExecBefore = own("ExecBefore");
    d.ChecksumSHA256 = own("ChecksumSHA256");
    return d;
}

// host and ui are held by reference and must outlive the updater; the options are moved in.
SelfUpdater::SelfUpdater(Host& host, TSelfUpdateUi& ui, TSelfUpdateOptions options)
    : host_(host), ui_(ui), options_(std::move(options)) {}

std::string SelfUpdater::InstallPath(const std::string& name) const {
    return JoinPath(options_.InstallDir, name);
}

// access() checks the process's real user; both the search and the installation stop here when the
// folder is not writable.
void SelfUpdater::CheckInstallDirWritable() const {
    if (::access(options_.InstallDir.c_str(), W_OK) != 0)
        throw Error(fmt::format(fmt::runtime(MsgInstallDirReadOnly), options_.InstallDir));
}

namespace {

// The notes of an offer, in the user's language when there are such.
std::string FetchNotes(const std::string& address, const TSelfUpdateOptions& options,
                       const std::string& ver) {
    // The notes lie in "UpdDescr/" beside the description: under the URL's directory for web
    // addresses, under the parent folder for paths, or under "." for a bare file name.
    std::string base;
    if (IsWebAddress(address)) {
        base = UrlDirectory(address) + "UpdDescr/";
    } else {
        const fs::path folder = fs::path(address).parent_path();
        base = (folder.empty() ? std::string(".") : folder.string()) + "/UpdDescr/";
    }
    // The names are tried in order, and the first one that fetches wins. For version 6.4.2.1375 in
    // Russian the order is "UpdDescr_RUS_6.4.2.1375.txt", then "UpdDescr_1049_6.4.2.1375.txt",
    // then "UpdDescr_6.4.2.1375.txt".
    std::vector<std::string> names;
    if (options.Language) {
        names.push_back(fmt::format("UpdDescr_{}_{}.txt", options.Language->Abbreviation, ver));
        names.push_back(fmt::format("UpdDescr_{}_{}.txt", options.Language->LocaleId, ver));
    }
    names.push_back(fmt::format("UpdDescr_{}.txt", ver));
    for (const std::string& name : names) {
        try {
            const std::string bytes = FetchText(base + CheckedFileName(name), MaxDescriptionBytes);
            // UTF-8 notes are kept; anything else is converted from CP1251.
            return ValidUtf8(bytes) ? bytes : Cp1251ToUtf8(bytes);
        } catch (const std::exception&) {
            // The next name is tried.
        }
    }
    // Every failure, including a VerId containing '/' that CheckedFileName refuses, falls back to
    // the placeholder, so the notes never fail a search.
    return MsgNoNotes;
}

// The signature is fetched from the description address plus SignatureSuffix, and a fetch failure
// is rethrown with that address. The check covers the description bytes exactly as received.
void CheckSignature(const std::string& address, const std::string& description,
                    const TSelfUpdateOptions& options) {
    const std::string keys =
        options.KeysDir.empty() ? TrustedKeysDir(options.InstallDir) : options.KeysDir;
    const std::string sigAddress = address + SignatureSuffix;
    std::string signature;
    try {
        signature = FetchText(sigAddress, MaxSignatureBytes);
    } catch (const std::exception& e) {
        throw Error(fmt::format(fmt::runtime(MsgSignatureUnavailable), sigAddress, e.what()));
    }
    if (!VerifyUpdateSignature(keys, description, signature, sigAddress))
        throw Error(fmt::format(fmt::runtime(MsgNotSignedByTrustedKey), keys));
}

// What a signed description offers must still be sane before anything of
// it is downloaded.
void CheckOffer(const TUpdateOffer& offer) {
    const TrSU_VerData& d = offer.Data;
    // Only build numbers are compared. "6.4.3.1375" offered against a running "6.4.2.1375" is
    // refused because both builds are 1375, and a VerId without a fourth word gives 0, which is
    // also refused.
    if (VersionBuild(offer.RunningVersion) >= VersionBuild(d.VerId))
        throw Error(fmt::format(fmt::runtime(MsgVersionNotNewer), d.VerId, offer.RunningVersion));
    if (!IsAllowedPackageUrl(d.DownloadUrl))
        throw Error(fmt::format(fmt::runtime(MsgPackageUrlRefused), d.DownloadUrl));
    // The digest must be present here because DownloadPackage refuses any package without it.
    if (!IsHex64(d.ChecksumSHA256)) throw Error(MsgNoPackageDigest);
}

}  // namespace

// step runs three times, after the fetch, the parse and the decision; Search counts these three in
// its five progress steps.
TUpdateOffer FindUpdate(const std::string& address, const TSelfUpdateOptions& options,
                        const std::function<void()>& step) {
    TUpdateOffer offer;
    offer.RunningVersion = options.RunningVersion;
    const std::string bytes = FetchText(address, MaxDescriptionBytes);
    if (step) step();
    // Nothing of a description is believed before its signature.
    CheckSignature(address, bytes, options);
    // Descriptions are written in the code page of the program's text
    // files; one saved as UTF-8 is read as well.
    const IniFile ini = IniFile::Parse(ValidUtf8(bytes) ? Utf8ToCp1251(bytes) : bytes);
    offer.Data = ReadUpdateDescription(ini, options.ExeName);
    // An empty VerId becomes the running version, so the build comparison below yields Found
    // false.
    if (offer.Data.VerId.empty()) offer.Data.VerId = offer.RunningVersion;
    if (step) step();
    // Found also needs a DownloadUrl, and only then are CheckOffer, which may throw, and the notes
    // run.
    offer.Found = VersionBuild(offer.RunningVersion) < VersionBuild(offer.Data.VerId) &&
                  !offer.Data.DownloadUrl.empty();
    if (offer.Found) {
        CheckOffer(offer);
        offer.Notes = FetchNotes(address, options, offer.Data.VerId);
    }
    if (step) step();
    return offer;
}

// offer_ is reset first, so after a failure Offer() reports Found false. The inner catch handles
// search errors; the outer one handles a progress window that cannot open and forces the message
// to be shown.
int SelfUpdater::Search(const std::string& address, bool silent) {
    offer_ = TUpdateOffer{};
    offer_.RunningVersion = options_.RunningVersion;
    int result = 0;
    std::string failure;
    BusyGuard busy(host_);
    try {
        ProgressScope progress(ui_.Progress(), ProgressSearching, 5);
        try {
            // Nothing is fetched into a folder the update could not be
            // installed into anyway.
            CheckInstallDirWritable();
            // The backups of an installation stay until its journal is
            // settled: only an installation's own start deletes them.
            std::error_code ec;
            // symlink_status makes even a dangling journal link count as present. Backups are
            // removed only from the folder itself (not its subfolders), only from regular non-link
            // files, and errors are ignored.
            if (!fs::exists(fs::symlink_status(InstallPath(UpdateJournalFile), ec)))
                for (const auto& entry : fs::directory_iterator(options_.InstallDir, ec))
                    if (entry.is_regular_file(ec) && !entry.is_symlink(ec) &&
                        IsBackupName(entry.path().filename().string()))
                        fs::remove(entry.path(), ec);
            // Two steps plus FindUpdate's three fill the five steps given to ProgressScope.
            progress.Step();
            progress.Step();
            offer_ = FindUpdate(address, options_, [&] { progress.Step(); });
            result = offer_.Found ? 1 : 0;
        } catch (const std::exception& e) {
            failure = MsgSearchFailed + std::string(e.what());
            result = 2;
        }
    } catch (const std::exception& e) {
        // The progress window itself could not be opened.
        failure = MsgSelfUpdateFailed + std::string(e.what());
        silent = false;
        result = 2;
    }
    if (result == 2 && !silent) host_.ShowError(failure);
    if (result == 0 && !silent) host_.ShowMessage(MessageKind::Information, MsgNoUpdates);
    return result;
}

// The host's events are pumped every PollMs while waiting. A timeout or a nonzero exit code
// throws, naming the file only.
void SelfUpdater::RunAndWait(const std::string& file, const std::string& workDir) {
    MakeExecutable(file);
    const TProcessResult r = RunProcess(
        file, workDir, options_.RunTimeoutMs, [this] { host_.ProcessEvents(); }, options_.PollMs);
    const std::string name = fs::path(file).filename().string();
    if (r.TimedOut) throw Error(fmt::format(fmt::runtime(MsgProcessTimeout), name));
    if (r.ExitCode != 0)
        throw Error(fmt::format("Процесс (файл) \"{}\" завершился с кодом {}", name, r.ExitCode));
}

// Names are relative to the work folder; listed files that do not exist are skipped, and the rest
// run one after another in list order.
void SelfUpdater::RunList(const std::string& list, const std::string& workDir) {
    for (const std::string& name : SplitList(list)) {
        const std::string file = JoinPath(workDir, CheckedRelativeName(name));
        if (FileExists(file)) RunAndWait(file, workDir);
    }
}

// Up to three attempts, and each one first removes any partial file. Only Error is retried; other
// exceptions and a cancelled download leave at once.
void SelfUpdater::DownloadPackage(const std::string& package) {
    const TrSU_VerData& d = offer_.Data;
    for (int attempt = 1;; ++attempt) {
        try {
            std::error_code ec;
            fs::remove(package, ec);
            auto shown = std::chrono::steady_clock::now();
            TProgressWindow& window = ui_.Progress();
            // Updates are throttled to one per 100 ms; between them only the cancel state is
            // returned. A false return reports cancellation to DownloadToFile.
            const auto progress = [&](int64_t received, int64_t total) {
                const auto now = std::chrono::steady_clock::now();
                if (now - shown < std::chrono::milliseconds(100)) return !window.Cancelled();
                shown = now;
                window.Poll();
                if (window.Cancelled()) return false;
                host_.ShowStatus(
                    total > 0 ? fmt::format("Загрузка обновления: {} из {} КБ...", received / 1024,
                                            total / 1024)
                              : fmt::format("Загрузка обновления: {} КБ...", received / 1024));
                return true;
            };
            window.SetCancellable(true);
            try {
                DownloadToFile(d.DownloadUrl, package, options_.MaxPackageBytes,
                               options_.PackageTimeoutMs, progress);
            } catch (...) {
                window.SetCancellable(false);
                host_.ShowStatus(std::string());
                throw;
            }
            window.SetCancellable(false);
            host_.ShowStatus(std::string());
            if (!FileExists(package))
                throw Error(fmt::format(fmt::runtime(MsgUpdateFileNotFound), package));
            // CRC32 is checked only when given, while SHA-256 is always required.
            if (!d.ChecksumCRC32.empty() &&
                !SameTextIgnoreCase(d.ChecksumCRC32, FileCrc32Hex(package)))
                throw Error(MsgBadChecksum);
            // The digest of the signed description names the package.
            if (!IsHex64(d.ChecksumSHA256) ||
                !SameTextIgnoreCase(d.ChecksumSHA256, FileSha256Hex(package)))
                throw Error(MsgBadChecksum);
            return;
        } catch (const Error&) {
            // A download the user cancelled is not tried again.
            if (attempt >= 3 || ui_.Progress().Cancelled()) throw;
        }
    }
}

// Install sizes its progress at 14 steps; the eleven Step calls here are topped up by the loop at
// the end.
void SelfUpdater::InstallSteps(ProgressScope& progress) {
    const TrSU_VerData& d = offer_.Data;
    const std::string workDir = InstallPath(UpdateWorkFolder);
    CheckInstallDirWritable();
    CheckOffer(offer_);
    // The journal is taken (and locked) before the work folder is made, so
    // that the start of another program never takes a running
    // installation's work folder for a leftover.
    TInstallJournal journal(options_.InstallDir);
    std::error_code ec;
    // The old work folder is cleared; only a failure to create the new one throws.
    fs::remove_all(workDir, ec);
    fs::create_directory(workDir, ec);
    if (ec) throw Error(ec.message() + ": " + workDir);
    progress.Step();

    const std::string package =
        JoinPath(workDir, CheckedFileName(fmt::format("SelfUpdate_{}.upd", d.VerId)));
    DownloadPackage(package);
    progress.Step();

    // Renaming within the work folder lets the package run under its OriginalFileName.
    const std::string run = JoinPath(workDir, CheckedFileName(d.OriginalFileName));
    fs::rename(package, run, ec);
    if (ec) throw Error(ec.message() + ": " + run);
    if (!FileExists(run)) throw Error(fmt::format(fmt::runtime(MsgUpdateFileNotFound), run));
    progress.Step();

    RunAndWait(run, workDir);
    progress.Step();

    // The loop stops as soon as the file is gone. It makes up to DeleteRetries+1 attempts,
    // DeleteRetryMs apart, which with the defaults is about ten seconds.
    for (int retry = 0;; ++retry) {
        if (fs::remove(run, ec) || !fs::exists(run)) break;
        if (retry >= options_.DeleteRetries) throw Error(ec.message() + ": " + run);
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.DeleteRetryMs));
    }
    progress.Step();

    // Once the package is deleted, an empty folder means its run unpacked nothing to install.
    if (fs::is_empty(workDir, ec))
        throw Error(fmt::format(fmt::runtime(MsgUpdateFileNotFound), JoinPath(workDir, "*.*")));
    progress.Step();

    // From here on every step is in the journal on disk before it is taken:
    // a failure, or a kill, puts the installation back (or, once every new
    // file is in place, finishes it at the next start).
    std::vector<std::string> deleteAfter;
    // The after-lists are checked before the try, so a bad name throws before the journal begins;
    // Begin records them.
    for (const std::string* list : {&d.GlobalDeleteAfter, &d.DeleteAfter})
        for (const std::string& name : SplitList(*list))
            deleteAfter.push_back(CheckedRelativeName(name));
    const auto deleteList = [&](const std::string& list) {
        for (const std::string& name : SplitList(list))
            journal.MoveAside(CheckedRelativeName(name));
    };
    // The order is Begin, moving aside the before-lists, running the before-programs, copying the
    // tree, Copied, running the after-programs, moving aside the after-lists, then Done. Any
    // exception rolls back and is rethrown.
    try {
        journal.Begin(d.VerId, deleteAfter);
        deleteList(d.GlobalDeleteBefore);
        deleteList(d.DeleteBefore);
        progress.Step();
        RunList(d.GlobalExecBefore, workDir);
        RunList(d.ExecBefore, workDir);
        progress.Step();
        journal.CopyTree(workDir);
        journal.Copied();
        progress.Step();
        RunList(d.GlobalExecAfter, workDir);
        RunList(d.ExecAfter, workDir);
        progress.Step();
        deleteList(d.GlobalDeleteAfter);
        deleteList(d.DeleteAfter);
        journal.Done();
        progress.Step();
    } catch (...) {
        journal.Rollback();
        throw;
    }
    // The backups stay until the new version has started once.
    while (progress.Window().Position() < progress.Window().Steps()) progress.Step();
}

// The work folder is removed on success and on failure alike, while the host is still busy; the
// final message comes after.
int SelfUpdater::Install() {
    int result = 1;
    std::string failure;
    {
        BusyGuard busy(host_);
        try {
            ProgressScope progress(ui_.Progress(),
                                   fmt::format(fmt::runtime(ProgressInstalling), offer_.Data.VerId),
                                   14);
            try {
                InstallSteps(progress);
            } catch (const std::exception& e) {
                failure = MsgInstallFailed + std::string(e.what());
                result = 2;
            }
        } catch (const std::exception& e) {
            failure = MsgSelfUpdateFailed + std::string(e.what());
            result = 2;
        }
        std::error_code ec;
        fs::remove_all(InstallPath(UpdateWorkFolder), ec);
    }
    if (result == 1)
        host_.ShowMessage(MessageKind::Information,
                          fmt::format(fmt::runtime(MsgUpdateInstalled), offer_.Data.Description));
    else
        host_.ShowError(failure);
    return result;
}

// The given offer replaces offer_, and InstallSteps runs CheckOffer on it again.
int SelfUpdater::InstallOffer(const TUpdateOffer& offer) {
    offer_ = offer;
    return OfferAndInstall();
}

int SelfUpdater::SelfUpdate(const std::string& address, bool silent) {
    const int found = Search(address, silent);
    // 0 (none found) and 2 (failure) pass straight through.
    if (found != 1) return found;
    return OfferAndInstall();
}

// Declining returns 0. A failing dialog returns 2, and its error is shown even in a silent check.
int SelfUpdater::OfferAndInstall() {
    try {
        if (!ui_.OfferUpdate(offer_.RunningVersion, offer_.Data.VerId, offer_.Notes)) return 0;
    } catch (const std::exception& e) {
        host_.ShowError(MsgSelfUpdateFailed + std::string(e.what()));
        return 2;
    }
    return Install();
}

int SelfUpdate(const TOnlineConfig& online, bool silent, Host& host, TSelfUpdateUi& ui,
               const TSelfUpdateOptions& options) {
    const std::string address = UpdateDescriptionUrl(online);
    if (address.empty()) {
        if (!silent) host.ShowError(MsgNoUpdateUrl);
        return 2;
    }
    TSelfUpdateOptions o = options;
    // PackageTimeout is in seconds and overrides the options' value: 120 becomes 120000 ms.
    o.PackageTimeoutMs = static_cast<long>(online.PackageTimeout) * 1000;
    SelfUpdater updater(host, ui, o);
    return updater.SelfUpdate(address, silent);
}

}  // namespace tessara
