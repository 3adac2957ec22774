// The stakes book: opening and closing, records, checking, logs, the stake
// commands and the data of the stakes grid.
#include "stakes/stakes_book.h"

#include <fmt/format.h>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "base/messages.h"
#include "combs/comb_list.h"
#include "model/error.h"
#include "model/files.h"
#include "stakes/check_journal.h"
#include "stakes/ratings_book.h"
#include "stakes/regulars.h"
#include "stakes/stake_check.h"
#include "stakes/stake_cost.h"
#include "stakes/stake_create.h"

namespace tessara {

namespace {

// The read, record-read, draw-search and delete texts come from the shared message set, and the
// rest are defined here. Those ending in line breaks have the exception text appended after them.
constexpr const char* kMsgReadFile = MsgStakesReadFailed;
constexpr const char* kMsgWriteFile = "Ошибка записи в файл ставок!\r\r";
constexpr const char* kMsgReadRecord = MsgStakeRecordReadFailed;
constexpr const char* kMsgAddRecord = "Ошибка добавления записи в файл ставок!\r\r";
constexpr const char* kMsgFindRecord = "Ошибка поиска записи в файле ставок!\r\r";
constexpr const char* kMsgSeekDraw = MsgStakeFindFailed;
constexpr const char* kMsgDeleteRecord = MsgStakeDeleteFailed;
constexpr const char* kMsgCheck = "Ошибка проверки ставок!\r\r";
constexpr const char* kMsgOutdated =
    "Обнаружен файл ставок устаревшей версии - имеющиеся в файле ставки будут удалены!";
// Takes two fmt arguments, in the order Load passes them: the byte count of the partial record,
// then the number of whole records kept.
constexpr const char* kMsgTornTail =
    "Файл ставок заканчивается неполной записью ({} байт) - вероятно, запись была прервана. "
    "Неполная запись удалена, сохранено ставок: {}.";
constexpr const char* kMsgStakesTakenBack =
    "Ставки не добавлены: файл ставок оставлен таким, каким он был до команды.";
constexpr const char* kStatusDeleting = "Удаление ставок...";
constexpr const char* kMsgJournalStale =
    "Незавершенная проверка ставок не может быть восстановлена: файл ставок изменился после нее.\r"
    "Обновите рейтинг по текущим ставкам.";

// localtime_r fills a caller-owned struct rather than a shared static one; the result stamps the
// stake log written by WriteLog.
std::tm LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// The first free name for the copy of an outdated stakes file:
// "Tessara_6x42.lsk.bak", then "Tessara_6x42.lsk.bak2" and on.
std::string BackupPath(const std::string& path) {
    // Trace: if path.bak and path.bak2 both exist, the loop tests .bak2, then .bak3, and returns
    // .bak3 as the first name that does not exist.
    std::string candidate = path + ".bak";
    for (int i = 2; std::filesystem::exists(candidate); ++i)
        candidate = path + ".bak" + std::to_string(i);
    return candidate;
}

}  // namespace

// The data folder is spliced into the second reason so the user sees which folder needs write
// rights. Open shows this text only when that folder exists.
std::string MsgExclusiveAccess(const std::string& dataDir) {
    return "Невозможно получить монопольный доступ к файлам данных!\r\r"
           "Возможные причины данной ошибки: \r\r"
           "1) Вы пытаетесь запустить вторую копию программы из одного и того же каталога. "
           "Корректная работа нескольких копий программы возможна только из разных "
           "каталогов.\r\r"
           "2) Для программы нет прав на запись в том каталоге, где она расположена. "
           "Каталог данных: " +
           dataDir +
           "\r\r"
           "Программа будет закрыта!";
}

// Host, view, config, ratings and regulars are kept as references, so they must outlive the book.
// The archive source is called anew at each check.
TStakesBook::TStakesBook(Host& host, std::string dataDir, const ViewState& view,
                         const TConfigData& config, TArchiveSource archive, TRatingsBook& ratings,
                         TRegulars& regulars)
    : host_(host),
      dataDir_(std::move(dataDir)),
      view_(view),
      config_(config),
      archive_(std::move(archive)),
      ratings_(ratings),
      regulars_(regulars) {}

std::string TStakesBook::PathOf(const std::string& fileName) const {
    return JoinPath(dataDir_, fileName);
}

bool TStakesBook::Open() {
    // Being open already means this process holds the lock, so a second call changes nothing.
    if (file_.IsOpen()) return true;
    try {
        // A data folder named on the command line may not exist yet.
        std::error_code ec;
        // Any error goes into ec and is ignored; a folder that still cannot be used surfaces as
        // the failure of the open below.
        std::filesystem::create_directories(dataDir_, ec);
        // Takes the exclusive lock. A lock already held elsewhere throws Error, which the handler
        // below reports as the exclusive-access message.
        file_.Open(PathOf(StakesFileName));
        return true;
    } catch (const Error& e) {
        // A folder that is a file, or cannot be made, is not a matter of
        // another copy holding it.
        std::error_code ec;
        // The error_code overload returns false instead of throwing, so an unreachable path also
        // gets the data-folder message.
        if (!std::filesystem::is_directory(dataDir_, ec)) {
            host_.ShowError(fmt::format("Каталог данных недоступен: {}\r\r{}", dataDir_, e.what()));
            return false;
        }
        host_.ShowError(MsgExclusiveAccess(dataDir_));
        return false;
    }
}

// Errors from syncing and closing are swallowed here, because Load's failure path uses this call.
// Save is the variant that reports them.
void TStakesBook::Close() {
    try {
        file_.Close();
    } catch (const Error&) {
    }
}

bool TStakesBook::Load() {
    bool ok = true;
    {
        // The busy state lives in the inner block only, so it has ended before RefreshGrid
        // notifies the window.
        BusyGuard busy(host_, "Загрузка файла ставок...");
        ok = Open();
        if (ok) {
            // Holding the folder, this copy alone writes there: what a killed
            // save left is only in the way.
            RemoveStaleTempFiles(dataDir_);
            try {
                // A write cut short leaves part of a record at the end: the
                // whole records are kept and only that part goes.
                if (const int64_t torn = file_.TornTailBytes(); torn > 0) {
                    file_.DropTornTail();
                    host_.ShowMessage(MessageKind::Warning,
                                      fmt::format(kMsgTornTail, torn, file_.Count()));
                }
                if (file_.IsOutdated()) {
                    host_.ShowMessage(MessageKind::Warning, kMsgOutdated);
                    // The old stakes are kept in a copy beside the file, so
                    // that emptying it never loses them for good.
                    WriteFileAtomic(BackupPath(file_.Path()), file_.ReadAllBytes());
                    file_.Truncate();
                }
                // Failing here, the record stays and the next check retries.
                ReplayCheckJournal();
                // A regular stakes step cut short is finished or taken back.
                regulars_.ReplayJournal(file_);
            } catch (const Error& e) {
                // A failure in any start-up step closes the file, which releases the lock, and
                // returns false.
                host_.ShowError(kMsgReadFile + std::string(e.what()));
                Close();
                ok = false;
            }
        }
    }
    // Runs after the busy block: the grid takes the new row count without scrolling.
    if (ok) RefreshGrid(true, false);
    return ok;
}

bool TStakesBook::Save() {
    BusyGuard busy(host_, "Сохранение файла ставок...");
    try {
        // Closing syncs the file to disk, so a write the system could not complete surfaces here
        // as a message.
        file_.Close();
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgWriteFile + std::string(e.what()));
        return false;
    }
}

bool TStakesBook::Reopen() {
    // The file stays open and locked: closing it even for a moment would let
    // another copy of the program take the folder. What a reopening is for,
    // that every read returns what the file holds, is the dropped cache.
    if (file_.IsOpen()) {
        // Only the one-record read cache is cleared; the descriptor and its lock stay as they are.
        file_.DropCache();
        return true;
    }
    try {
        // This path is taken only when the file is not open, for example after Close; it opens the
        // file and takes the lock again.
        file_.Open(PathOf(StakesFileName));
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgReadFile + std::string(e.what()));
        return false;
    }
}

int64_t TStakesBook::Count() const {
    try {
        // A closed file and a failed size query both give 0, the same as an empty file.
        return file_.IsOpen() ? file_.Count() : 0;
    } catch (const Error&) {
        return 0;
    }
}

bool TStakesBook::Read(TStakeOrigin origin, int64_t index, TStakeRecord& record) const {
    try {
        record = file_.Read(origin, index);
        return true;
    } catch (const Error& e) {
        // Zeroing gives callers a defined record after a failure, as the header promises.
        std::memset(&record, 0, sizeof record);
        host_.ShowError(kMsgReadRecord + std::string(e.what()));
        return false;
    }
}

bool TStakesBook::Write(TStakeOrigin origin, int64_t index, const TStakeRecord& record) {
    try {
        file_.Write(origin, index, record);
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
        return false;
    }
}

bool TStakesBook::Find(int draw, const TStakeNumbers& numbers) const {
    try {
        return file_.Find(draw, numbers);
    } catch (const Error& e) {
        host_.ShowError(kMsgFindRecord + std::string(e.what()));
        return false;
    }
}

bool TStakesBook::Append(const TStakeRecord& record, int drawCount) {
    try {
        file_.AppendStake(record, drawCount);
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
        return false;
    }
}

void TStakesBook::AppendSeparator() {
    try {
        file_.AppendSeparator();
    } catch (const Error& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
    }
}

int TStakesBook::SeekLastCheckedDraws(int n, int64_t& start) const {
    try {
        return file_.SeekLastCheckedDraws(n, start);
    } catch (const Error& e) {
        // On failure, start is set to the end of the file, so a caller that reads forward from
        // start reads nothing.
        start = Count();
        host_.ShowError(kMsgSeekDraw + std::string(e.what()));
        return -1;
    }
}

bool TStakesBook::EraseRows(int64_t first, int64_t last) {
    try {
        file_.DeleteRange(first, last);
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgDeleteRecord + std::string(e.what()));
        return false;
    }
}

bool TStakesBook::EraseMatching(int mode, int value) {
    try {
        file_.DeleteByCondition(mode, value);
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgDeleteRecord + std::string(e.what()));
        return false;
    }
}

TMoney TStakesBook::Cost(int count, int matches) const {
    return tessara::StakeCost(config_, count, matches);
}

bool TStakesBook::ReplayCheckJournal() {
    // A missing journal means no check was cut short. A journal that fails to parse, or that
    // ApplyCheckJournal rejects as no longer matching the file, is reported and then deleted. Only
    // an error outside the parse keeps the journal and returns false, for example a failed apply
    // or a failed removal.
    const std::string path = PathOf(CheckJournalFileName);
    if (!FileExists(path)) return true;
    try {
        TCheckJournal journal;
        bool damaged = false;
        try {
            journal = ParseCheckJournal(ReadFileBytes(path));
        } catch (const Error& e) {
            host_.ShowError(kMsgCheck + std::string(e.what()));
            damaged = true;
        }
        if (!damaged) {
            if (ApplyCheckJournal(file_, journal)) {
                // These ratings were computed when the interrupted check ran, so they are stored
                // as they are instead of being computed again.
                ratings_.StoreReplayed(journal.Ratings);
            } else {
                host_.ShowMessage(MessageKind::Warning, kMsgJournalStale);
            }
        }
        std::filesystem::remove(path);
        return true;
    } catch (const std::exception& e) {
        host_.ShowError(kMsgCheck + std::string(e.what()));
        return false;
    }
}

bool TStakesBook::CheckOnce(int* checkedCount) {
    int checked = 0;
    {
        BusyGuard busy(host_, "Проверка результатов ставок...");
        // A check left unfinished is finished first, or the stakes it marked
        // would be checked and counted a second time.
        // The ratings the check adds to are those of the file: checked
        // without them, the rows written would be only this check's.
        if (file_.IsOpen() && ReplayCheckJournal() && file_.HasStakes() &&
            ratings_.EnsureLoaded()) {
            try {
                TCheckJournal journal;
                journal.Entries =
                    CollectStakeChecks(file_, archive_(), config_, [&](double percent) {
                        host_.ShowStatus(fmt::format(
                            "Проверка результатов ставок ( завершено {:.0f} % )...", percent));
                    });
                if (!journal.Entries.empty()) {
                    // The new ratings are computed and placed in the journal before any stake is
                    // written, so a replay after a crash stores the same rows.
                    TRatings after = ratings_.List();
                    for (const TCheckJournalEntry& e : journal.Entries) after.Update(e.After);
                    // Sorted as the window shows them, so that the rows are
                    // written once.
                    after.Sort(ratings_.SortColumn(), ratings_.SortDescending());
                    journal.Ratings = FormatRatingsFile(after.Rows());
                    const std::string journalPath = PathOf(CheckJournalFileName);
                    // Order of commit: journal, records, data sync, ratings, journal removal. If
                    // the process is killed anywhere before the removal, the journal can still
                    // finish the check.
                    WriteFileAtomic(journalPath, FormatCheckJournal(journal));
                    if (checkHook_) checkHook_(0);
                    int64_t written = 0;
                    for (const TCheckJournalEntry& e : journal.Entries) {
                        file_.Write(TStakeOrigin::Begin, e.Index, e.After);
                        if (checkHook_) checkHook_(++written);
                    }
                    // The records reach the disk before the journal is removed; otherwise a crash
                    // could lose written checks whose journal is already gone.
                    file_.Sync();
                    ratings_.StoreChecked(std::move(after), journal.Ratings);
                    std::filesystem::remove(journalPath);
                    checked = static_cast<int>(journal.Entries.size());
                    // Logs are written only after the check is committed, so a check that throws
                    // writes no logs.
                    for (const TCheckJournalEntry& e : journal.Entries) WriteLog(e.After);
                }
            } catch (const std::exception& e) {
                // What was written stays; the redo record, still there,
                // finishes the check at the next one or at the next start.
                host_.ShowError(kMsgCheck + std::string(e.what()));
            }
        }
    }
    // Filled in on every path, with 0 when nothing was checked.
    if (checkedCount) *checkedCount = checked;
    return checked > 0;
}

bool TStakesBook::Check(int* checkedCount) {
    if (!CheckOnce(checkedCount)) return false;
    // The result is ignored; with the file open this only drops the read cache.
    Reopen();
    // The check has sorted the rows as the window shows them and written
    // them: sorting once more would only swap equal rows again.
    ratings_.Save();
    return true;
}

bool TStakesBook::Writable() {
    if (!file_.IsOpen()) {
        host_.ShowError(kMsgAddRecord + std::string(MsgStakesFileNotOpen));
        return false;
    }
    if (!ratings_.EnsureLoaded()) return false;
    // The check that follows new stakes writes its redo record and the
    // ratings beside the stakes file; a folder that takes no new file would
    // leave the stakes added and unchecked.
    const std::string probe = PathOf(std::string(".write-probe") + AtomicTempSuffix);
    try {
        WriteFileAtomic(probe, "0");
        std::filesystem::remove(probe);
    } catch (const std::exception& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
        return false;
    }
    return true;
}

bool TStakesBook::AppendOrNone(const std::function<bool()>& append) {
    int64_t sizeBefore = 0;
    try {
        // The size before the append is the point to cut back to. If it cannot be read, append is
        // never run.
        sizeBefore = file_.Size();
    } catch (const Error& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
        return false;
    }
    if (append()) return true;
    try {
        // The file is cut only if it grew, and TruncateTo syncs after cutting. The warning is
        // shown whether or not anything had been added.
        if (file_.Size() > sizeBefore) file_.TruncateTo(sizeBefore);
        host_.ShowMessage(MessageKind::Warning, kMsgStakesTakenBack);
    } catch (const Error& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
    }
    // Refreshed on failure as well, because records may have been added and then cut away.
    RefreshGrid(true, false);
    return false;
}

bool TStakesBook::AddStake(const TStakeRecord& record, int drawCount) {
    if (!Writable()) return false;
    bool ok;
    {
        BusyGuard busy(host_, "Создание ставки...");
        ok = AppendOrNone([&] { return Append(record, drawCount); });
    }
    if (ok) {
        // The result is ignored: a new stake whose draw is not yet in the archive simply stays
        // unchecked.
        Check();
        RefreshGrid(true, true);
    }
    return ok;
}

bool TStakesBook::AppendShown(const TStakeRecord& record, int drawCount, bool bulk) {
    bool ok;
    {
        BusyGuard busy(host_, "Создание ставок...");
        ok = Append(record, drawCount);
    }
    // With refresh false, the row count changes only when the grid scrolls to the last row. That
    // happens for a single stake, and for a bulk one only when the scroll option is on.
    if (ok) RefreshGrid(false, !bulk || scroll_);
    return ok;
}

bool TStakesBook::AddStakesForCombs(const TCombList& combs,
                                    const std::vector<std::pair<int64_t, int64_t>>& rows, int draw,
                                    int drawCount, const std::string& comment) {
    if (!Writable()) return false;
    bool ok = false;
    {
        BusyGuard busy(host_, "Создание ставок...");
        MessageOnceGuard once(host_);
        ok = AppendOrNone([&] {
            bool made = false;
            for (const auto& [first, last] : rows) {
                // Each range is clamped to 0..combs.Count()-1. For example, a range (-3, 5) over 2
                // combinations makes stakes for i = 0 and 1; a range with last < first adds
                // nothing.
                for (int64_t i = std::max<int64_t>(first, 0); i <= last && i < combs.Count(); ++i) {
                    TStakeRecord r = PrefillManualStake(draw, combs.Count(), &combs[i], config_);
                    SetStakeComment(r, comment);
                    made = AppendShown(r, drawCount, true);
                    if (!made) return false;
                }
            }
            // If rows is empty, or every range is empty, made stays false and AppendOrNone reports
            // the stakes as taken back.
            return made;
        });
    }
    if (ok) {
        Check();
        RefreshGrid(true, true);
    }
    return ok;
}

bool TStakesBook::DeleteRows(int64_t first, int64_t last) {
    if (!HasStakes()) return false;
    // Clamping example: first -5 and last 100 with 10 records becomes 0..9, so k = 10.
    first = std::max<int64_t>(first, 0);
    last = std::min(last, Count() - 1);
    if (last < first) return false;
    const int64_t k = last - first + 1;
    // The count is capped at INT32_MAX to fit the int parameter of the question.
    if (!host_.Confirm(DeleteRowsQuestion(static_cast<int>(std::min<int64_t>(k, INT32_MAX)))))
        return false;
    bool ok;
    {
        BusyGuard busy(host_, kStatusDeleting);
        ok = EraseRows(first, last);
        if (ok) Check();
    }
    RefreshGrid(true, false);
    return ok;
}

bool TStakesBook::DeleteMatching(int mode, int value) {
    if (!HasStakes()) return false;
    bool ok;
    {
        BusyGuard busy(host_, kStatusDeleting);
        ok = EraseMatching(mode, value);
        if (ok) Check();
    }
    RefreshGrid(true, false);
    return ok;
}

bool TStakesBook::DeleteAll() {
    if (!HasStakes()) return false;
    const int64_t k = Count();
    if (!host_.Confirm(DeleteRowsQuestion(static_cast<int>(std::min<int64_t>(k, INT32_MAX)))))
        return false;
    bool ok = true;
    {
        BusyGuard busy(host_, kStatusDeleting);
        try {
            // Truncate keeps the same descriptor and its lock, unlike the rewrite used by
            // EraseRows.
            file_.Truncate();
        } catch (const Error& e) {
            host_.ShowError(kMsgDeleteRecord + std::string(e.what()));
            ok = false;
        }
        // Runs even after a failed truncate, so the read cache never outlives a change to the
        // file.
        Reopen();
        RefreshGrid(false, false);
    }
    if (ok) ratings_.Refresh(file_);
    return ok;
}

bool TStakesBook::CheckAll() {
    if (!HasStakes()) return false;
    const bool checked = Check();
    RefreshGrid(true, false);
    return checked;
}

void TStakesBook::ResetGrid() {
    grid_ = TStakesGridState{};
    host_.Notify(Change::Stakes);
}

void TStakesBook::RefreshGrid(bool refresh, bool scrollToLast) {
    // Selection and repaint are reset on every call. Trace: 5 rows growing to 6 with
    // RefreshGrid(true, true) gives Rows 6, Selected 5, no repaint, and the text "Ставок: 6". A
    // refresh that finds the count unchanged asks for a repaint instead.
    grid_.Selected = -1;
    grid_.Repaint = false;
    if (HasStakes()) {
        const int64_t n = Count();
        bool changed = false;
        if ((refresh || scrollToLast) && grid_.Rows != n) {
            grid_.Rows = n;
            changed = true;
        }
        if (scrollToLast) grid_.Selected = n - 1;
        if (refresh && !changed) grid_.Repaint = true;
        // The panel follows the rows shown; a grid that kept its row count
        // (one stake after the reset) still gets the true count.
        if (refresh || scrollToLast) grid_.StatusText = fmt::format("Ставок: {}", n);
    } else {
        // An empty file still shows one row, selected; AtRow gives a zeroed record for it.
        grid_.Rows = 1;
        grid_.Selected = 0;
        grid_.Repaint = true;
        grid_.StatusText = "Ставок: 0";
    }
    host_.Notify(Change::Stakes);
}

TStakeRecord TStakesBook::AtRow(int64_t row) const {
    try {
        // A failed read falls through to the zeroed record without a message, unlike Read.
        if (file_.IsOpen()) return file_.Read(TStakeOrigin::Begin, row);
    } catch (const Error&) {
    }
    TStakeRecord empty;
    std::memset(&empty, 0, sizeof empty);
    return empty;
}

namespace {

void StoreOption(Host& host, const ViewState& view, const char* key, bool on) {
    try {
        // On failure only the stored value is lost; the caller has already changed the member.
        view.WriteBool(MainWindowSection, key, on);
    } catch (const Error& e) {
        host.ShowError(e.what());
    }
}

}  // namespace

void TStakesBook::SetLogEnabled(bool on) {
    logEnabled_ = on;
    StoreOption(host_, view_, "StakesLogEnabled", on);
    host_.Notify(Change::Options);
}

void TStakesBook::SetScrollEnabled(bool on) {
    scroll_ = on;
    StoreOption(host_, view_, "StakesScrollEnabled", on);
    host_.Notify(Change::Options);
}

void TStakesBook::SetCheckOnLine(bool on) {
    checkOnLine_ = on;
    StoreOption(host_, view_, "StakesCheckOnLine", on);
    host_.Notify(Change::Options);
}

void TStakesBook::LoadOptions(const IniFile& ini) {
    // The defaults match the member initializers: log off, scrolling on, check-on-line on.
    logEnabled_ = ini.ReadBool(MainWindowSection, "StakesLogEnabled", false);
    scroll_ = ini.ReadBool(MainWindowSection, "StakesScrollEnabled", true);
    checkOnLine_ = ini.ReadBool(MainWindowSection, "StakesCheckOnLine", true);
}

void TStakesBook::WriteLog(const TStakeRecord& record) {
    // Unchecked records are never logged.
    if (!logEnabled_ || record.Checked == 0) return;
    tessara::WriteStakeLog(host_, dataDir_, record, LocalNow(), logLimit_);
}

bool TStakesBook::DeleteLogs() {
    const std::vector<std::string> logs = FindStakeLogs(dataDir_);
    if (logs.empty()) {
        host_.ShowMessage(MessageKind::Information, MsgLogsNotFound);
        return false;
    }
    int deleted = 0;
    std::string failures;
    {
        BusyGuard busy(host_, StatusFindingLogs);
        for (const std::string& path : logs) {
            std::error_code ec;
            // The error_code overload does not throw: each failure adds its path and reason to the
            // list, and the loop goes on with the next log.
            if (std::filesystem::remove(path, ec))
                ++deleted;
            else
                failures += fmt::format("\r{}: {}", path, ec.message());
        }
    }
    // The summary: heading and text joined by an empty line.
    if (failures.empty()) {
        host_.ShowMessage(
            MessageKind::Information,
            fmt::format("Удаление файлов журналов завершено\r\rУдалено файлов: {}", deleted));
        return true;
    }
    host_.ShowMessage(MessageKind::Warning,
                      fmt::format("Удаление файлов журналов не завершено\r\rУдалено файлов: {}, "
                                  "не удалось удалить:{}",
                                  deleted, failures));
    return false;
}

}  // namespace tessara
