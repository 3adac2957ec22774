/*
 * Connects the program to the server's catalogue of systems. The list is fetched in pages, each
 * row is parsed into a tSystemInfo, and the cell texts for the table are produced from it. Each
 * download is stored as a Windows-1251 file whose modification time is set to the system's
 * creation time; a file whose time differs is taken as stale and fetched again. SystemsCatalogue
 * keeps the entries, the focused id and a revision counter; every change to the list raises the
 * counter, so that a startup list begun by BeginStartupList and fetched by FetchSystemList is
 * dropped by ApplyStartupList if anything changed in between. Systems are published through
 * PutSystem and played in two steps, PrepareGame and then PlayGame.
 */
#include "online/systems_catalogue.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "app/versions.h"
#include "app/workspace.h"
#include "base/view_keys.h"
#include "combs/comb_list.h"
#include "model/dates.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "model/game.h"
#include "online/base64.h"
#include "online/http.h"
#include "online/script_library.h"
#include "online/server_rows.h"
#include "online/system_files.h"
#include "stakes/stake_create.h"
#include "stakes/stake_record.h"

namespace tessara {

namespace fs = std::filesystem;

namespace {

// The same separators as ParseSystemLine in the system file code, so a line normalised here is
// read there as the same six words.
constexpr const char* kSeparators = " *+,-./:;=\\_|~";

std::string DateText(TDateTime dt) { return FormatScriptDate(dt); }

// The file times of a system are its publication time, to the second.
std::time_t ToTimeT(TDateTime dt) {
    // The date is read as local time, and tm_isdst = -1 lets mktime decide whether daylight saving
    // applies. SetFileTime and FileTimeIs both go through this function, so their seconds agree.
    const TDateParts p = DecodeDateTime(dt);
    std::tm tm{};
    tm.tm_year = p.Year - 1900;
    tm.tm_mon = p.Month - 1;
    tm.tm_mday = p.Day;
    tm.tm_hour = p.Hour;
    tm.tm_min = p.Minute;
    tm.tm_sec = p.Second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void SetFileTime(const std::string& path, TDateTime dt) {
    const std::time_t t = ToTimeT(dt);
    // Access and modification times are both set to the whole second with zero nanoseconds, which
    // is exactly what FileTimeIs compares.
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw Error(ErrnoText(errno));
}

bool FileTimeIs(const std::string& path, TDateTime dt) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // A file that cannot be examined counts as not matching.
    return st.st_mtime == ToTimeT(dt);
}

// Colex rank of a sorted combination of 1-based numbers.
uint32_t CombRank(TCombination c) {
    // The same colex rank as in the system file code. For example {1,2,3,4,5,6} ranks 0, and ranks
    // index the flags PlayGame builds.
    std::sort(std::begin(c.n), std::end(c.n));
    auto binom = [](int n, int k) -> uint32_t {
        if (k > n) return 0;
        uint64_t r = 1;
        for (int i = 1; i <= k; ++i)
            r = r * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
        return static_cast<uint32_t>(r);
    };
    uint32_t rank = 0;
    for (int i = 0; i < BallsInDraw; ++i) rank += binom(c.n[i] - 1, i + 1);
    return rank;
}

// Splits like ParseSystemLine but keeps every word, and trims each one, so callers can tell a line
// of six words from one of seven.
std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (true) {
        pos = line.find_first_not_of(kSeparators, pos);
        if (pos == std::string_view::npos) break;
        const size_t end = std::min(line.find_first_of(kSeparators, pos), line.size());
        words.emplace_back(Trim(line.substr(pos, end - pos)));
        pos = end;
    }
    return words;
}

}  // namespace

// The order must match the column numbers in SystemCellText: caption 0 is column 0, and so on up
// to 10.
const std::vector<std::string>& SystemColumnCaptions() {
    static const std::vector<std::string> captions = {
        "Название", "Автор",    "Числа",     "Блок",        "Комбинаций", "Дата создания",
        "Статус",   "Загрузок", "Последняя", "Комментарии", "Ссылка"};
    return captions;
}

std::string SystemCellText(const tSystemInfo& s, bool downloaded, int column) {
    // The placeholder has id −1, and entries for new systems have id 0; both show no count, block,
    // size or download count.
    const bool numbers = s.id > 0;  // the placeholder shows no numbers
    switch (column) {
        case 0:
            return s.title;
        case 1:
            return s.author;
        case 2:
            return numbers ? fmt::format("{:02d}", s.nums) : std::string();
        case 3:
            return numbers ? std::to_string(s.olap) : std::string();
        case 4:
            return numbers ? std::to_string(s.csize) : std::string();
        case 5:
            return DateText(s.created);
        case 6:
            return downloaded ? "Загружена" : "";
        case 7:
            return numbers ? std::to_string(s.downloads) : std::string();
        case 8:
            return DateText(s.lastDownload);
        case 9:
            return s.description;
        case 10:
            return s.url;
        default:
            return {};
    }
}

// RowIntStrict throws on a missing or malformed id, nums, olap or csize, so one bad row fails the
// whole list in FetchSystemRows. Title and description arrive in Base64 and must decode strictly.
// Every text then goes through ShownText, and only the description keeps its line breaks. mail is
// never shown; IsMine compares it.
tSystemInfo ParseSystemInfo(std::string_view row) {
    tSystemInfo s;
    s.id = RowIntStrict(row, "id");
    const int32_t nums = RowIntStrict(row, "nums");
    const int32_t olap = RowIntStrict(row, "olap");
    s.csize = RowIntStrict(row, "csize");
    // A byte each; values outside make no sense for any system.
    if (nums < 0 || nums > 255 || olap < 0 || olap > 255)
        throw Error(fmt::format("Недопустимые параметры системы #{}", s.id));
    s.nums = static_cast<uint8_t>(nums);
    s.olap = static_cast<uint8_t>(olap);
    s.title = ShownText(Base64DecodeStrict(RowElement(row, "title")));
    s.author = ShownText(RowElement(row, "author"));
    s.mail = ShownText(RowElement(row, "cl_mail"));
    s.description = ShownText(Base64DecodeStrict(RowElement(row, "descr")), true);
    s.created = ParseServerDate(RowElement(row, "created"));
    s.downloads = RowIntLenient(row, "downloads");
    s.lastDownload = ParseServerDate(RowElement(row, "last_download"));
    s.url = ShownText(RowElement(row, "url"));
    return s;
}

std::vector<std::string> SystemTextLines(const std::string& clist) { return SplitLines(clist); }

namespace {

// The list pages alone.
TSystemListFetch FetchSystemRows(const TOnlineConfig& s) {
    // Any Error, whether from the network, a refusal or ParseSystemInfo, replaces the result with
    // one holding only the error text, so the caller gets either rows or an error, never both.
    TSystemListFetch fetched;
    try {
        std::vector<std::string> fields = {fmt::format("comblen={}", SystemsClen),
                                           fmt::format("maxnums={}", SystemsMaxNums)};
        const auto common = CatalogueFields(s, s.UserName, s.UserMail, UiLanguage);
        fields.insert(fields.end(), common.begin(), common.end());
        const TListPages list = ReadListPages([&](int64_t offset) {
            std::vector<std::string> page = fields;
            // The offset field is left out of the first request, so a server that does not page
            // receives exactly the fields it always did.
            if (offset > 0) page.push_back(fmt::format("offset={}", offset));
            return CataloguePost(s, "sys_getlist.php", page);
        });
        fetched.HasResult = list.HasResult;
        for (const std::string& row : list.Rows) fetched.Rows.push_back(ParseSystemInfo(row));
        fetched.Total = list.Total;
    } catch (const Error& e) {
        fetched = TSystemListFetch{};
        fetched.Error = e.what();
    }
    return fetched;
}

std::string DownloadFailedText(int32_t id, const std::string& cause) {
    return fmt::format("Ошибка загрузки системы #{}!\r\r{}", id, cause);
}

}  // namespace

// Returns the first non-empty decoded list in row order, and an empty string when no row has one.
// Refusals and Base64 errors are thrown.
std::string FetchSystemData(const TOnlineConfig& settings, int32_t id) {
    const std::vector<std::string> rows =
        ReadServerRows(CataloguePost(settings, "sys_getdata.php", {fmt::format("sys_id={}", id)}));
    CheckServerRows(rows);
    for (const std::string& row : rows) {
        std::string clist = Base64DecodeStrict(RowElement(row, "clist"));
        if (!clist.empty()) return clist;
    }
    return {};
}

bool SystemFileStale(const std::string& dataDir, const tSystemInfo& s) {
    // Only an existing file whose time differs from the creation date counts as stale. A missing
    // file is not stale but simply not downloaded, and the placeholder or an entry without a date
    // is never stale.
    if (s.id <= 0 || s.created <= 0) return false;
    const std::string file = SystemFileName(dataDir, s.nums, s.olap, s.id);
    return FileExists(file) && !FileTimeIs(file, s.created);
}

TSystemListFetch FetchSystemList(const TSystemListRequest& request) {
    // Everything comes from the request rather than from a SystemsCatalogue, so this function
    // reads no catalogue members.
    TSystemListFetch fetched = FetchSystemRows(request.Settings);
    if (!fetched.Error.empty() || !fetched.HasResult) return fetched;
    for (const tSystemInfo& s : fetched.Rows) {
        // Errors are kept per id instead of aborting, so one failed download does not lose the
        // lists fetched for the others.
        if (!SystemFileStale(request.DataDir, s)) continue;
        try {
            fetched.Lists[s.id] = FetchSystemData(request.Settings, s.id);
        } catch (const Error& e) {
            fetched.ListErrors[s.id] = e.what();
        }
    }
    return fetched;
}

TSystemField CheckSystemFields(const tSystemData& d, std::string& message) {
    // The fields are checked in a fixed order (title, count, block, author, description,
    // combinations) and only the first refusal is reported, with its field so the dialog can point
    // at it. On success message is cleared.
    auto refuse = [&](TSystemField f, const char* text) {
        message = text;
        return f;
    };
    if (Trim(d.title).empty())
        return refuse(TSystemField::Title, "Название системы должно быть указано обязательно!");
    if (d.nums < 7 || d.nums > SystemsMaxNums)
        return refuse(TSystemField::Nums, "Указано недопустмое количество используемых чисел!");
    if (d.olap > 5) return refuse(TSystemField::Olap, "Указан недопустмый размер блока!");
    if (Trim(d.author).empty())
        return refuse(TSystemField::Author, "Имя автора должно быть указано обязательно!");
    if (Trim(d.description).empty())
        return refuse(TSystemField::Descr, "Описание системы должно быть указано обязательно!");
    if (Trim(d.clist).empty())
        return refuse(TSystemField::Combs, "Содержимое системы должно быть указано обязательно!");
    message.clear();
    return TSystemField::None;
}

// Keeps lines of exactly six distinct whole numbers from 0 to 99 and rewrites them with two digits
// each. For example "1 2 3 4 5 6" and "3,4,5,6,7,10" become "01 02 03 04 05 06" and "03 04 05 06
// 07 10". The lowest value is 1 and the highest 10, so Nums is 10. Nums is 0 when no line is kept.
TNormalisedCombs NormaliseSystemCombs(const std::vector<std::string>& lines) {
    TNormalisedCombs r;
    int lo = 0, hi = 0;
    bool any = false;
    // From the last line to the first, as the editor deletes in place.
    std::vector<std::string> kept;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::vector<std::string> words = SplitWords(Trim(*it));
        // Exactly six: a line with a seventh word is dropped here, whereas ParseSystemLine would
        // take its first six.
        if (words.size() != 6) continue;
        std::string out;
        bool ok = true;
        std::array<int, 6> v{};
        for (size_t i = 0; i < words.size() && ok; ++i) {
            int32_t x = 0;
            ok = TryStrToInt(words[i], x) && x >= 0 && x <= 99;
            v[i] = x;
            for (size_t j = 0; j < i && ok; ++j) ok = v[j] != x;
        }
        // A word that is no number of two digits would be written as
        // something else than the user typed, and a line naming a position
        // twice maps onto no combination: such a line goes like any other
        // unreadable one.
        if (!ok) continue;
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out += ' ';
            out += fmt::format("{:02d}", v[i]);
            lo = any ? std::min(lo, v[i]) : v[i];
            hi = any ? std::max(hi, v[i]) : v[i];
            any = true;
        }
        kept.push_back(std::move(out));
    }
    // The kept lines were gathered last first, so they are reversed back into the input order.
    r.Lines.assign(kept.rbegin(), kept.rend());
    r.Nums = any ? hi - lo + 1 : 0;
    return r;
}

// Numbers appear in the order they are first met, scanning the combinations in list order. That
// order is what a system line's positions refer to: position p plays numbers[p − 1]. Values
// outside 1 to MaxNumber are skipped, and the scan stops once all MaxNumber numbers are found.
std::vector<uint8_t> DistinctListNumbers(const TCombList& list) {
    std::vector<uint8_t> numbers;
    bool seen[MaxNumber + 1] = {};
    for (int64_t i = 0; i < list.Count() && numbers.size() < static_cast<size_t>(MaxNumber); ++i) {
        for (int k = 0; k < BallsInDraw && numbers.size() < static_cast<size_t>(MaxNumber); ++k) {
            const uint8_t n = list[i][k];
            if (n < 1 || n > MaxNumber || seen[n]) continue;
            seen[n] = true;
            numbers.push_back(n);
        }
    }
    return numbers;
}

// settings is a function, so each request reads the configuration current at that moment,
// including an install id saved later.
SystemsCatalogue::SystemsCatalogue(Host& host, Workspace& ws,
                                   std::function<const TOnlineConfig&()> settings)
    : host_(host), ws_(ws), settings_(std::move(settings)) {}

void SystemsCatalogue::LoadViewOptions() {
    enabled_ =
        ws_.View().ReadBool(MainWindowSection, "SystemsEnabled", MainViewDefault("SystemsEnabled"));
}

void SystemsCatalogue::SetEnabled(bool on) {
    enabled_ = on;
    // Raising the revision makes ApplyStartupList drop a list that was begun before this change.
    ++revision_;
    if (!on) {
        entries_.clear();
        focusedId_ = -1;
        host_.Notify(Change::Systems);
    }
    try {
        // A failed write is shown but not thrown; enabled_ keeps the new value for this session
        // either way.
        ws_.View().WriteBool(MainWindowSection, "SystemsEnabled", on);
    } catch (const Error& e) {
        host_.ShowError(std::string("Ошибка записи параметров программы!\r\r") + e.what());
    }
}

bool SystemsCatalogue::RequireServer() {
    if (ServerSet()) return true;
    host_.ShowError(MsgNoServerUrl);
    return false;
}

// An empty mail is never a match, so a system published without one can never be deleted from
// here.
bool SystemsCatalogue::IsMine(const tSystemInfo& info) const {
    return !info.mail.empty() && SameTextIgnoreCase(info.mail, UserMail());
}

void SystemsCatalogue::EnsureInstallId() {
    // The server keeps a system for the installation that published it, so a
    // folder that never talked to the catalogue makes its identifier now.
    if (!settings_().InstallId.empty()) return;
    // The id is saved through the workspace, and a failed save throws, so no request goes out
    // without an id.
    TOnlineConfig changed = settings_();
    changed.InstallId = MakeInstallId();
    if (!ws_.Online().SetSettings(changed))
        throw Error("Не удалось сохранить идентификатор установки");
}

// EnsureInstallId runs first, so the settings read next already carry the id.
std::vector<std::string> SystemsCatalogue::CommonFields(const std::string& name,
                                                        const std::string& mail) {
    EnsureInstallId();
    return CatalogueFields(settings_(), name, mail, UiLanguage);
}

std::string SystemsCatalogue::PostRaw(const char* page, const std::vector<std::string>& fields) {
    return CataloguePost(settings_(), page, fields);
}

// Errors from the install id and from the fetch end up in one place and are shown once. listTotal_
// is at least the count of rows received. For example a server total of −1 with 30 rows gives 30,
// and a total of 7000 with 5000 rows kept gives 7000.
bool SystemsCatalogue::GetSystemList(std::vector<tSystemInfo>& out, bool& hasResult) {
    out.clear();
    hasResult = false;
    TSystemListFetch fetched;
    try {
        EnsureInstallId();
        fetched = FetchSystemRows(settings_());
    } catch (const Error& e) {
        fetched.Error = e.what();
    }
    if (!fetched.Error.empty()) {
        host_.ShowError(MsgSystemListFailed + fetched.Error);
        return false;
    }
    hasResult = fetched.HasResult;
    out = std::move(fetched.Rows);
    listTotal_ = std::max<int64_t>(fetched.Total, static_cast<int64_t>(out.size()));
    return true;
}

// Refusals and transport errors are thrown; false means only that the server answered without a
// list.
bool SystemsCatalogue::GetSystemData(int32_t id, std::string& clist) {
    clist = FetchSystemData(settings_(), id);
    return !clist.empty();
}

// New systems send sys_id 0, because a negative id is lifted to 0. A removal sends an empty list,
// while a save escapes the list and then encodes it in Base64. The result is the first
// non-negative id_systems the server returns, or −1 after an error has been shown. The busy state
// lasts until the function returns.
int32_t SystemsCatalogue::PutSystem(const tSystemData& d, bool remove) {
    BusyGuard busy(
        host_,
        fmt::format(fmt::runtime(remove ? "Удаление \"{}\"..." : "Сохранение \"{}\"..."), d.title));
    try {
        std::vector<std::string> fields = {
            remove ? "del_mode=1" : "del_mode=0",
            fmt::format("sys_id={}", std::max(d.id, 0)),
            fmt::format("nums={}", d.nums),
            fmt::format("clen={}", SystemsClen),
            fmt::format("olap={}", d.olap),
            "title=" + EscapeText(d.title),
            "descr=" + EscapeText(d.description),
            fmt::format("csize={}", d.csize),
            "clist=" + (remove ? std::string() : Base64Encode(EscapeText(d.clist))),
            "url=" + d.url};
        const auto common = CommonFields(d.author, d.mail);
        fields.insert(fields.end(), common.begin(), common.end());
        const std::vector<std::string> rows = ReadServerRows(PostRaw("sys_putdata.php", fields));
        CheckServerRows(rows);
        for (const std::string& row : rows) {
            int32_t v = 0;
            if (ParseInt32(RowElement(row, "id_systems"), v) && v >= 0) return v;
        }
        throw Error("Сервер не сообщил номер системы");
    } catch (const Error& e) {
        host_.ShowError(fmt::format("Ошибка сохранения системы #{}!\r\r{}", d.id, e.what()));
        return -1;
    }
}

std::string SystemsCatalogue::LocalFile(const tSystemInfo& info) const {
    return SystemFileName(ws_.DataDir(), info.nums, info.olap, info.id);
}

// The id test keeps the placeholder and new entries from matching a file.
bool SystemsCatalogue::IsDownloaded(const tSystemInfo& info) const {
    return info.id > 0 && FileExists(LocalFile(info));
}

// Removes the other downloaded files for the same count, so only the fresh download remains to
// play. For example keeping "6-10-3_0015.dat" removes "6-10-2_0007.dat" but leaves
// "6-10-3_2100000000.dat", because that id is local. Failed removals are ignored.
void SystemsCatalogue::DeleteOtherFiles(const tSystemInfo& info) {
    const std::string keep = fs::path(LocalFile(info)).filename().string();
    const std::string prefix = fmt::format("{}-{:02d}-", SystemsClen, info.nums);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(JoinPath(ws_.DataDir(), SystemsFolder), ec)) {
        const std::string name = entry.path().filename().string();
        if (name == keep || name.compare(0, prefix.size(), prefix) != 0 || name.size() < 4 ||
            name.compare(name.size() - 4, 4, ".dat") != 0 || name.find('_') == std::string::npos)
            continue;
        // Systems shipped with the program or made here did not come from
        // the catalogue, and a download must not take them away.
        if (IsLocalSystemId(SystemFileId(name))) continue;
        std::error_code rm;
        fs::remove(entry.path(), rm);
    }
}

// The return value of GetSystemData is ignored here; an empty list goes on to StoreSystem, which
// refuses it with the count message.
bool SystemsCatalogue::DownloadSystem(const tSystemInfo& info) {
    BusyGuard busy(host_, fmt::format("Загрузка \"{}\"...", info.title));
    std::string clist;
    try {
        GetSystemData(info.id, clist);
    } catch (const Error& e) {
        host_.ShowError(DownloadFailedText(info.id, e.what()));
        return false;
    }
    return StoreSystem(info, clist);
}

// The list must have exactly csize lines. Each line is written in Windows-1251 with CR LF endings.
// The file time is then set to the creation date so that SystemFileStale finds it current. Only
// after a successful write are the other files for the count removed and this file chosen for
// play.
bool SystemsCatalogue::StoreSystem(const tSystemInfo& info, const std::string& clist) {
    try {
        const std::vector<std::string> lines = SystemTextLines(clist);
        if (clist.empty() || static_cast<int64_t>(lines.size()) != info.csize)
            throw Error(fmt::format(
                "Количество скачанных комбинаций ( {} ) отличается от ожидаемого значения ( {} )",
                clist.empty() ? 0 : lines.size(), info.csize));
        const std::string dir = JoinPath(ws_.DataDir(), SystemsFolder);
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) throw Error(ec.message());
        std::string text;
        for (const std::string& line : lines) text += Utf8ToCp1251(line) + "\r\n";
        const std::string path = LocalFile(info);
        WriteFileAtomic(path, text);
        // If setting the time fails, the written file keeps the current time, so it will count as
        // stale on the next listing.
        if (info.created > 0) SetFileTime(path, info.created);
        if (!FileExists(path)) return false;
    } catch (const Error& e) {
        host_.ShowError(DownloadFailedText(info.id, e.what()));
        return false;
    }
    DeleteOtherFiles(info);
    // The system the user has just fetched is the one to play for its count.
    ChooseSystem(info.nums, fs::path(LocalFile(info)).filename().string());
    return true;
}

// A failed read gives an empty name, which makes LoadSystemFor fall back to the first file for the
// count.
std::string SystemsCatalogue::ChosenSystem(int n) const {
    try {
        return ws_.View().ReadString(MainWindowSection, fmt::format("SystemFile{:02d}", n), "");
    } catch (const Error&) {
        return {};
    }
}

bool SystemsCatalogue::ChooseSystem(int n, const std::string& fileName) {
    try {
        ws_.View().WriteString(MainWindowSection, fmt::format("SystemFile{:02d}", n), fileName);
        return true;
    } catch (const Error& e) {
        host_.ShowError(std::string("Ошибка записи параметров программы!\r\r") + e.what());
        return false;
    }
}

// A linear search over entries_; the pointer stays valid only until entries_ is next changed.
const tSystemInfo* SystemsCatalogue::Find(int32_t id) const {
    for (const tSystemInfo& s : entries_)
        if (s.id == id) return &s;
    return nullptr;
}

const tSystemInfo* SystemsCatalogue::Focused() const {
    // Ids of 0 or below never count as focused, so the placeholder cannot be focused.
    return focusedId_ > 0 ? Find(focusedId_) : nullptr;
}

// Works synchronously, unlike the startup path: it raises the revision, downloads stale systems
// one by one while building the list, and restores the previous focus if that system is still
// listed. Without a server it shows an empty list, complaining only when quietWithoutServer is
// false.
void SystemsCatalogue::LoadSystemList(bool quietWithoutServer) {
    BusyGuard busy(host_, "Загрузка списка систем...");
    const int32_t keep = focusedId_;
    entries_.clear();
    focusedId_ = -1;
    ++revision_;
    if (!ServerSet()) {
        host_.Notify(Change::Systems);
        if (!quietWithoutServer) RequireServer();
        return;
    }
    std::vector<tSystemInfo> list;
    bool hasResult = false;
    if (!GetSystemList(list, hasResult)) {
        host_.Notify(Change::Systems);
        return;
    }
    if (!hasResult) {
        // An answer without a result region gets one placeholder entry, id −1, instead of an empty
        // table.
        tSystemInfo placeholder;
        placeholder.id = -1;
        placeholder.title = SystemsPlaceholderTitle;
        entries_.push_back(placeholder);
        host_.Notify(Change::Systems);
        return;
    }
    for (const tSystemInfo& s : list) {
        entries_.push_back(s);
        if (SystemFileStale(ws_.DataDir(), s)) DownloadSystem(s);
    }
    if (Find(keep)) focusedId_ = keep;
    host_.Notify(Change::Systems);
}

std::optional<TSystemListRequest> SystemsCatalogue::BeginStartupList() {
    // Without a server LoadSystemList(true) asks nobody.
    if (!ServerSet()) {
        LoadSystemList(true);
        return std::nullopt;
    }
    TSystemListRequest request;
    // The revision is copied now; ApplyStartupList accepts the fetched list only if nothing has
    // raised it in the meantime.
    request.Revision = revision_;
    try {
        EnsureInstallId();
    } catch (const Error& e) {
        // The revision is still the one just copied, so ApplyStartupList accepts this failure
        // unless the catalogue is disabled, and the error is shown at once.
        TSystemListFetch failed;
        failed.Error = e.what();
        ApplyStartupList(request, std::move(failed));
        return std::nullopt;
    }
    request.Settings = settings_();
    request.DataDir = ws_.DataDir();
    return request;
}

bool SystemsCatalogue::ApplyStartupList(const TSystemListRequest& request,
                                        TSystemListFetch fetched) {
    // Returns false without touching anything when the list is out of date or the catalogue is
    // off; otherwise it rebuilds entries_ much as LoadSystemList does.
    if (request.Revision != revision_ || !enabled_) return false;
    const int32_t keep = focusedId_;
    entries_.clear();
    focusedId_ = -1;
    ++revision_;
    if (!fetched.Error.empty()) {
        host_.ShowError(MsgSystemListFailed + fetched.Error);
        host_.Notify(Change::Systems);
        return true;
    }
    listTotal_ = std::max<int64_t>(fetched.Total, static_cast<int64_t>(fetched.Rows.size()));
    if (!fetched.HasResult) {
        tSystemInfo placeholder;
        placeholder.id = -1;
        placeholder.title = SystemsPlaceholderTitle;
        entries_.push_back(placeholder);
        host_.Notify(Change::Systems);
        return true;
    }
    for (const tSystemInfo& s : fetched.Rows) {
        // A list fetched in advance is stored only if the file is still stale, since a download in
        // the meantime may already have refreshed it.
        entries_.push_back(s);
        // What was out of date when fetched is written now, if it still is.
        if (const auto failed = fetched.ListErrors.find(s.id); failed != fetched.ListErrors.end())
            host_.ShowError(DownloadFailedText(s.id, failed->second));
        else if (const auto list = fetched.Lists.find(s.id);
                 list != fetched.Lists.end() && SystemFileStale(ws_.DataDir(), s))
            StoreSystem(s, list->second);
    }
    if (Find(keep)) focusedId_ = keep;
    host_.Notify(Change::Systems);
    return true;
}

// Unknown ids and the placeholder are skipped, and the loop stops at the first failed download,
// whose message DownloadSystem has already shown. The list is redrawn in every case.
bool SystemsCatalogue::DownloadSystems(const std::vector<int32_t>& ids) {
    bool ok = true;
    for (const int32_t id : ids) {
        const tSystemInfo* s = Find(id);
        if (!s || s->id <= 0) continue;
        // Passes a copy of the entry rather than a pointer into entries_.
        if (!DownloadSystem(tSystemInfo(*s))) {
            ok = false;
            break;
        }
    }
    host_.Notify(Change::Systems);
    return ok;
}

// Id 0 marks an unpublished system; PutSystem sends it as sys_id 0.
tSystemData SystemsCatalogue::NewSystemData() const {
    tSystemData d;
    d.id = 0;
    d.author = UserName();
    d.mail = UserMail();
    return d;
}

bool SystemsCatalogue::FocusedSystemData(tSystemData& data) {
    const tSystemInfo* f = Focused();
    if (!f) return false;
    BusyGuard busy(host_);
    try {
        // Only the tSystemInfo part of data is overwritten from the entry; clist is then filled
        // from the server.
        static_cast<tSystemInfo&>(data) = *f;
        if (!GetSystemData(f->id, data.clist))
            throw Error(fmt::format("Сервер не передал список комбинаций системы #{}", f->id));
        return true;
    } catch (const Error& e) {
        host_.ShowError(MsgSystemPropFailed + std::string(e.what()));
        return false;
    }
}

// The id is forced to 0 so the data is always published as new. The entry keeps the id the server
// returned and becomes the focus, and any placeholder (id 0 or below) is removed.
int32_t SystemsCatalogue::AddSystem(const tSystemData& data) {
    tSystemData d = data;
    d.id = 0;
    const int32_t id = PutSystem(d, false);
    if (id < 0) return -1;
    tSystemInfo entry = d;
    entry.id = id;
    // The placeholder goes once there is a real entry.
    std::erase_if(entries_, [](const tSystemInfo& s) { return s.id <= 0; });
    entries_.push_back(entry);
    ++revision_;
    focusedId_ = id;
    host_.Notify(Change::Systems);
    return id;
}

bool SystemsCatalogue::UpdateSystem(const tSystemData& data) {
    const int32_t id = PutSystem(data, false);
    if (id < 0) return false;
    ++revision_;
    for (tSystemInfo& s : entries_) {
        if (s.id != data.id) continue;
        s = data;
        // A positive id from the server replaces the old one; 0 leaves the entry's id as it was.
        if (id > 0) s.id = id;
    }
    host_.Notify(Change::Systems);
    return true;
}

bool SystemsCatalogue::CanDelete() const {
    const tSystemInfo* f = Focused();
    return f && IsMine(*f);
}

// Only the owner's systems can be deleted, and only after confirmation. The server must answer
// with id 0; any other result leaves everything as it was. The entry leaves the list before the
// local file is removed, so a failed removal is reported but does not bring the entry back.
bool SystemsCatalogue::DeleteFocused() {
    const tSystemInfo* f = Focused();
    if (!f) return false;
    if (!IsMine(*f)) {
        host_.ShowMessage(MessageKind::Information, MsgSystemNotOwn);
        return false;
    }
    if (!host_.Confirm(fmt::format("Вы действительно хотите удалить систему \"{}\"?", f->title)))
        return false;
    tSystemData d;
    static_cast<tSystemInfo&>(d) = *f;
    const int32_t result = PutSystem(d, true);
    if (result != 0) return false;
    const std::string file = LocalFile(d);
    std::erase_if(entries_, [&](const tSystemInfo& s) { return s.id == d.id; });
    ++revision_;
    focusedId_ = -1;
    host_.Notify(Change::Systems);
    std::error_code ec;
    // Removing a file that does not exist is not an error, so a system that was never downloaded
    // deletes without a message.
    fs::remove(file, ec);
    if (ec) {
        host_.ShowError(MsgSystemDelFailed + ec.message());
        return false;
    }
    return true;
}

bool SystemsCatalogue::CanPlay() const { return ws_.Combs().Count() > 0 && ws_.Stakes().IsOpen(); }

// The plan is reset first, so a failed preparation leaves nothing from an earlier one. The numbers
// come from the current list in order of first appearance, and the system file is the one chosen
// for that count or else the first in name order. The busy state ends before the comment and draw
// are filled in.
bool SystemsCatalogue::PrepareGame(TSystemGameMode mode, TSystemGamePlan& plan) {
    plan = TSystemGamePlan{};
    plan.Mode = mode;
    if (!CanPlay()) return false;
    {
        BusyGuard busy(host_, StatusPleaseWait);
        plan.Numbers = DistinctListNumbers(ws_.Combs());
        if (!LoadSystemFor(host_, ws_.DataDir(), plan.Numbers, plan.Combinations, plan.File,
                           ChosenSystem(static_cast<int>(plan.Numbers.size()))))
            return false;
    }
    plan.Comment = fmt::format(fmt::runtime(mode == TSystemGameMode::Whole
                                                ? "Системная игра для {} чисел [вся система]: {}"
                                                : "Системная игра для {} чисел [комбинации]: {}"),
                               plan.Numbers.size(), fs::path(plan.File).stem().string());
    plan.Draw = ws_.NextDrawNo();
    return true;
}

// In InList mode each system combination is staked only if the list contains it. sample, passed to
// PrefillManualStake, is the list's size in that mode and the system's size otherwise. Every stake
// is sorted before it is written.
bool SystemsCatalogue::PlayGame(const TSystemGamePlan& plan, int draw, int drawCount,
                                const std::string& comment) {
    if (plan.Combinations.empty() || !ws_.Stakes().IsOpen()) return false;
    const TCombList& list = ws_.Combs();
    std::vector<bool> inList;
    if (plan.Mode == TSystemGameMode::InList) {
        // Flags are indexed by colex rank, so a combination whose rank falls beyond the flags
        // counts as absent.
        inList.assign(ws_.TotalCombs() > 0 ? ws_.TotalCombs() : 5245786u, false);
        for (int64_t i = 0; i < list.Count(); ++i) {
            const uint32_t r = CombRank(list[i]);
            if (r < inList.size()) inList[r] = true;
        }
    }
    const int64_t sample = plan.Mode == TSystemGameMode::InList
                               ? list.Count()
                               : static_cast<int64_t>(plan.Combinations.size());
    std::vector<TCombination> stakes;
    for (TCombination c : plan.Combinations) {
        std::sort(std::begin(c.n), std::end(c.n));
        if (plan.Mode == TSystemGameMode::InList) {
            const uint32_t r = CombRank(c);
            if (r >= inList.size() || !inList[r]) continue;
        }
        stakes.push_back(c);
    }
    // Said rather than done silently: the command would otherwise leave only
    // a separator behind.
    if (stakes.empty()) {
        host_.ShowMessage(MessageKind::Information, MsgSystemNoneInList);
        return false;
    }
    // Checked only after the empty-stakes message, so that message appears even when the stakes
    // cannot be written.
    if (!ws_.Stakes().Writable()) return false;
    bool ok = false;
    {
        BusyGuard busy(host_, "Создание ставок...");
        MessageOnceGuard once(host_);
        // The whole system or none of it: a partly staked system guarantees
        // nothing, and a retry would stake its first lines twice.
        ok = ws_.Stakes().AppendOrNone([&] {
            // The separator is appended first and every stake is tied to the same draw count. A
            // false from any append ends the lambda with false, and AppendOrNone then keeps none
            // of the records.
            ws_.Stakes().AppendSeparator();
            for (TCombination c : stakes) {
                TStakeRecord rec = PrefillManualStake(draw, sample, &c, ws_.Config());
                rec.Kind = skSystem;
                SetStakeComment(rec, comment);
                if (!ws_.Stakes().AppendShown(rec, drawCount, true)) return false;
            }
            return true;
        });
    }
    if (ok) {
        // Runs only after every record has been appended, so checking and redrawing never happen
        // on a partly staked system.
        ws_.Stakes().Check();
        ws_.Stakes().RefreshGrid(true, true);
    }
    return ok;
}

}  // namespace tessara
