/*
 * Backs the online scenario catalogue view: it formats catalogue entries for display, parses the
 * server's rows, and turns the view's commands into catalogue requests. ScriptLibrary holds the
 * listed entries, the focused id and the view settings. Every change to the entries or to the
 * settings that shape the list bumps revision_, so a list loaded beside the window is dropped if
 * it would overwrite newer state. Request methods catch Error and report it through the host.
 * Commands return false after such a failure and leave the entries as they were.
 */
#include "online/script_library.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <ctime>

#include "base/versions.h"
#include "model/dates.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "model/format.h"
#include "online/base64.h"
#include "online/http.h"
#include "online/server_rows.h"

namespace tessara {

// A function-local static, so the list is built once on first use and shared by every caller.
const std::vector<TLanguage>& ScriptLanguages() {
    static const std::vector<TLanguage> languages = {{1049, "Русский"}, {1033, "English"}};
    return languages;
}

std::string LanguageName(int32_t lcid) {
    for (const TLanguage& l : ScriptLanguages())
        if (l.Lcid == lcid) return l.Name;
    // A known lcid gives its name, 0 gives an empty cell, and any other number is shown as its
    // digits (1031 gives "1031").
    return lcid == 0 ? std::string() : std::to_string(lcid);
}

const std::vector<std::string>& ScriptFilterCaptions() {
    static const std::vector<std::string> captions = {
        "Скрытые",
        "Все, включая скрытые",
        "Все, кроме скрытых (по умолчанию)",
        "Только мои",
        "Только публичные",
        "С моими оценками",
        "Без моих оценок",
        "Новые (24 часа с момента публикации)",
    };
    // The order matters: a caption's index minus one is the filter id sent to the server, so index
    // 0 sends -1 and index 1 sends 0.
    return captions;
}

const std::vector<std::string>& ScriptColumnCaptions() {
    static const std::vector<std::string> captions = {
        "Тип",     "Название", "Автор",       "Программа", "Версия",    "Язык",       "Создан",
        "Рейтинг", "Оценок",   "Ваша оценка", "Загрузок",  "Последняя", "Комментарии"};
    return captions;
}

// Zero and negative values mean no date and give an empty string, so unset fields show as blank
// cells.
std::string FormatScriptDate(TDateTime dt) {
    if (dt <= 0) return {};
    const TDateParts p = DecodeDateTime(dt);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", p.Year, p.Month, p.Day, p.Hour,
                       p.Minute, p.Second);
}

// Column numbers follow ScriptColumnCaptions; any column outside 0..12 gives an empty string.
std::string ScriptCellText(const tScriptInfo& s, int column) {
    switch (column) {
        case 0:
            return s.mine ? "Мой" : "Общий";
        case 1:
            return s.title;
        case 2:
            return s.authorName;
        case 3:
            return s.universal ? "Универсальный" : s.appName;
        case 4:
            return s.appVersion;
        case 5:
            return LanguageName(s.lcid);
        case 6:
            return FormatScriptDate(s.created);
        case 7: {
            // Three decimals with the point replaced by DecimalSeparator(): 3.5 formats as "3.500"
            // and shows as "3,500" when the separator is a comma.
            std::string t = fmt::format("{:.3f}", s.ratingAvg);
            std::replace(t.begin(), t.end(), '.', DecimalSeparator());
            return t;
        }
        case 8:
            return std::to_string(s.ratingCount);
        case 9:
            // -1 shows the hidden caption, 0 (not rated) an empty cell, and any other value its
            // digits.
            return s.myRating == -1
                       ? "Скрытый"
                       : (s.myRating == 0 ? std::string() : std::to_string(s.myRating));
        case 10:
            return std::to_string(s.downloads);
        case 11:
            return FormatScriptDate(s.lastDownload);
        case 12:
            return s.description;
        default:
            return {};
    }
}

TDateTime ParseServerDate(std::string_view text) {
    // Needs at least 19 characters after trimming. Only offsets 0-3, 5-6, 8-9, 11-12, 14-15 and
    // 17-18 are read, so the characters between those fields and anything after offset 18 are
    // ignored.
    text = Trim(text);
    if (text.size() < 19) return 0;
    auto num = [&](size_t pos, size_t len, int& v) {
        const auto r = std::from_chars(text.data() + pos, text.data() + pos + len, v);
        // Each field must be all digits over its whole width; a sign or a short number stops
        // from_chars early, and the field is rejected.
        return r.ec == std::errc() && r.ptr == text.data() + pos + len;
    };
    std::tm tm{};
    int y, mo, d, h, mi, s;
    // Any unreadable field or out-of-range part makes the whole date 0, which later shows as an
    // empty cell rather than failing the row.
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) ||
        !num(17, 2, s) || !IsValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59)
        return 0;
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC. localtime_r then moves that instant into the machine's zone
    // before it is encoded.
    const std::time_t utc = timegm(&tm);
    std::tm local{};
    localtime_r(&utc, &local);
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec});
}

// Digits and '-' are kept, '.' and ',' become '.', and everything else is dropped. So "4,25" reads
// as 4.25 and "4.5 pts" as 4.5. An empty text, or "1.2.3" (which from_chars stops at "1.2"), gives
// 0 because the whole kept text must be consumed.
double ParseLenientAverage(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == '-')
            kept += c;
        else if (c == '.' || c == ',')
            kept += '.';
    }
    double v = 0;
    const auto r = std::from_chars(kept.data(), kept.data() + kept.size(), v);
    if (r.ec != std::errc() || r.ptr != kept.data() + kept.size()) return 0;
    return v;
}

tScriptInfo ParseScriptInfo(std::string_view row, const std::string& userMail,
                            int32_t requestLcid) {
    tScriptInfo s;
    // Only the id is read strictly, so a malformed id throws Error. The other numeric fields are
    // read leniently.
    s.id = RowIntStrict(row, "id");
    s.authorName = ShownText(RowElement(row, "key_cl_name"));
    s.authorMail = ShownText(RowElement(row, "key_cl_mail"));
    // The language falls back to the lcid of the request when the row has no key_cl_lcid element.
    s.lcid =
        RowElement(row, "key_cl_lcid").empty() ? requestLcid : RowIntLenient(row, "key_cl_lcid");
    s.appName = ShownText(RowElement(row, "app_name"));
    s.appVersion = ShownText(RowElement(row, "app_ver"));
    s.universal = RowIntLenient(row, "uniapps") > 0;
    s.isPublic = RowIntLenient(row, "publics") > 0;
    s.created = ParseServerDate(RowElement(row, "created"));
    s.ratingAvg = ParseLenientAverage(RowElement(row, "rating_avg"));
    s.ratingCount = RowIntLenient(row, "rating_cnt");
    s.myRating = RowIntLenient(row, "rating_you");
    s.downloads = RowIntLenient(row, "downloads");
    s.lastDownload = ParseServerDate(RowElement(row, "last_download"));
    // Title and description arrive base64-encoded; the description passes true to ShownText,
    // unlike the other fields.
    s.title = ShownText(Base64DecodeStrict(RowElement(row, "title")));
    s.description = ShownText(Base64DecodeStrict(RowElement(row, "descr")), true);
    // An empty user mail never counts as the author, even for an entry whose author mail is also
    // empty.
    s.mine = !userMail.empty() && SameTextIgnoreCase(s.authorMail, userMail);
    s.applicable = s.universal || SameTextIgnoreCase(RowElement(row, "app_guid"), ApplicationId);
    // Editing needs both authorship and an entry this program can use. It gates CanReplace,
    // CanDelete and ReplaceFocused.
    s.editable = s.mine && s.applicable;
    return s;
}

namespace {

// CRLF between lines and none after the last: {"a","b"} gives "a\r\nb", and an empty vector gives
// an empty text.
std::string JoinScriptLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\r\n";
        text += lines[i];
    }
    return text;
}

}  // namespace

// The settings accessor and the saver go to the catalogue client, which owns the server requests
// and the installation identifier.
ScriptLibrary::ScriptLibrary(Host& host, const ViewState& view,
                             std::function<const TOnlineConfig&()> settings,
                             std::function<bool(const TOnlineConfig&)> saveSettings,
                             TScenarioAccess scenario)
    : host_(host),
      view_(view),
      client_(host, std::move(settings), std::move(saveSettings)),
      scenario_(std::move(scenario)) {}

// Fields keep their defaults when the view state has no value for a key.
void ScriptLibrary::LoadViewOptions() {
    panelOn_ = view_.ReadBool(MainWindowSection, "ScriptLibraryOn", true);
    panelHeight_ = view_.ReadInteger(MainWindowSection, "ScriptLibraryHeight", 223);
    filterIndex_ = view_.ReadInteger(MainWindowSection, "ScriptLibraryFilter", ScriptFilterDefault);
    // A stored filter outside the caption list falls back to the default, so the filter id sent to
    // the server is always one of the listed ones.
    if (filterIndex_ < 0 || filterIndex_ >= static_cast<int>(ScriptFilterCaptions().size()))
        filterIndex_ = ScriptFilterDefault;
}

namespace {

// A failed write is shown through the host and not rethrown, so the setter's in-memory value stays
// set either way.
template <class T>
void Store(Host& host, const ViewState& view, const char* key, T value) {
    try {
        if constexpr (std::is_same_v<T, bool>)
            view.WriteBool(MainWindowSection, key, value);
        else
            view.WriteInteger(MainWindowSection, key, value);
    } catch (const Error& e) {
        host.ShowError(MsgParamsWriteFailed + std::string(e.what()));
    }
}

}  // namespace

void ScriptLibrary::SetPanelOn(bool on) {
    panelOn_ = on;
    // Turning the panel on or off changes what Refresh lists, so a load begun earlier must not be
    // applied over this.
    ++revision_;
    Store(host_, view_, "ScriptLibraryOn", on);
}

void ScriptLibrary::SetFilterIndex(int index) {
    // Out-of-range indices are clamped instead of rejected: 9 becomes 7 and -3 becomes 0.
    filterIndex_ = std::clamp(index, 0, static_cast<int>(ScriptFilterCaptions().size()) - 1);
    ++revision_;
    Store(host_, view_, "ScriptLibraryFilter", filterIndex_);
}

void ScriptLibrary::SetPanelHeight(int height) {
    // The height does not affect the list, so revision_ is not bumped here.
    panelHeight_ = height;
    Store(host_, view_, "ScriptLibraryHeight", height);
}

std::string ScriptLibrary::AppVersion() const { return ProgramVersion(); }

// A free function that uses only the request's copy of the settings and never the host, so it can
// run off the window's thread. Failures come back as text in Error.
TScriptListFetch FetchScriptList(const TScriptListRequest& request) {
    TScriptListFetch fetched;
    const TOnlineConfig& s = request.Settings;
    try {
        const TListPages list = FetchCatalogueList(
            s, "scr_getlist.php", {fmt::format("fltid={}", request.Filter)}, request.Lcid);
        for (const std::string& row : list.Rows)
            fetched.Rows.push_back(ParseScriptInfo(row, s.UserMail, request.Lcid));
        fetched.Total = list.Total;
    } catch (const Error& e) {
        // Rows already parsed before a failure are dropped, so a failed fetch never carries a
        // partial list.
        fetched.Rows.clear();
        fetched.Error = e.what();
    }
    return fetched;
}

std::vector<std::string> ScriptLibrary::CommonFields(const std::string& name, int32_t lcid) {
    const std::string mail = client_.Settings().UserMail;
    return client_.CommonFields(name, mail, lcid);
}

bool ScriptLibrary::TakeList(TScriptListFetch& fetched, std::vector<tScriptInfo>& out) {
    out.clear();
    if (!fetched.Error.empty()) {
        host_.ShowError(MsgListFailed + fetched.Error);
        return false;
    }
    out = std::move(fetched.Rows);
    // The total is at least the number of rows received: a reported Total of 0 with 40 rows stores
    // 40. After a failure, out stays empty and listTotal_ keeps its old value.
    listTotal_ = std::max<int64_t>(fetched.Total, static_cast<int64_t>(out.size()));
    return true;
}

bool ScriptLibrary::GetScriptList(int filter, int32_t lcid, std::vector<tScriptInfo>& out) {
    TScriptListFetch fetched;
    try {
        // The installation identifier must exist before the request is built, because
        // FetchScriptList sends the settings copy taken here.
        client_.EnsureInstallId();
        fetched = FetchScriptList({client_.Settings(), filter, lcid, revision_});
    } catch (const Error& e) {
        fetched.Error = e.what();
    }
    return TakeList(fetched, out);
}

bool ScriptLibrary::GetScriptData(int32_t id, std::vector<std::string>& lines) {
    try {
        // The first row whose decoded script is non-empty wins; lines is only assigned on success.
        for (const std::string& row :
             client_.PostRows("scr_getdata.php", {fmt::format("scr_id={}", id)})) {
            const std::string text = Base64DecodeStrict(RowElement(row, "script"));
            if (text.empty()) continue;
            lines = SplitLines(text);
            return true;
        }
        // An answer without a text must not empty the current scenario.
        throw Error(fmt::format("Сервер не передал текст сценария #{}", id));
    } catch (const Error& e) {
        host_.ShowError(MsgDataFailed + std::string(e.what()));
        return false;
    }
}

// Sends del_mode=0 with the full text. It returns the id from the last row's id_scripts element,
// or -1 when no row came back or a request failed; the failure message is shown here.
int32_t ScriptLibrary::PutScript(const tScriptData& data, const std::string& text) {
    try {
        std::vector<std::string> fields = {"del_mode=0",
                                           fmt::format("scr_id={}", data.id),
                                           data.universal ? "scr_uniapps=1" : "scr_uniapps=0",
                                           data.isPublic ? "scr_publics=1" : "scr_publics=0",
                                           "scr_title=" + EscapeText(data.title),
                                           "scr_descr=" + EscapeText(data.description),
                                           "scr_script=" + EscapeText(text)};
        const auto common = CommonFields(data.authorName, data.lcid);
        fields.insert(fields.end(), common.begin(), common.end());
        const auto rows = client_.PostRows("scr_putscript.php", fields);
        return rows.empty() ? -1 : RowIntStrict(rows.back(), "id_scripts");
    } catch (const Error& e) {
        host_.ShowError(MsgPutFailed + std::string(e.what()));
        return -1;
    }
}

// Posts to the same endpoint as PutScript with del_mode=1 and no script text. DeleteFocused treats
// a returned 0 as success.
int32_t ScriptLibrary::DeleteScript(const tScriptData& data) {
    try {
        std::vector<std::string> fields = {"del_mode=1",
                                           fmt::format("scr_id={}", data.id),
                                           data.universal ? "scr_uniapps=1" : "scr_uniapps=0",
                                           data.isPublic ? "scr_publics=1" : "scr_publics=0",
                                           "scr_title=" + EscapeText(data.title),
                                           "scr_descr=" + EscapeText(data.description)};
        const auto common = CommonFields(data.authorName, data.lcid);
        fields.insert(fields.end(), common.begin(), common.end());
        const auto rows = client_.PostRows("scr_putscript.php", fields);
        return rows.empty() ? -1 : RowIntStrict(rows.back(), "id_scripts");
    } catch (const Error& e) {
        host_.ShowError(MsgDeleteFailed + std::string(e.what()));
        return -1;
    }
}

// Returns 0 when the title is free, 1 when any nonzero ret_code says it is taken, and -1 when the
// request failed (its message is already shown).
int ScriptLibrary::TitleState(int32_t id, const std::string& title) {
    BusyGuard busy(host_);
    try {
        const auto rows = client_.PostRows(
            "scr_chktitle.php", {fmt::format("scr_id={}", id), "scr_title=" + EscapeText(title)});
        return RowIntStrict(rows.empty() ? std::string() : rows.front(), "ret_code") == 0 ? 0 : 1;
    } catch (const Error& e) {
        host_.ShowError(MsgTitleFailed + std::string(e.what()));
        return -1;
    }
}

// A failed check and a taken title both count as not free.
bool ScriptLibrary::CheckTitle(int32_t id, const std::string& title) {
    return TitleState(id, title) == 0;
}

bool ScriptLibrary::SetRate(int32_t id, int32_t value, int32_t lcid, const std::string& notes) {
    try {
        std::vector<std::string> fields = {fmt::format("scr_id={}", id),
                                           fmt::format("rate_value={}", value),
                                           "rate_notes=" + EscapeText(notes)};
        // Rating always sends the configured user name, not the entry's author name as PutScript
        // does.
        const auto common = CommonFields(client_.Settings().UserName, lcid);
        fields.insert(fields.end(), common.begin(), common.end());
        const auto rows = client_.PostRows("scr_setrate.php", fields);
        const int32_t code = RowIntStrict(rows.empty() ? std::string() : rows.back(), "res_code");
        // A negative result code becomes an Error, so it is shown through the same rate-failure
        // message as a transport error.
        if (code < 0) throw Error(fmt::format("Код возврата: {}", code));
        return true;
    } catch (const Error& e) {
        host_.ShowError(MsgRateFailed + std::string(e.what()));
        return false;
    }
}

bool ScriptLibrary::GetScriptRates(int32_t id, std::vector<TScriptRate>& out) {
    out.clear();
    BusyGuard busy(host_, StatusLibraryRates);
    try {
        for (const std::string& row :
             client_.PostRows("scr_getrates.php", {fmt::format("scr_id={}", id)}))
            out.push_back(
                {ShownText(RowElement(row, "key_cl_name")), ShownText(RowElement(row, "rate")),
                 FormatScriptDate(ParseServerDate(RowElement(row, "created"))),
                 ShownText(RowElement(row, "app_name")), ShownText(RowElement(row, "app_ver")),
                 ShownText(RowElement(row, "notes"), true)});
        return true;
    } catch (const Error& e) {
        // Cleared again so that rows appended before a failure are not left behind.
        out.clear();
        host_.ShowError(MsgRatesFailed + std::string(e.what()));
        return false;
    }
}

// Linear search by id. The returned pointer is valid only until entries_ changes.
const tScriptInfo* ScriptLibrary::Find(int32_t id) const {
    for (const tScriptInfo& s : entries_)
        if (s.id == id) return &s;
    return nullptr;
}

const tScriptInfo* ScriptLibrary::Focused() const { return Find(focusedId_); }

void ScriptLibrary::Refresh(bool quietWithoutServer) {
    {
        // The busy guard is scoped so that it ends before the host is notified of the change.
        BusyGuard busy(host_, StatusLibraryLoad);
        // The focused id is remembered across the reload and kept only if the new list still holds
        // it; otherwise focus becomes -1.
        const int32_t remembered = focusedId_;
        entries_.clear();
        ++revision_;
        if (panelOn_) {
            // filterIndex_ - 1 turns the caption index into the filter id. With the panel off, the
            // entries simply stay empty.
            if (ServerSet())
                GetScriptList(filterIndex_ - 1, UiLanguage, entries_);
            else if (!quietWithoutServer)
                host_.ShowError(MsgNoServerUrl);
        }
        focusedId_ = Find(remembered) ? remembered : -1;
    }
    host_.Notify(Change::Library);
}

std::optional<TScriptListRequest> ScriptLibrary::BeginStartupRefresh() {
    // Without a request to make, Refresh(true) asks nobody.
    if (!panelOn_ || !ServerSet()) {
        Refresh(true);
        return std::nullopt;
    }
    try {
        // If the identifier cannot be made, the failure is applied at once under the current
        // revision. That passes the revision check and shows the same list-failure message Refresh
        // would.
        client_.EnsureInstallId();
    } catch (const Error& e) {
        TScriptListFetch failed;
        failed.Error = e.what();
        TScriptListRequest request;
        request.Revision = revision_;
        ApplyStartupRefresh(request, std::move(failed));
        return std::nullopt;
    }
    return TScriptListRequest{client_.Settings(), filterIndex_ - 1, UiLanguage, revision_};
}

bool ScriptLibrary::ApplyStartupRefresh(const TScriptListRequest& request,
                                        TScriptListFetch fetched) {
    // Any settings change or entry change since Begin makes the result stale, and it is dropped
    // without touching entries, focus or revision.
    if (request.Revision != revision_) return false;
    const int32_t remembered = focusedId_;
    ++revision_;
    // On a failure TakeList leaves the entries empty and shows the message, as Refresh(true) does.
    TakeList(fetched, entries_);
    focusedId_ = Find(remembered) ? remembered : -1;
    host_.Notify(Change::Library);
    return true;
}

bool ScriptLibrary::DownloadFocused() {
    if (!RequireServer()) return false;
    const tScriptInfo* s = Focused();
    // Only entries usable by this program are downloaded. The entry pointer stays valid because
    // GetScriptData does not touch entries_.
    if (!s || !s->applicable) return false;
    std::vector<std::string> lines;
    {
        BusyGuard busy(host_, StatusLibraryDownload);
        if (!GetScriptData(s->id, lines)) return false;
    }
    // The scenario is replaced only after the busy guard has ended; the result is what the owner's
    // Replace reports.
    return scenario_.Replace(lines);
}

tScriptData ScriptLibrary::NewScriptData() const {
    tScriptData d;
    d.id = -1;
    d.authorName = client_.Settings().UserName;
    d.lcid = UiLanguage;
    d.universal = 0;
    // New scenarios start as public and tied to this program, with id -1 marking them as new.
    d.isPublic = 1;
    return d;
}

tScriptData ScriptLibrary::FocusedScriptData() const {
    // Without a focused entry the defaults of tScriptData are returned, including id -1.
    tScriptData d;
    if (const tScriptInfo* s = Focused()) {
        d.id = s->id;
        d.authorName = s->authorName;
        d.lcid = s->lcid;
        d.universal = s->universal;
        d.isPublic = s->isPublic;
        d.title = s->title;
        d.description = s->description;
    }
    return d;
}

bool ScriptLibrary::FocusEntry(int32_t id) {
    if (!RequireServer()) return false;
    if (!Find(id)) {
        BusyGuard busy(host_, StatusLibraryLoad);
        std::vector<tScriptInfo> all;
        // Filter 0 corresponds to caption index 1, the whole catalogue including hidden entries.
        // This list replaces the current entries, whatever filter the view had.
        if (!GetScriptList(0, UiLanguage, all)) return false;
        entries_ = std::move(all);
        ++revision_;
    }
    if (!Find(id)) {
        host_.ShowError(fmt::format("Сценарий #{} в online-каталоге не найден!", id));
        return false;
    }
    focusedId_ = id;
    return true;
}

bool ScriptLibrary::Publish(const tScriptData& data, const std::vector<std::string>* lines) {
    if (!RequireServer()) return false;
    int32_t id = -1;
    {
        BusyGuard busy(host_, StatusLibrarySave);
        id = PutScript(data, JoinScriptLines(lines ? *lines : scenario_.Lines()));
    }
    // Ids of zero or below count as a failed save; PutScript already showed the message.
    if (id <= 0) return false;
    // The new entry is built locally from the sent data instead of re-listing the catalogue. Its
    // rating and download fields stay at zero until the next Refresh.
    tScriptInfo s;
    s.id = id;
    s.appName = ApplicationTitle;
    s.appVersion = AppVersion();
    s.authorName = data.authorName;
    s.authorMail = client_.Settings().UserMail;
    s.lcid = data.lcid;
    s.universal = data.universal;
    s.isPublic = data.isPublic;
    s.created = Now();
    s.title = data.title;
    s.description = data.description;
    s.mine = s.applicable = s.editable = true;
    entries_.push_back(s);
    ++revision_;
    focusedId_ = id;
    host_.Notify(Change::Library);
    return true;
}

bool ScriptLibrary::ReplaceFocused(const tScriptData& data, const std::vector<std::string>* lines) {
    if (!RequireServer()) return false;
    const tScriptInfo* focused = Focused();
    if (!focused || !focused->editable) return false;
    int32_t id = -1;
    {
        BusyGuard busy(host_, StatusLibrarySave);
        id = PutScript(data, JoinScriptLines(lines ? *lines : scenario_.Lines()));
    }
    // The server may return a different id for the replaced scenario. The entry is matched by the
    // old data.id and takes the new id, and the focus follows it.
    if (id <= 0) return false;
    ++revision_;
    for (tScriptInfo& s : entries_)
        if (s.id == data.id) {
            s.id = id;
            s.appVersion = AppVersion();
            s.created = Now();
            s.authorName = data.authorName;
            s.lcid = data.lcid;
            s.universal = data.universal;
            s.isPublic = data.isPublic;
            s.title = data.title;
            s.description = data.description;
        }
    focusedId_ = id;
    host_.Notify(Change::Library);
    return true;
}

bool ScriptLibrary::DeleteFocused() {
    if (!RequireServer()) return false;
    const tScriptInfo* s = Focused();
    if (!s || !s->editable) return false;
    // Asks before any request is sent; declining changes nothing.
    if (!host_.Confirm(fmt::format("Вы действительно хотите удалить сценарий \"{}\"?", s->title)))
        return false;
    int32_t result = -1;
    {
        BusyGuard busy(host_, StatusLibraryDelete);
        result = DeleteScript(FocusedScriptData());
    }
    // Only a returned 0 counts as deleted; -1 means the message was already shown.
    if (result != 0) return false;
    const int32_t id = focusedId_;
    // Removed by the focused id, so the entry disappears locally without a reload.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [id](const tScriptInfo& e) { return e.id == id; }),
                   entries_.end());
    ++revision_;
    focusedId_ = -1;
    host_.Notify(Change::Library);
    return true;
}

bool ScriptLibrary::RateFocused(int32_t value, const std::string& notes) {
    if (!RequireServer()) return false;
    const tScriptInfo* s = Focused();
    if (!s) return false;
    bool ok = false;
    {
        BusyGuard busy(host_, StatusLibraryRate);
        ok = SetRate(s->id, value, UiLanguage, notes);
    }
    // After a successful rating the list is reloaded so the average, count and the user's own
    // rating come from the server.
    if (ok) Refresh();
    return ok;
}

bool ScriptLibrary::CanDownload() const {
    const tScriptInfo* s = Focused();
    return s && s->applicable;
}

// Uploading needs a non-empty current scenario; replacing additionally needs an editable focused
// entry.
bool ScriptLibrary::CanUpload() const { return !scenario_.Lines().empty(); }

bool ScriptLibrary::CanReplace() const {
    const tScriptInfo* s = Focused();
    return s && s->editable && CanUpload();
}

bool ScriptLibrary::CanDelete() const {
    const tScriptInfo* s = Focused();
    return s && s->editable;
}

bool ScriptLibrary::CanUnrate() const {
    const tScriptInfo* s = Focused();
    // Any rating, including the hidden value -1, can be removed.
    return s && s->myRating != 0;
}

// Checks run in a fixed order and stop at the first refusal: empty title, then the server's title
// check, then empty author. The server only receives the trimmed title.
TScrPublicField ScriptLibrary::CheckPublicFields(int32_t id, const std::string& title,
                                                 const std::string& author) {
    const std::string t(Trim(title));
    if (t.empty()) {
        host_.ShowError(MsgTitleEmpty);
        return TScrPublicField::Title;
    }
    const int state = TitleState(id, t);
    if (state != 0) {
        // A failed request has shown its own message already.
        if (state == 1) host_.ShowError(MsgTitleTaken);
        return TScrPublicField::Title;
    }
    if (Trim(author).empty()) {
        host_.ShowError(MsgAuthorEmpty);
        return TScrPublicField::Author;
    }
    return TScrPublicField::None;
}

}  // namespace tessara
