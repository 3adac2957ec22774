/*
 * Serves the catalogue of scenarios and systems that members publish, kept in an SQLite database:
 * listing, downloading, publishing, replacing, deleting and rating entries. Each request method
 * reads the form through the field helpers and ReadCaller, then runs its body inside Answer.
 * Answer holds the one mutex and turns a Refused into an error answer carrying its text, and any
 * other exception into a generic one. Changing requests require a full identity, open a
 * TTransaction, check ownership and the per-installation quota before writing, and commit last.
 * Answers are built with TServerRowsWriter. The number of public scenarios is cached in
 * publicScripts_, and PutScript resets that cache.
 */
#include "catalogue.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <vector>

#include "model/encoding.h"
#include "model/error.h"
#include "online/base64.h"
#include "online/server_rows.h"

namespace tessara::server {

namespace {

constexpr const char* kMsgFieldTooLong = "Слишком длинное значение поля {}";
constexpr const char* kMsgControlChars =
    "Поле {} содержит управляющие символы: допустимы только табуляция и переводы строк";

// A request the catalogue turns down; its text goes into the "<error>" row.
struct Refused : std::runtime_error {
    explicit Refused(const std::string& text) : std::runtime_error(text) {}
};

// Sizes a sensible client never exceeds; anything longer is refused rather
// than stored.
constexpr size_t MaxTitleChars = 64;
constexpr size_t MaxNameChars = 64;
constexpr size_t MaxMailChars = 254;
// Passed to RawField, so this limit counts bytes of the raw value, not characters.
constexpr size_t MaxIdChars = 128;
constexpr size_t MaxDescrBytes = 64 * 1024;
constexpr size_t MaxNotesBytes = 4 * 1024;
constexpr size_t MaxUrlBytes = 2048;
// Also bounds the system's combination list, whose Base64 form may take twice this, 8 MiB.
constexpr size_t MaxScriptBytes = 4 * 1024 * 1024;
// The most ratings that ScriptRates returns for one scenario.
constexpr int64_t MaxRatesListed = 500;

// Returns a pointer into the map, valid while f lives. Null means absent, which lets callers tell
// an absent field from an empty one.
const std::string* FindField(const TFormFields& f, const char* name) {
    const auto it = f.find(name);
    return it == f.end() ? nullptr : &it->second;
}

// The raw value of a field, "" when absent, refused when too long.
std::string RawField(const TFormFields& f, const char* name, size_t maxBytes) {
    const std::string* v = FindField(f, name);
    if (!v) return {};
    // The size is checked before the value is copied or unescaped.
    if (v->size() > maxBytes) throw Refused(fmt::format(kMsgFieldTooLong, name));
    return *v;
}

// Texts are kept as sent, but what would reach another member's screen as a
// terminal command or as mojibake is turned away: control characters other
// than tab and line breaks, and bytes that are no UTF-8.
void CheckText(std::string_view text, const char* name) {
    // The first pass works on raw bytes: C0 controls other than tab, CR and LF are refused, and so
    // is DEL (0x7F).
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f)
            throw Refused(fmt::format(kMsgControlChars, name));
    }
    // Validity is checked before the C1 scan on purpose. In valid UTF-8, 0xC2 is always a lead
    // byte followed by a continuation byte 0x80..0xBF, so "C2 then at most 9F" matches exactly the
    // encodings of U+0080..U+009F.
    if (!IsValidUtf8(text))
        throw Refused(fmt::format("Поле {} передано не в кодировке UTF-8", name));
    // The C1 controls, U+0080..U+009F, steer terminals as well.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xC2 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            throw Refused(fmt::format(kMsgControlChars, name));
}

// A text field as EscapeText wrote it; maxChars counts characters of the
// unescaped text, maxBytes its bytes.
std::string TextField(const TFormFields& f, const char* name, size_t maxChars,
                      size_t maxBytes = SIZE_MAX) {
    // A coarse bound on the escaped form, so grossly oversized input is refused before
    // UnescapeText runs. With only a character limit, the bound is 8 bytes per character: a
    // 64-character title may arrive in up to 512 raw bytes. With a byte limit, it is twice that: a
    // 64 KiB description may arrive in 128 KiB. The exact limits are checked on the unescaped text
    // below.
    const std::string raw = RawField(f, name, maxBytes == SIZE_MAX ? maxChars * 8 : maxBytes * 2);
    std::string text = UnescapeText(raw);
    // The check runs on the unescaped text, so an escape cannot bring in a control character.
    CheckText(text, name);
    // Utf8Length counts characters, while size() counts bytes. With the default maxBytes of
    // SIZE_MAX, only the character limit applies.
    if (Utf8Length(text) > maxChars || text.size() > maxBytes)
        throw Refused(fmt::format(kMsgFieldTooLong, name));
    return text;
}

// A required field. It is trimmed and must parse as a 32-bit integer, so larger numbers are
// refused. The refusal quotes at most 32 characters of what was sent.
int64_t IntField(const TFormFields& f, const char* name) {
    const std::string* v = FindField(f, name);
    if (!v) throw Refused(fmt::format("Не указано поле {}", name));
    int32_t value = 0;
    if (!ParseInt32(Trim(*v), value))
        throw Refused(
            fmt::format("Неверное числовое значение поля {}: \"{}\"", name, Utf8Left(*v, 32)));
    return value;
}

// The default applies only when the field is absent; a present but malformed value is still
// refused.
int64_t IntFieldOr(const TFormFields& f, const char* name, int64_t def) {
    return FindField(f, name) ? IntField(f, name) : def;
}

// The caller as the protocol names it.
struct TCaller {
    std::string AppId, AppVer, HwdId, Name, Mail, MailKey;
    // Stays 0 when cl_lcid is not sent.
    int64_t Lcid = 0;
};

// The three identifiers are taken raw and only trimmed, while the name and e-mail go through
// unescaping and the text checks.
TCaller ReadCaller(const TFormFields& f) {
    TCaller c;
    c.AppId = std::string(Trim(RawField(f, "appid", MaxIdChars)));
    c.AppVer = std::string(Trim(RawField(f, "appver", MaxIdChars)));
    c.HwdId = std::string(Trim(RawField(f, "hwdid", MaxIdChars)));
    CheckText(c.AppId, "appid");
    CheckText(c.AppVer, "appver");
    CheckText(c.HwdId, "hwdid");
    c.Name = std::string(Trim(TextField(f, "cl_name", MaxNameChars)));
    c.Mail = std::string(Trim(TextField(f, "cl_mail", MaxMailChars)));
    // The lower-cased e-mail is what is stored as owner_mail and compared in ownership checks and
    // list visibility, so a change of letter case does not change the owner. Mail itself is kept
    // as sent, for display.
    c.MailKey = Utf8ToLower(c.Mail);
    c.Lcid = IntFieldOr(f, "cl_lcid", 0);
    return c;
}

// Changing requests need a full identity, so that ownership can be checked.
void RequireIdentity(const TCaller& c) {
    if (c.Mail.empty()) throw Refused("Не указан адрес электронной почты пользователя");
    if (c.HwdId.empty()) throw Refused("Не указан идентификатор установки программы");
    // Angle brackets and line breaks are refused in both the name and the e-mail.
    if (c.Mail.find_first_of("<>\r\n") != std::string::npos ||
        c.Name.find_first_of("<>\r\n") != std::string::npos)
        throw Refused("Недопустимые символы в имени или адресе пользователя");
}

// Titles that differ only in letter case or surrounding spaces get the same key, which is stored
// in title_key and compared by TitleTaken.
std::string TitleKey(std::string_view title) { return Utf8ToLower(Trim(title)); }

// Splits a system list into its non-empty lines and checks each: six
// positions within 1..nums, separated as the program separates them.
int CheckSystemLines(const std::string& clist, int64_t nums) {
    int lines = 0;
    size_t pos = 0;
    // "<=" lets a last line without a trailing newline be read. After the final line, pos becomes
    // size + 1 and the loop ends. An empty list reads one empty line and returns 0.
    while (pos <= clist.size()) {
        size_t end = clist.find('\n', pos);
        if (end == std::string::npos) end = clist.size();
        std::string_view line = Trim(std::string_view(clist).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        int words = 0;
        uint64_t seen = 0;
        size_t i = 0;
        while (i < line.size()) {
            // Skips separators, then takes the next run of non-separators as a token: "1, 2-3 4/5
            // 6" gives six tokens.
            while (i < line.size() &&
                   std::string_view(" *+,-./:;=\\_|~\t\r").find(line[i]) != std::string_view::npos)
                ++i;
            const size_t b = i;
            while (i < line.size() &&
                   std::string_view(" *+,-./:;=\\_|~\t\r").find(line[i]) == std::string_view::npos)
                ++i;
            // No token is left on this line.
            if (i == b) break;
            int32_t v = 0;
            // Each token must parse as an integer within 1..nums.
            if (!ParseInt32(line.substr(b, i - b), v) || v < 1 || v > nums)
                throw Refused(
                    fmt::format("Неверная позиция в строке {} списка комбинаций", lines + 1));
            // A line naming a position twice is no combination: nobody could
            // play the system.
            if (words < 6 && (seen >> v & 1))
                throw Refused(fmt::format("Позиция {} повторяется в строке {} списка комбинаций", v,
                                          lines + 1));
            // v is at most nums, and PutSystem checks nums <= 42 before calling, so the shift
            // stays within 64 bits. Lines may hold more than six positions; the repeat check
            // applies only while fewer than six have been read.
            seen |= uint64_t{1} << v;
            ++words;
        }
        if (words < 6)
            throw Refused(
                fmt::format("Строка {} списка комбинаций короче шести позиций", lines + 1));
        // Only non-empty lines are counted, and this count is compared with csize.
        ++lines;
    }
    return lines;
}

}  // namespace

// A case-insensitive match with ApplicationId gives ApplicationTitle; any other id is returned
// unchanged and stored as the application name.
std::string ApplicationName(const std::string& appId) {
    if (SameTextIgnoreCase(appId, ApplicationId)) return ApplicationTitle;
    return appId;
}

// Zero or negative gives an empty string, which is what a never-downloaded entry's last_download
// of 0 shows as. 86400 gives "1970-01-02 00:00:00".
std::string FormatUtc(int64_t seconds) {
    if (seconds <= 0) return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// clock_ is set to a function returning the wall-clock time in whole seconds since the epoch.
TCatalogue::TCatalogue(const std::string& dbPath, const TCatalogueLimits& limits)
    : limits_(limits), db_(dbPath), clock_([] {
          return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
      }) {
    db_.Exec("PRAGMA journal_mode=WAL");
    // In WAL mode NORMAL loses no acknowledged write when the server dies;
    // only a power cut or a crash of the system may take the last ones
    // (the database stays whole). FULL, which also survives those, cost
    // 39 to 83 per cent of the publication throughput in the load bench, so
    // it is the club's choice (--synchronous-full).
    db_.Exec("PRAGMA synchronous=NORMAL");
    // SQLite enforces foreign keys only when this is on for the connection. Without it, the ON
    // DELETE CASCADE on script_rates would not remove a scenario's ratings with it.
    db_.Exec("PRAGMA foreign_keys=ON");
    // Every statement is IF NOT EXISTS, so this runs at every start and creates only what is
    // missing.
    db_.Exec(R"(
CREATE TABLE IF NOT EXISTS scripts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_mail TEXT NOT NULL, owner_hwdid TEXT NOT NULL,
  cl_name TEXT NOT NULL, cl_mail TEXT NOT NULL, lcid INTEGER NOT NULL,
  app_guid TEXT NOT NULL, app_name TEXT NOT NULL, app_ver TEXT NOT NULL,
  uniapps INTEGER NOT NULL, publics INTEGER NOT NULL,
  title TEXT NOT NULL, title_key TEXT NOT NULL, descr TEXT NOT NULL, script TEXT NOT NULL,
  created INTEGER NOT NULL, downloads INTEGER NOT NULL DEFAULT 0,
  last_download INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS scripts_title ON scripts(title_key);
CREATE TABLE IF NOT EXISTS script_rates(
  script_id INTEGER NOT NULL REFERENCES scripts(id) ON DELETE CASCADE,
  rater_mail TEXT NOT NULL, rater_hwdid TEXT NOT NULL,
  cl_name TEXT NOT NULL, lcid INTEGER NOT NULL, app_name TEXT NOT NULL, app_ver TEXT NOT NULL,
  rate INTEGER NOT NULL, notes TEXT NOT NULL, created INTEGER NOT NULL,
  PRIMARY KEY(script_id, rater_mail, rater_hwdid));
CREATE TABLE IF NOT EXISTS systems(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_mail TEXT NOT NULL, owner_hwdid TEXT NOT NULL,
  author TEXT NOT NULL, cl_mail TEXT NOT NULL, lcid INTEGER NOT NULL,
  app_guid TEXT NOT NULL, app_ver TEXT NOT NULL,
  nums INTEGER NOT NULL, clen INTEGER NOT NULL, olap INTEGER NOT NULL, csize INTEGER NOT NULL,
  title TEXT NOT NULL, descr TEXT NOT NULL, clist TEXT NOT NULL, url TEXT NOT NULL,
  created INTEGER NOT NULL, downloads INTEGER NOT NULL DEFAULT 0,
  last_download INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS scripts_created ON scripts(created, id);
CREATE INDEX IF NOT EXISTS scripts_visible ON scripts(publics, owner_hwdid, owner_mail, created);
CREATE INDEX IF NOT EXISTS scripts_owner ON scripts(owner_hwdid);
CREATE INDEX IF NOT EXISTS systems_created ON systems(created, id);
CREATE INDEX IF NOT EXISTS systems_owner ON systems(owner_hwdid);
CREATE INDEX IF NOT EXISTS script_rates_rater ON script_rates(rater_hwdid, script_id);
)");
    // One rating per installation and entry: a database of an older server
    // may hold several (one per e-mail), of which the latest stays.
    TStatement has(db_,
                   "SELECT 1 FROM sqlite_master WHERE type = 'index' AND "
                   "name = 'script_rates_installation'");
    // Runs only while the unique index is missing. For each scenario and installation it keeps the
    // row with the highest rowid, the last one inserted: of rows 3 and 7 for scenario 5 from one
    // installation, row 7 stays. It then creates the index that SetRate's ON CONFLICT(script_id,
    // rater_hwdid) needs. Both steps share one transaction.
    if (!has.Step()) {
        TTransaction t(db_);
        db_.Exec(R"(DELETE FROM script_rates WHERE rowid NOT IN
  (SELECT MAX(rowid) FROM script_rates GROUP BY script_id, rater_hwdid))");
        db_.Exec(
            "CREATE UNIQUE INDEX script_rates_installation ON script_rates(script_id, "
            "rater_hwdid)");
        t.Commit();
    }
}

// A negative value means "not known". The count is then taken once and reused until PutScript
// resets it. It is reached only from inside Answer, under the mutex.
int64_t TCatalogue::PublicScripts() {
    if (publicScripts_ < 0) {
        TStatement q(db_, "SELECT COUNT(*) FROM scripts WHERE publics > 0");
        publicScripts_ = q.Step() ? q.Int(0) : 0;
    }
    return publicScripts_;
}

// Takes the mutex because db_ is shared with the request methods.
void TCatalogue::SetSynchronous(bool full) {
    std::lock_guard lock(mutex_);
    db_.Exec(full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
}

// Every request body runs with the mutex held, so requests are handled one at a time. The lock is
// released before a catch handler builds the error answer. Refused must be caught first: as a
// runtime_error, it would otherwise land in the generic handler. Any other exception is logged to
// stderr, and the client gets only the generic message.
template <class Fn>
std::string TCatalogue::Answer(Fn&& fn) {
    try {
        std::lock_guard lock(mutex_);
        return fn();
    } catch (const Refused& e) {
        return ServerErrorAnswer(e.what());
    } catch (const std::exception& e) {
        std::cerr << "tessara-server: " << e.what() << "\n";
        return ServerErrorAnswer("Внутренняя ошибка сервера");
    }
}

// ---- scenarios ------------------------------------------------------------

std::string TCatalogue::ScriptList(const TFormFields& f) {
    return Answer([&] {
        // Defaults to filter 1, all but hidden entries. A negative offset is treated as 0.
        const int64_t filter = IntFieldOr(f, "fltid", 1);
        const int64_t offset = std::max<int64_t>(IntFieldOr(f, "offset", 0), 0);
        const TCaller c = ReadCaller(f);
        // The user's own rating decides hidden entries; an entry is visible
        // when public, or private and published from this very installation.
        static const char* const Conditions[] = {
            "you = -1",                       // -1 hidden ones
            "1",                              //  0 all, hidden included
            "you <> -1",                      //  1 all but hidden
            "mine",                           //  2 only mine
            "s.publics > 0 AND you <> -1",    //  3 only public
            "you > 0",                        //  4 with my rating
            "you = 0",                        //  5 without my rating
            "s.created >= ?3 AND you <> -1",  //  6 published in the last 24 hours
        };
        // The range check comes before the tables are indexed with filter + 1; filter -1 uses
        // index 0.
        if (filter < -1 || filter > 6) throw Refused(fmt::format("Неизвестный фильтр {}", filter));
        // Newest first, walked along the index on the date, so that a page
        // costs the same whatever the catalogue holds; the rating aggregates
        // are worked out only for the rows that go out.
        const char* const From = R"(
  FROM scripts s LEFT JOIN script_rates r ON r.script_id = s.id AND r.rater_hwdid = ?2
  WHERE (s.publics > 0 OR (s.owner_mail = ?1 AND s.owner_hwdid = ?2 AND ?2 <> '')))";
        const std::string you = "COALESCE(r.rate, 0)";
        // ?1 is the lower-cased e-mail and ?2 the installation. The check ?2 <> '' means a caller
        // without an installation id owns nothing.
        const std::string mine = "(s.owner_mail = ?1 AND s.owner_hwdid = ?2 AND ?2 <> '')";
        // The first "you" becomes COALESCE(r.rate, 0), so an entry the caller has not rated counts
        // as 0: filter 4's "you > 0" becomes "COALESCE(r.rate, 0) > 0". The word "mine" stands for
        // the ownership test.
        std::string cond = Conditions[filter + 1];
        if (cond.find("you") != std::string::npos) cond.replace(cond.find("you"), 3, you);
        if (cond == "mine") cond = mine;
        const std::string where = fmt::format("{} AND {}", From, cond);
        // ?3 is bound only for filter 6, the only filter whose SQL uses it.
        auto bindAll = [&](TStatement& q) {
            q.Bind(1, std::string_view(c.MailKey)).Bind(2, std::string_view(c.HwdId));
            if (filter == 6) q.Bind(3, Now() - 24 * 3600);
        };
        // The total without a join per entry: the visible entries of the
        // filter's own kind, counted along a covering index, less (or, for
        // the filters on the user's rating, only) the entries among them that
        // the user rated so: those are few.
        static const char* const Kind[] = {
            "1", "1", "1", "mine", "s.publics > 0", "1", "1", "s.created >= ?3"};
        // Per filter, at filter + 1, the ratings that correct the total. For filters -1 and 4
        // their count is the whole total; for 1, 3, 5 and 6 it is subtracted; null means no
        // correction. Example for filter 1: 100 public entries plus 3 private ones of the caller,
        // 4 of them hidden, gives 103 - 4 = 99. Filter 5 subtracts every rating of the caller,
        // since SetRate never stores a 0.
        static const char* const Rated[] = {"r.rate = -1", nullptr,       "r.rate = -1",
                                            nullptr,       "r.rate = -1", "r.rate > 0",
                                            "1",           "r.rate = -1"};
        std::string kind = Kind[filter + 1];
        if (kind == "mine") kind = mine;
        const std::string visible = fmt::format(
            "(s.publics > 0 OR (s.owner_mail = ?1 AND s.owner_hwdid = ?2 AND ?2 <> '')) AND {}",
            kind);
        int64_t total = 0;
        // These filters see every visible entry, or only the public ones for filter 3. Their base
        // is the cached public count plus, except for filter 3, the caller's own private entries.
        if (filter == 0 || filter == 1 || filter == 3 || filter == 5) {
            // The public entries, counted once until the next change, and
            // the user's own private ones.
            total = PublicScripts();
            if (filter != 3) {
                TStatement q(db_, R"(SELECT COUNT(*) FROM scripts s WHERE s.owner_hwdid = ?2
  AND s.owner_mail = ?1 AND s.publics = 0)");
                q.Bind(1, std::string_view(c.MailKey)).Bind(2, std::string_view(c.HwdId));
                total += q.Step() ? q.Int(0) : 0;
            }
        } else if (filter != -1 && filter != 4) {
            TStatement q(db_,
                         fmt::format("SELECT COUNT(*) FROM scripts s WHERE {}", visible).c_str());
            bindAll(q);
            total = q.Step() ? q.Int(0) : 0;
        }
        if (const char* rated = Rated[filter + 1]) {
            TStatement q(db_, fmt::format(R"(SELECT COUNT(*) FROM script_rates r
  JOIN scripts s ON s.id = r.script_id WHERE r.rater_hwdid = ?2 AND {} AND {})",
                                          visible, rated)
                                  .c_str());
            bindAll(q);
            const int64_t n = q.Step() ? q.Int(0) : 0;
            total = filter == -1 || filter == 4 ? n : total - n;
        }
        // {0} is the FROM and WHERE part, {1} the ownership test and {2} the caller's rating. The
        // owner's e-mail goes out only to the owner. The average and count cover positive ratings
        // only. The id as a second sort key keeps the order fixed among entries with the same
        // time, so pages do not overlap or skip.
        const std::string sql = fmt::format(R"(
SELECT s.id, s.cl_name, CASE WHEN {1} THEN s.cl_mail ELSE '' END, s.lcid, s.app_name,
       s.app_ver, s.app_guid, s.uniapps, s.publics, s.created,
       (SELECT AVG(rate) FROM script_rates x WHERE x.script_id = s.id AND x.rate > 0),
       (SELECT COUNT(*) FROM script_rates x WHERE x.script_id = s.id AND x.rate > 0),
       {2}, s.downloads, s.last_download, s.title, s.descr
{0}
ORDER BY s.created DESC, s.id DESC LIMIT ?4 OFFSET ?5)",
                                            where, mine, you);
        TStatement q(db_, sql.c_str());
        bindAll(q);
        q.Bind(4, int64_t{limits_.ListPageRows}).Bind(5, offset);
        TServerRowsWriter w;
        w.Head("total", total);
        // rating_avg is printed with four decimals, and is 0 when there are no positive ratings
        // and AVG gives NULL.
        while (q.Step()) {
            w.Row()
                .Field("id", q.Int(0))
                .Field("key_cl_name", q.Text(1))
                .Field("key_cl_mail", q.Text(2))
                .Field("key_cl_lcid", q.Int(3))
                .Field("app_name", q.Text(4))
                .Field("app_ver", q.Text(5))
                .Field("app_guid", q.Text(6))
                .Field("uniapps", q.Int(7))
                .Field("publics", q.Int(8))
                .Field("created", FormatUtc(q.Int(9)))
                .Field("rating_avg", fmt::format("{:.4f}", q.IsNull(10) ? 0.0 : q.Real(10)))
                .Field("rating_cnt", q.Int(11))
                .Field("rating_you", q.Int(12))
                .Field("downloads", q.Int(13))
                .Field("last_download", FormatUtc(q.Int(14)))
                .Base64Field("title", q.Text(15))
                .Base64Field("descr", q.Text(16));
            // The row that crosses the byte limit is still sent, so an answer may exceed
            // ListPageBytes by one row; total does not change.
            if (w.Size() >= limits_.ListPageBytes) break;
        }
        return w.Text();
    });
}

std::string TCatalogue::ScriptData(const TFormFields& f) {
    return Answer([&] {
        const int64_t id = IntField(f, "scr_id");
        // Reading the scenario and raising its download counter happen in one transaction. Every
        // successful fetch counts as a download.
        TTransaction t(db_);
        TStatement q(db_, "SELECT script FROM scripts WHERE id = ?1");
        q.Bind(1, id);
        if (!q.Step()) throw Refused(fmt::format("Сценарий #{} не найден", id));
        const std::string script = q.Text(0);
        TStatement u(db_,
                     "UPDATE scripts SET downloads = downloads + 1, last_download = ?2 "
                     "WHERE id = ?1");
        u.Bind(1, id).Bind(2, Now()).Run();
        t.Commit();
        return TServerRowsWriter().Row().Base64Field("script", script).Text();
    });
}

namespace {

// Refuses unless the entry exists and belongs to the caller's e-mail and
// installation together.
void CheckOwner(TSqliteDb& db, const char* table, const char* noun, int64_t id, const TCaller& c) {
    // The table name is formatted into the SQL; the callers pass only the literals "scripts" and
    // "systems". The stored owner_mail is compared with the lower-cased e-mail, and the
    // installation id must match exactly.
    const std::string sql =
        fmt::format("SELECT owner_mail, owner_hwdid FROM {} WHERE id = ?1", table);
    TStatement q(db, sql.c_str());
    q.Bind(1, id);
    if (!q.Step()) throw Refused(fmt::format("{} #{} не найден(а)", noun, id));
    if (q.Text(0) != c.MailKey || q.Text(1) != c.HwdId)
        throw Refused(fmt::format(
            "{} #{} опубликован(а) другим пользователем или с другой установки программы: "
            "изменять и удалять его (её) может только автор",
            noun, id));
}

// Checks only scenario titles. The entry's own id is excluded, so an update may keep its title; a
// new entry passes -1, which no row has. TitleKey makes the comparison ignore letter case and
// surrounding spaces.
bool TitleTaken(TSqliteDb& db, int64_t id, const std::string& title) {
    TStatement q(db, "SELECT 1 FROM scripts WHERE title_key = ?1 AND id <> ?2 LIMIT 1");
    q.Bind(1, std::string_view(TitleKey(title))).Bind(2, id);
    return q.Step();
}

}  // namespace

// Scenarios and systems of one installation together: their number, and the
// bytes of their texts, the entry being replaced not counted.
void TCatalogue::CheckQuota(const std::string& hwdid, int64_t replacedId, const char* table,
                            size_t newBytes) {
    // The table name is bound as ?3 and compared in SQL, so the entry with id ?2 is left out only
    // in that table. Casting to BLOB makes LENGTH count bytes, not characters. Entries of both
    // tables count against one limit.
    const std::string sql = fmt::format(R"(SELECT
  (SELECT COUNT(*) FROM scripts WHERE owner_hwdid = ?1 AND NOT (?3 = 'scripts' AND id = ?2)) +
  (SELECT COUNT(*) FROM systems WHERE owner_hwdid = ?1 AND NOT (?3 = 'systems' AND id = ?2)),
  (SELECT COALESCE(SUM(LENGTH(CAST(title AS BLOB)) + LENGTH(CAST(descr AS BLOB)) +
     LENGTH(CAST(script AS BLOB))), 0) FROM scripts
     WHERE owner_hwdid = ?1 AND NOT (?3 = 'scripts' AND id = ?2)) +
  (SELECT COALESCE(SUM(LENGTH(CAST(title AS BLOB)) + LENGTH(CAST(descr AS BLOB)) +
     LENGTH(CAST(clist AS BLOB)) + LENGTH(CAST(url AS BLOB))), 0) FROM systems
     WHERE owner_hwdid = ?1 AND NOT (?3 = 'systems' AND id = ?2)))");
    TStatement q(db_, sql.c_str());
    q.Bind(1, std::string_view(hwdid)).Bind(2, replacedId).Bind(3, std::string_view(table));
    if (!q.Step()) return;
    // The +1 is the entry being written; a replaced entry was left out of the count above. With a
    // limit of 100, 99 other entries let this one through, and 100 others refuse it.
    if (q.Int(0) + 1 > limits_.EntriesPerInstallation)
        throw Refused(fmt::format(
            "С одной установки программы можно опубликовать не более {} сценариев и систем: "
            "удалите ненужные",
            limits_.EntriesPerInstallation));
    // The limit in the message is shown in whole MiB, so integer division drops any remainder.
    if (q.Int(1) + static_cast<int64_t>(newBytes) > limits_.BytesPerInstallation)
        throw Refused(fmt::format(
            "Сценарии и системы одной установки программы не могут занимать более {} МиБ: "
            "удалите ненужные",
            limits_.BytesPerInstallation / (1024 * 1024)));
}

// del_mode and scr_id are both required; del_mode 1 deletes, 0 publishes or replaces, and anything
// else is refused.
std::string TCatalogue::PutScript(const TFormFields& f) {
    return Answer([&] {
        const int64_t del = IntField(f, "del_mode");
        const int64_t id = IntField(f, "scr_id");
        const TCaller c = ReadCaller(f);
        RequireIdentity(c);
        TTransaction t(db_);
        // The cached count is reset before any branch. A refused request only costs one recount on
        // the next list.
        publicScripts_ = -1;
        if (del == 1) {
            // Only the owner may delete; the entry's ratings go with it through the ON DELETE
            // CASCADE.
            CheckOwner(db_, "scripts", "Сценарий", id, c);
            TStatement d(db_, "DELETE FROM scripts WHERE id = ?1");
            d.Bind(1, id).Run();
            t.Commit();
            return TServerRowsWriter().Row().Field("id_scripts", 0).Text();
        }
        if (del != 0) throw Refused(fmt::format("Неизвестный режим {}", del));
        const bool uni = IntFieldOr(f, "scr_uniapps", 0) > 0;
        // An entry is public unless the caller sends scr_publics as 0 or less; uniapps is off
        // unless sent as positive.
        const bool pub = IntFieldOr(f, "scr_publics", 1) > 0;
        const std::string title(Trim(TextField(f, "scr_title", MaxTitleChars)));
        const std::string descr = TextField(f, "scr_descr", MaxDescrBytes, MaxDescrBytes);
        const std::string script = TextField(f, "scr_script", MaxScriptBytes, MaxScriptBytes);
        if (title.empty()) throw Refused(MsgTitleEmpty);
        if (c.Name.empty()) throw Refused(MsgAuthorEmpty);
        // The title is trimmed, while the description and script are kept as sent; the script must
        // contain something other than spaces.
        if (Trim(script).empty()) throw Refused("Сценарий не содержит ни одной строки");
        // An scr_id of 0 or less means a new entry.
        const int64_t ownId = id > 0 ? id : -1;
        // Ownership is checked before the title and quota checks, so another member's entry is
        // refused for ownership first.
        if (id > 0) CheckOwner(db_, "scripts", "Сценарий", id, c);
        if (TitleTaken(db_, ownId, title))
            throw Refused("Сценарий с таким названием уже существует!");
        CheckQuota(c.HwdId, ownId, "scripts", title.size() + descr.size() + script.size());
        int64_t result = id;
        if (id > 0) {
            // The owner columns, download counters and ratings stay as they are. created is set to
            // now, so a replaced entry moves to the top of the newest-first lists.
            TStatement u(db_, R"(UPDATE scripts SET cl_name = ?2, cl_mail = ?3, lcid = ?4,
  app_guid = ?5, app_name = ?6, app_ver = ?7, uniapps = ?8, publics = ?9, title = ?10,
  title_key = ?11, descr = ?12, script = ?13, created = ?14 WHERE id = ?1)");
            u.Bind(1, id);
            u.Bind(2, std::string_view(c.Name)).Bind(3, std::string_view(c.Mail)).Bind(4, c.Lcid);
            u.Bind(5, std::string_view(c.AppId))
                .Bind(6, std::string_view(ApplicationName(c.AppId)))
                .Bind(7, std::string_view(c.AppVer));
            u.Bind(8, int64_t(uni)).Bind(9, int64_t(pub)).Bind(10, std::string_view(title));
            u.Bind(11, std::string_view(TitleKey(title))).Bind(12, std::string_view(descr));
            u.Bind(13, std::string_view(script)).Bind(14, Now()).Run();
        } else {
            TStatement i(db_, R"(INSERT INTO scripts(owner_mail, owner_hwdid, cl_name, cl_mail,
  lcid, app_guid, app_name, app_ver, uniapps, publics, title, title_key, descr, script, created)
  VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15))");
            // owner_mail gets the lower-cased key used for ownership, and cl_mail the e-mail as
            // sent.
            i.Bind(1, std::string_view(c.MailKey)).Bind(2, std::string_view(c.HwdId));
            i.Bind(3, std::string_view(c.Name)).Bind(4, std::string_view(c.Mail)).Bind(5, c.Lcid);
            i.Bind(6, std::string_view(c.AppId))
                .Bind(7, std::string_view(ApplicationName(c.AppId)))
                .Bind(8, std::string_view(c.AppVer));
            i.Bind(9, int64_t(uni)).Bind(10, int64_t(pub)).Bind(11, std::string_view(title));
            i.Bind(12, std::string_view(TitleKey(title))).Bind(13, std::string_view(descr));
            i.Bind(14, std::string_view(script)).Bind(15, Now()).Run();
            // Read on the same connection right after the insert, before the commit.
            result = db_.LastInsertId();
        }
        t.Commit();
        return TServerRowsWriter().Row().Field("id_scripts", result).Text();
    });
}

// Needs no identity and writes nothing. ret_code is 1 when the title is blank or used by another
// scenario; TitleKey trims, so surrounding spaces make no difference.
std::string TCatalogue::CheckTitle(const TFormFields& f) {
    return Answer([&] {
        const int64_t id = IntField(f, "scr_id");
        const std::string title = TextField(f, "scr_title", MaxTitleChars);
        const bool taken = Trim(title).empty() || TitleTaken(db_, id > 0 ? id : -1, title);
        return TServerRowsWriter().Row().Field("ret_code", taken ? 1 : 0).Text();
    });
}

std::string TCatalogue::SetRate(const TFormFields& f) {
    return Answer([&] {
        const int64_t id = IntField(f, "scr_id");
        const int64_t value = IntField(f, "rate_value");
        const std::string notes = TextField(f, "rate_notes", MaxNotesBytes, MaxNotesBytes);
        const TCaller c = ReadCaller(f);
        RequireIdentity(c);
        // The codes: 0 done, -1 no such scenario, -2 value outside -1..5.
        auto code = [](int v) { return TServerRowsWriter().Row().Field("res_code", v).Text(); };
        // Soft refusals keep the protocol's return codes: -1 no such
        // scenario, -2 a value outside -1..5.
        if (value < -1 || value > 5) return code(-2);
        // The transaction begins only after the range check, so a bad value touches nothing.
        TTransaction t(db_);
        TStatement exists(db_, "SELECT 1 FROM scripts WHERE id = ?1");
        exists.Bind(1, id);
        if (!exists.Step()) return code(-1);
        // A value of 0 removes this installation's rating of the scenario.
        if (value == 0) {
            TStatement d(db_, "DELETE FROM script_rates WHERE script_id = ?1 AND rater_hwdid = ?2");
            d.Bind(1, id).Bind(2, std::string_view(c.HwdId)).Run();
        } else {
            // Keyed by scenario and installation, not by e-mail, so a new rating from the same
            // installation replaces the old one even under another e-mail. ON CONFLICT relies on
            // the unique index created in the constructor.
            TStatement u(db_, R"(INSERT INTO script_rates(script_id, rater_mail, rater_hwdid,
  cl_name, lcid, app_name, app_ver, rate, notes, created)
  VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)
  ON CONFLICT(script_id, rater_hwdid) DO UPDATE SET rater_mail = excluded.rater_mail,
  cl_name = excluded.cl_name,
  lcid = excluded.lcid, app_name = excluded.app_name, app_ver = excluded.app_ver,
  rate = excluded.rate, notes = excluded.notes, created = excluded.created)");
            u.Bind(1, id).Bind(2, std::string_view(c.MailKey)).Bind(3, std::string_view(c.HwdId));
            u.Bind(4, std::string_view(c.Name)).Bind(5, c.Lcid);
            u.Bind(6, std::string_view(ApplicationName(c.AppId)))
                .Bind(7, std::string_view(c.AppVer));
            // Notes are kept only with a positive rating; hiding (-1) stores empty notes.
            u.Bind(8, value).Bind(9, std::string_view(value > 0 ? notes : std::string()));
            u.Bind(10, Now()).Run();
        }
        t.Commit();
        return code(0);
    });
}

std::string TCatalogue::ScriptRates(const TFormFields& f) {
    return Answer([&] {
        // An unknown id yields an empty answer, not a refusal.
        const int64_t id = IntField(f, "scr_id");
        TStatement q(db_, R"(SELECT cl_name, rate, created, app_name, app_ver, notes
  FROM script_rates WHERE script_id = ?1 AND rate > 0 ORDER BY created DESC, rowid DESC
  LIMIT ?2)");
        // The newest ratings only: an answer must not grow without bound.
        q.Bind(1, id).Bind(2, MaxRatesListed);
        TServerRowsWriter w;
        while (q.Step()) {
            w.Row()
                .Field("key_cl_name", q.Text(0))
                .Field("rate", q.Int(1))
                .Field("created", FormatUtc(q.Int(2)))
                .Field("app_name", q.Text(3))
                .Field("app_ver", q.Text(4))
                .Field("notes", q.Text(5));
        }
        return w.Text();
    });
}

// ---- systems --------------------------------------------------------------

std::string TCatalogue::SystemList(const TFormFields& f) {
    return Answer([&] {
        // Defaults: combinations of 6 out of at most 42 numbers. The caller is read only to decide
        // whether the author's e-mail goes back; no identity is required.
        const int64_t comblen = IntFieldOr(f, "comblen", 6);
        const int64_t maxnums = IntFieldOr(f, "maxnums", 42);
        const int64_t offset = std::max<int64_t>(IntFieldOr(f, "offset", 0), 0);
        const TCaller c = ReadCaller(f);
        // The total uses the same conditions as the page query.
        TStatement count(db_, "SELECT COUNT(*) FROM systems WHERE clen = ?1 AND nums <= ?2");
        count.Bind(1, comblen).Bind(2, maxnums);
        const int64_t total = count.Step() ? count.Int(0) : 0;
        // Newest first along the index on the date; the author's e-mail goes
        // back only to the author.
        TStatement q(db_, R"(SELECT id, nums, olap, csize, title, author,
  CASE WHEN owner_mail = ?3 AND owner_hwdid = ?4 AND ?4 <> '' THEN cl_mail ELSE '' END,
  descr, created, downloads, last_download, url FROM systems WHERE clen = ?1 AND nums <= ?2
  ORDER BY created DESC, id DESC LIMIT ?5 OFFSET ?6)");
        q.Bind(1, comblen).Bind(2, maxnums);
        q.Bind(3, std::string_view(c.MailKey)).Bind(4, std::string_view(c.HwdId));
        q.Bind(5, int64_t{limits_.ListPageRows}).Bind(6, offset);
        TServerRowsWriter w;
        w.Head("total", total);
        while (q.Step()) {
            w.Row()
                .Field("id", q.Int(0))
                .Field("nums", q.Int(1))
                .Field("olap", q.Int(2))
                .Field("csize", q.Int(3))
                .Base64Field("title", q.Text(4))
                .Field("author", q.Text(5))
                .Field("cl_mail", q.Text(6))
                .Base64Field("descr", q.Text(7))
                .Field("created", FormatUtc(q.Int(8)))
                .Field("downloads", q.Int(9))
                .Field("last_download", FormatUtc(q.Int(10)))
                .Field("url", q.Text(11));
            // As in ScriptList, the row that crosses the byte limit is still sent.
            if (w.Size() >= limits_.ListPageBytes) break;
        }
        return w.Text();
    });
}

std::string TCatalogue::SystemData(const TFormFields& f) {
    return Answer([&] {
        const int64_t id = IntField(f, "sys_id");
        // Reading the list and raising the download counter share one transaction.
        TTransaction t(db_);
        TStatement q(db_, "SELECT clist FROM systems WHERE id = ?1");
        q.Bind(1, id);
        if (!q.Step()) throw Refused(fmt::format("Система #{} не найдена", id));
        const std::string clist = q.Text(0);
        TStatement u(db_,
                     "UPDATE systems SET downloads = downloads + 1, last_download = ?2 "
                     "WHERE id = ?1");
        u.Bind(1, id).Bind(2, Now()).Run();
        t.Commit();
        return TServerRowsWriter().Row().Base64Field("clist", clist).Text();
    });
}

std::string TCatalogue::PutSystem(const TFormFields& f) {
    return Answer([&] {
        const int64_t del = IntField(f, "del_mode");
        const int64_t id = IntField(f, "sys_id");
        const TCaller c = ReadCaller(f);
        RequireIdentity(c);
        // Systems do not enter the public scenario count, so publicScripts_ is left alone here.
        TTransaction t(db_);
        if (del == 1) {
            CheckOwner(db_, "systems", "Система", id, c);
            TStatement d(db_, "DELETE FROM systems WHERE id = ?1");
            d.Bind(1, id).Run();
            t.Commit();
            return TServerRowsWriter().Row().Field("id_systems", 0).Text();
        }
        if (del != 0) throw Refused(fmt::format("Неизвестный режим {}", del));
        const int64_t nums = IntField(f, "nums");
        const int64_t clen = IntField(f, "clen");
        const int64_t olap = IntField(f, "olap");
        const int64_t csize = IntField(f, "csize");
        const std::string title(Trim(TextField(f, "title", MaxTitleChars)));
        const std::string descr = TextField(f, "descr", MaxDescrBytes, MaxDescrBytes);
        // The URL is taken raw: it is not unescaped, and only its size is limited.
        const std::string url = RawField(f, "url", MaxUrlBytes);
        std::string clist;
        try {
            // The list arrives Base64-encoded, with escapes inside. Decoding errors of type Error
            // become refusals prefixed with the field's name.
            clist = UnescapeText(Base64DecodeStrict(RawField(f, "clist", MaxScriptBytes * 2)));
        } catch (const Error& e) {
            throw Refused(std::string("Список комбинаций: ") + e.what());
        }
        if (title.empty()) throw Refused(MsgSystemTitleEmpty);
        if (c.Name.empty()) throw Refused(MsgAuthorEmpty);
        // Only 6-number combinations are accepted. nums is limited to 7..42 before
        // CheckSystemLines runs, which that function's bit set relies on.
        if (clen != 6) throw Refused("Поддерживаются только комбинации из 6 чисел");
        if (nums < 7 || nums > 42) throw Refused(MsgSystemNumsBad);
        if (olap < 0 || olap > 5) throw Refused(MsgSystemOlapBad);
        const int lines = CheckSystemLines(clist, nums);
        if (lines == 0) throw Refused(MsgSystemCombsEmpty);
        // csize must equal the number of non-empty lines: three combinations followed by a blank
        // line give 3.
        if (lines != csize)
            throw Refused(
                fmt::format("Количество комбинаций ( {} ) отличается от указанного значения ( {} )",
                            lines, csize));
        int64_t result = id;
        if (id > 0) CheckOwner(db_, "systems", "Система", id, c);
        // The quota counts the list's decoded bytes, not its Base64 form.
        CheckQuota(c.HwdId, id > 0 ? id : -1, "systems",
                   title.size() + descr.size() + clist.size() + url.size());
        if (id > 0) {
            // The owner columns and download counters are kept, and created is refreshed as for
            // scenarios.
            TStatement u(db_, R"(UPDATE systems SET author = ?2, cl_mail = ?3, lcid = ?4,
  app_guid = ?5, app_ver = ?6, nums = ?7, clen = ?8, olap = ?9, csize = ?10, title = ?11,
  descr = ?12, clist = ?13, url = ?14, created = ?15 WHERE id = ?1)");
            u.Bind(1, id).Bind(2, std::string_view(c.Name)).Bind(3, std::string_view(c.Mail));
            u.Bind(4, c.Lcid)
                .Bind(5, std::string_view(c.AppId))
                .Bind(6, std::string_view(c.AppVer));
            u.Bind(7, nums).Bind(8, clen).Bind(9, olap).Bind(10, csize);
            u.Bind(11, std::string_view(title)).Bind(12, std::string_view(descr));
            u.Bind(13, std::string_view(clist)).Bind(14, std::string_view(url)).Bind(15, Now());
            u.Run();
        } else {
            TStatement i(db_, R"(INSERT INTO systems(owner_mail, owner_hwdid, author, cl_mail,
  lcid, app_guid, app_ver, nums, clen, olap, csize, title, descr, clist, url, created)
  VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16))");
            i.Bind(1, std::string_view(c.MailKey)).Bind(2, std::string_view(c.HwdId));
            i.Bind(3, std::string_view(c.Name)).Bind(4, std::string_view(c.Mail)).Bind(5, c.Lcid);
            i.Bind(6, std::string_view(c.AppId)).Bind(7, std::string_view(c.AppVer));
            i.Bind(8, nums).Bind(9, clen).Bind(10, olap).Bind(11, csize);
            i.Bind(12, std::string_view(title)).Bind(13, std::string_view(descr));
            i.Bind(14, std::string_view(clist)).Bind(15, std::string_view(url)).Bind(16, Now());
            i.Run();
            // Read on the same connection right after the insert, before the commit.
            result = db_.LastInsertId();
        }
        t.Commit();
        return TServerRowsWriter().Row().Field("id_systems", result).Text();
    });
}

}  // namespace tessara::server
