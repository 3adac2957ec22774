// The stakes file of the workspace: opening and closing, records, checking,
// logs, the stake commands and the data of the stakes grid.
#include <fmt/format.h>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "app/workspace.h"
#include "model/error.h"
#include "model/files.h"
#include "stakes/check_journal.h"
#include "stakes/stake_check.h"
#include "stakes/stake_cost.h"
#include "stakes/stake_create.h"

namespace tessara {

namespace {

// Each prefix ends in two \r, so the exception text that callers append follows after an empty
// line.
constexpr const char* kMsgReadFile = "Ошибка чтения файла ставок!\r\r";
constexpr const char* kMsgWriteFile = "Ошибка записи в файл ставок!\r\r";
constexpr const char* kMsgReadRecord = "Ошибка чтения записи из файла ставок!\r\r";
constexpr const char* kMsgAddRecord = "Ошибка добавления записи в файл ставок!\r\r";
constexpr const char* kMsgFindRecord = "Ошибка поиска записи в файле ставок!\r\r";
constexpr const char* kMsgSeekDraw = "Ошибка поиска записи по номеру тиража в файле ставок!\r\r";
constexpr const char* kMsgDeleteRecord = "Ошибка удаления записи из файла ставок!\r\r";
constexpr const char* kMsgCheck = "Ошибка проверки ставок!\r\r";
constexpr const char* kMsgOutdated =
    "Обнаружен файл ставок устаревшей версии - имеющиеся в файле ставки будут удалены!";
constexpr const char* kMsgTornTail =
    "Файл ставок заканчивается неполной записью ({} байт) - вероятно, запись была прервана. "
    "Неполная запись удалена, сохранено ставок: {}.";
constexpr const char* kMsgStakesTakenBack =
    "Ставки не добавлены: файл ставок оставлен таким, каким он был до команды.";
constexpr const char* kStatusDeleting = "Удаление ставок...";
constexpr const char* kMsgJournalStale =
    "Незавершенная проверка ставок не может быть восстановлена: файл ставок изменился после нее.\r"
    "Обновите рейтинг по текущим ставкам.";

// localtime_r fills a tm that belongs to the caller; the result is the time stamp handed to the
// stake log.
std::tm LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// The first free name for the copy of an outdated stakes file:
// "Tessara_6x42.lsk.bak", then "Tessara_6x42.lsk.bak2" and on.
std::string BackupPath(const std::string& path) {
    std::string candidate = path + ".bak";
    // Counts up from 2 until a name that does not exist yet, so an earlier backup is never
    // overwritten.
    for (int i = 2; std::filesystem::exists(candidate); ++i)
        candidate = path + ".bak" + std::to_string(i);
    return candidate;
}

}  // namespace

bool Workspace::OpenStakesFile() {
    // Opening an open file is a successful no-op, so callers may call this before each use.
    if (stakes_.IsOpen()) return true;
    try {
        // A data folder named on the command line may not exist yet.
        std::error_code ec;
        // The error-code overload keeps a folder that cannot be made from throwing here; that
        // failure then surfaces when Open throws.
        std::filesystem::create_directories(dataDir_, ec);
        stakes_.Open(PathOf(StakesFileName));
        return true;
    } catch (const Error& e) {
        // A folder that is a file, or cannot be made, is not a matter of
        // another copy holding it.
        std::error_code ec;
        // The two failures are told apart after the fact. A data path that is not a directory is
        // reported as such; otherwise the failure is taken to be another copy holding the folder.
        if (!std::filesystem::is_directory(dataDir_, ec)) {
            host_.ShowError(fmt::format("Каталог данных недоступен: {}\r\r{}", dataDir_, e.what()));
            return false;
        }
        host_.ShowError(MsgExclusiveAccess(dataDir_));
        return false;
    }
}

void Workspace::CloseStakesFile() {
    // Errors on closing are swallowed, so this can run while another error is already being
    // reported.
    try {
        stakes_.Close();
    } catch (const Error&) {
    }
}

bool Workspace::LoadStakesFile() {
    bool ok = true;
    {
        BusyGuard busy(host_, "Загрузка файла ставок...");
        // Every repair step below runs only on an open file. Any Error from them is shown once,
        // the file is closed again and the load reports failure.
        ok = OpenStakesFile();
        if (ok) {
            // Holding the folder, this copy alone writes there: what a killed
            // save left is only in the way.
            RemoveStaleTempFiles(dataDir_);
            try {
                // A write cut short leaves part of a record at the end: the
                // whole records are kept and only that part goes.
                if (const int64_t torn = stakes_.TornTailBytes(); torn > 0) {
                    stakes_.DropTornTail();
                    host_.ShowMessage(MessageKind::Warning,
                                      fmt::format(kMsgTornTail, torn, stakes_.Count()));
                }
                if (stakes_.IsOutdated()) {
                    host_.ShowMessage(MessageKind::Warning, kMsgOutdated);
                    // The old stakes are kept in a copy beside the file, so
                    // that emptying it never loses them for good.
                    WriteFileAtomic(BackupPath(stakes_.Path()), stakes_.ReadAllBytes());
                    stakes_.Truncate();
                }
                // Failing here, the record stays and the next check retries.
                ReplayCheckJournal();
                // A regular stakes step cut short is finished or taken back.
                regulars_->ReplayJournal(stakes_);
            } catch (const Error& e) {
                host_.ShowError(kMsgReadFile + std::string(e.what()));
                CloseStakesFile();
                ok = false;
            }
        }
    }
    // The grid is refreshed outside the busy block, and only after a successful load.
    if (ok) RefreshStakesGrid(true, false);
    return ok;
}

bool Workspace::SaveStakesFile() {
    BusyGuard busy(host_, "Сохранение файла ставок...");
    try {
        // Saving is done by closing the file; afterwards it is no longer open, and
        // ReopenStakesFile opens it again.
        stakes_.Close();
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgWriteFile + std::string(e.what()));
        return false;
    }
}

bool Workspace::ReopenStakesFile() {
    // The file stays open and locked: closing it even for a moment would let
    // another copy of the program take the folder. What a reopening is for,
    // that every read returns what the file holds, is the dropped cache.
    if (stakes_.IsOpen()) {
        stakes_.DropCache();
        return true;
    }
    try {
        // A closed file, for instance after SaveStakesFile, is opened again here.
        stakes_.Open(PathOf(StakesFileName));
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgReadFile + std::string(e.what()));
        return false;
    }
}

int64_t Workspace::StakesCount() const {
    try {
        // A closed file, or a count that throws, reads as zero stakes with no message.
        return stakes_.IsOpen() ? stakes_.Count() : 0;
    } catch (const Error&) {
        return 0;
    }
}

bool Workspace::ReadStake(TStakeOrigin origin, int64_t index, TStakeRecord& record) const {
    try {
        record = stakes_.Read(origin, index);
        return true;
    } catch (const Error& e) {
        // On failure the caller's record is zero-filled rather than left half-written, and false
        // is returned.
        std::memset(&record, 0, sizeof record);
        host_.ShowError(kMsgReadRecord + std::string(e.what()));
        return false;
    }
}

bool Workspace::WriteStake(TStakeOrigin origin, int64_t index, const TStakeRecord& record) {
    try {
        stakes_.Write(origin, index, record);
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
        return false;
    }
}

bool Workspace::FindStake(int draw, const TStakeNumbers& numbers) const {
    try {
        return stakes_.Find(draw, numbers);
    } catch (const Error& e) {
        host_.ShowError(kMsgFindRecord + std::string(e.what()));
        return false;
    }
}

bool Workspace::AppendStake(const TStakeRecord& record, int drawCount) {
    try {
        stakes_.AppendStake(record, drawCount);
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
        return false;
    }
}

void Workspace::AppendSeparator() {
    try {
        stakes_.AppendSeparator();
    } catch (const Error& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
    }
}

int Workspace::SeekLastCheckedDraws(int n, int64_t& start) const {
    try {
        return stakes_.SeekLastCheckedDraws(n, start);
    } catch (const Error& e) {
        // On failure start is set to the stake count, one past the last record, and -1 is
        // returned.
        start = StakesCount();
        host_.ShowError(kMsgSeekDraw + std::string(e.what()));
        return -1;
    }
}

bool Workspace::DeleteSelectedStakes(int64_t first, int64_t last) {
    try {
        stakes_.DeleteRange(first, last);
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgDeleteRecord + std::string(e.what()));
        return false;
    }
}

bool Workspace::DeleteStakesByCondition(int mode, int value) {
    try {
        stakes_.DeleteByCondition(mode, value);
        return true;
    } catch (const Error& e) {
        host_.ShowError(kMsgDeleteRecord + std::string(e.what()));
        return false;
    }
}

TMoney Workspace::StakeCost(int count, int matches) const {
    return tessara::StakeCost(settings_->Config(), count, matches);
}

// Returns true when there is no journal, and also when the journal was damaged or stale; in those
// cases the journal is removed too. Only an exception while applying, writing or removing returns
// false, and the journal then stays for the next try.
bool Workspace::ReplayCheckJournal() {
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
            if (ApplyCheckJournal(stakes_, journal)) {
                // savedRatings_ is cleared before the ratings file is written and set after it. If
                // the write throws, it holds no text that the file may not match.
                savedRatings_.reset();
                WriteFileAtomic(PathOf(RatingsFileName), journal.Ratings);
                savedRatings_ = journal.Ratings;
                ratings_.Assign(ParseRatingsFile(journal.Ratings));
                ratingsState_ = TFileState::Read;
            } else {
                // ApplyCheckJournal returned false because the journal no longer fits the stakes
                // file, so the journal is dropped with a warning.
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

bool Workspace::CheckStakes(int* checkedCount) {
    int checked = 0;
    {
        BusyGuard busy(host_, "Проверка результатов ставок...");
        // A check left unfinished is finished first, or the stakes it marked
        // would be checked and counted a second time.
        // The ratings the check adds to are those of the file: checked
        // without them, the rows written would be only this check's.
        if (stakes_.IsOpen() && ReplayCheckJournal() && stakes_.HasStakes() &&
            EnsureRatingsLoaded()) {
            try {
                TCheckJournal journal;
                journal.Entries = CollectStakeChecks(
                    stakes_, AnalysisArchive().Draws(), settings_->Config(), [&](double percent) {
                        host_.ShowStatus(fmt::format(
                            "Проверка результатов ставок ( завершено {:.0f} % )...", percent));
                    });
                if (!journal.Entries.empty()) {
                    // The new ratings are built on a copy; ratings_ is replaced only after every
                    // stake has been written and synced.
                    TRatings after = ratings_;
                    for (const TCheckJournalEntry& e : journal.Entries) after.Update(e.After);
                    // Sorted as the window shows them, so that the rows are
                    // written once.
                    after.Sort(ratingsSortColumn_, ratingsSortDesc_);
                    journal.Ratings = FormatRatingsFile(after.Rows());
                    const std::string journalPath = PathOf(CheckJournalFileName);
                    // The journal is written before any stake is changed. It holds each entry's
                    // new state and the final ratings text, so a write cut short in the loop can
                    // be finished by ReplayCheckJournal.
                    WriteFileAtomic(journalPath, FormatCheckJournal(journal));
                    // checkHook_ gets 0 before the first write and then the running count after
                    // each record, for example 0, 1, 2, 3 for three entries.
                    if (checkHook_) checkHook_(0);
                    int64_t written = 0;
                    for (const TCheckJournalEntry& e : journal.Entries) {
                        stakes_.Write(TStakeOrigin::Begin, e.Index, e.After);
                        if (checkHook_) checkHook_(++written);
                    }
                    // The journal is removed only after the stakes are synced and the ratings file
                    // is written, so no crash point leaves both missing.
                    stakes_.Sync();
                    ratings_ = std::move(after);
                    savedRatings_.reset();
                    WriteFileAtomic(PathOf(RatingsFileName), journal.Ratings);
                    savedRatings_ = journal.Ratings;
                    std::filesystem::remove(journalPath);
                    checked = static_cast<int>(journal.Entries.size());
                    // Logs come last, after the journal is gone; WriteStakeLog skips them when
                    // logging is off or the record is unchecked.
                    for (const TCheckJournalEntry& e : journal.Entries) WriteStakeLog(e.After);
                }
            } catch (const std::exception& e) {
                // What was written stays; the redo record, still there,
                // finishes the check at the next one or at the next start.
                host_.ShowError(kMsgCheck + std::string(e.what()));
            }
        }
    }
    // checkedCount is optional; 0 is stored when nothing was checked or the check failed.
    if (checkedCount) *checkedCount = checked;
    return checked > 0;
}

bool Workspace::CheckStakesAndUpdate(int* checkedCount) {
    if (!CheckStakes(checkedCount)) return false;
    // Reopening drops the stakes cache, so later reads see the records the check wrote.
    ReopenStakesFile();
    // The check has sorted the rows as the window shows them and written
    // them: sorting once more would only swap equal rows again.
    SaveRatings();
    return true;
}

// Adding stakes needs an open file, loaded ratings and a data folder that accepts a new file.
bool Workspace::StakesWritable() {
    if (!stakes_.IsOpen()) {
        host_.ShowError(kMsgAddRecord + std::string(MsgStakesFileNotOpen));
        return false;
    }
    if (!EnsureRatingsLoaded()) return false;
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

bool Workspace::AppendStakesOrNone(const std::function<bool()>& append) {
    // The file size before the append is the point the file is cut back to if the append fails.
    int64_t sizeBefore = 0;
    try {
        sizeBefore = stakes_.Size();
    } catch (const Error& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
        return false;
    }
    // append() decides success. On false, anything written past sizeBefore is cut off, so a batch
    // goes in whole or not at all. Example: 10 of 20 stakes written and then a failure puts the
    // file back to its old size.
    if (append()) return true;
    try {
        if (stakes_.Size() > sizeBefore) stakes_.TruncateTo(sizeBefore);
        host_.ShowMessage(MessageKind::Warning, kMsgStakesTakenBack);
    } catch (const Error& e) {
        host_.ShowError(kMsgAddRecord + std::string(e.what()));
    }
    // The grid is refreshed here only on the failure path; on success the callers refresh it
    // themselves.
    RefreshStakesGrid(true, false);
    return false;
}

TStakeRecord Workspace::PrefillManualStake(const TCombination* comb) const {
    return tessara::PrefillManualStake(NextDrawNo(), CombsCount(), comb, settings_->Config());
}

bool Workspace::CreateStake(const TStakeRecord& record, int drawCount) {
    if (!StakesWritable()) return false;
    bool ok;
    {
        BusyGuard busy(host_, "Создание ставки...");
        // A single stake also goes through the rollback wrapper. On success it is checked, and the
        // grid then scrolls to the last row.
        ok = AppendStakesOrNone([&] { return AppendStake(record, drawCount); });
    }
    if (ok) {
        CheckStakesAndUpdate();
        RefreshStakesGrid(true, true);
    }
    return ok;
}

bool Workspace::CreateStakes(const TStakeRecord& record, int drawCount, bool bulk) {
    bool ok;
    {
        BusyGuard busy(host_, "Создание ставок...");
        ok = AppendStake(record, drawCount);
    }
    // refresh is false, so the row count is updated only when scrolling. In bulk mode the grid
    // scrolls only if the scroll option is on, while a single stake always scrolls.
    if (ok) RefreshStakesGrid(false, !bulk || stakesScroll_);
    return ok;
}

bool Workspace::AddStakesForCombs(const TRowRanges& rows, int draw, int drawCount,
                                  const std::string& comment) {
    if (!StakesWritable()) return false;
    bool ok = false;
    {
        BusyGuard busy(host_, "Создание ставок...");
        MessageOnceGuard once(host_);
        ok = AppendStakesOrNone([&] {
            bool made = false;
            for (const auto& [first, last] : rows) {
                // Ranges are clamped to the list: a negative start begins at 0 and a range past
                // the end stops at the last combination. Example: {-3,100} on 10 combinations
                // covers 0..9.
                for (int64_t i = std::max<int64_t>(first, 0); i <= last && i < list_->Count();
                     ++i) {
                    TStakeRecord r = PrefillManualStake(&list_->Combs()[i]);
                    r.Draw = draw;
                    SetStakeComment(r, comment);
                    made = CreateStakes(r, drawCount, true);
                    // The first failure stops the whole batch, and AppendStakesOrNone takes back
                    // what was appended.
                    if (!made) return false;
                }
            }
            // made stays false when no row fell inside the list, so an empty selection returns
            // false and shows the taken-back warning.
            return made;
        });
    }
    if (ok) {
        CheckStakesAndUpdate();
        RefreshStakesGrid(true, true);
    }
    return ok;
}

bool Workspace::AddStakesForAllCombs(int draw, int drawCount, const std::string& comment) {
    // An empty list returns false before StakesWritable is asked, so no message is shown.
    if (list_->Combs().Empty()) return false;
    return AddStakesForCombs({{0, list_->Count() - 1}}, draw, drawCount, comment);
}

bool Workspace::DeleteStakes(int64_t first, int64_t last) {
    if (!HasStakes()) return false;
    // The range is clamped to the existing stakes. Example: first -2 and last 50 on 10 stakes
    // gives 0..9, which is 10 rows to confirm.
    first = std::max<int64_t>(first, 0);
    last = std::min(last, StakesCount() - 1);
    if (last < first) return false;
    const int64_t k = last - first + 1;
    // The count is capped at INT32_MAX before narrowing to the int the question takes.
    if (!host_.Confirm(DeleteRowsQuestion(static_cast<int>(std::min<int64_t>(k, INT32_MAX)))))
        return false;
    bool ok;
    {
        BusyGuard busy(host_, kStatusDeleting);
        ok = DeleteSelectedStakes(first, last);
        // The check runs after the deletion while the busy guard is still held; the grid refresh
        // follows outside the block.
        if (ok) CheckStakesAndUpdate();
    }
    RefreshStakesGrid(true, false);
    return ok;
}

bool Workspace::DeleteStakesWhere(int mode, int value) {
    if (!HasStakes()) return false;
    bool ok;
    {
        BusyGuard busy(host_, kStatusDeleting);
        ok = DeleteStakesByCondition(mode, value);
        if (ok) CheckStakesAndUpdate();
    }
    RefreshStakesGrid(true, false);
    return ok;
}

bool Workspace::ClearStakes() {
    if (!HasStakes()) return false;
    const int64_t k = StakesCount();
    if (!host_.Confirm(DeleteRowsQuestion(static_cast<int>(std::min<int64_t>(k, INT32_MAX)))))
        return false;
    bool ok = true;
    {
        BusyGuard busy(host_, kStatusDeleting);
        try {
            // The reopen and grid refresh run even when Truncate fails, so the grid shows whatever
            // the file now holds.
            stakes_.Truncate();
        } catch (const Error& e) {
            host_.ShowError(kMsgDeleteRecord + std::string(e.what()));
            ok = false;
        }
        ReopenStakesFile();
        RefreshStakesGrid(false, false);
    }
    // Ratings are refreshed only after a successful truncate.
    if (ok) RatingsRefresh();
    return ok;
}

bool Workspace::CheckStakesManual() {
    if (!HasStakes()) return false;
    const bool checked = CheckStakesAndUpdate();
    RefreshStakesGrid(true, false);
    return checked;
}

void Workspace::ResetStakesGrid() {
    stakesGrid_ = TStakesGridState{};
    host_.Notify(Change::Stakes);
}

void Workspace::RefreshStakesGrid(bool refresh, bool scrollToLast) {
    // Each refresh starts with no selection and no repaint request; the flags set below apply to
    // this notification only.
    stakesGrid_.Selected = -1;
    stakesGrid_.Repaint = false;
    if (HasStakes()) {
        const int64_t n = StakesCount();
        bool changed = false;
        // The row count changes only when a refresh or a scroll is asked for. Repaint is requested
        // only when refresh is asked and the count did not change.
        if ((refresh || scrollToLast) && stakesGrid_.Rows != n) {
            stakesGrid_.Rows = n;
            changed = true;
        }
        if (scrollToLast) stakesGrid_.Selected = n - 1;
        if (refresh && !changed) stakesGrid_.Repaint = true;
        // The panel follows the rows shown; a grid that kept its row count
        // (one stake after the reset) still gets the true count.
        if (refresh || scrollToLast) stakesGrid_.StatusText = fmt::format("Ставок: {}", n);
    } else {
        // With no stakes the grid keeps one row, selected, and shows zero in the panel.
        stakesGrid_.Rows = 1;
        stakesGrid_.Selected = 0;
        stakesGrid_.Repaint = true;
        stakesGrid_.StatusText = "Ставок: 0";
    }
    host_.Notify(Change::Stakes);
}

TStakeRecord Workspace::StakeAtRow(int64_t row) const {
    try {
        // A closed file or a failed read gives a zeroed record with no message, unlike ReadStake.
        if (stakes_.IsOpen()) return stakes_.Read(TStakeOrigin::Begin, row);
    } catch (const Error&) {
    }
    TStakeRecord empty;
    std::memset(&empty, 0, sizeof empty);
    return empty;
}

namespace {

// A failed write of an option is reported, but the option stays set in memory and the Options
// notification still goes out.
void StoreOption(Host& host, const ViewState& view, const char* key, bool on) {
    try {
        view.WriteBool(MainWindowSection, key, on);
    } catch (const Error& e) {
        host.ShowError(e.what());
    }
}

}  // namespace

void Workspace::SetStakesLogEnabled(bool on) {
    stakesLogEnabled_ = on;
    StoreOption(host_, viewState_, "StakesLogEnabled", on);
    host_.Notify(Change::Options);
}

void Workspace::SetStakesScrollEnabled(bool on) {
    stakesScroll_ = on;
    StoreOption(host_, viewState_, "StakesScrollEnabled", on);
    host_.Notify(Change::Options);
}

void Workspace::SetStakesCheckOnLine(bool on) {
    stakesCheckOnLine_ = on;
    StoreOption(host_, viewState_, "StakesCheckOnLine", on);
    host_.Notify(Change::Options);
}

void Workspace::LoadStakesOptions(const IniFile& ini) {
    // Defaults for absent keys: logging off, scrolling on, checking on line on, efficiency mode 1.
    stakesLogEnabled_ = ini.ReadBool(MainWindowSection, "StakesLogEnabled", false);
    stakesScroll_ = ini.ReadBool(MainWindowSection, "StakesScrollEnabled", true);
    stakesCheckOnLine_ = ini.ReadBool(MainWindowSection, "StakesCheckOnLine", true);
    ratingsEffMode_ = ini.ReadInteger(MainWindowSection, "RatingsEffMode", 1);
    // "column,direction", direction 1 for descending.
    const std::string sort = ini.ReadString(MainWindowSection, "lvRatings.SortType", "");
    const size_t comma = sort.find(',');
    int32_t column = 0, desc = 0;
    // Example: "3,1" sets column 3 descending, while "3" or "x,1" leave the current sort as it
    // was.
    if (comma != std::string::npos && TryStrToInt(sort.substr(0, comma), column) &&
        TryStrToInt(sort.substr(comma + 1), desc)) {
        ratingsSortColumn_ = column;
        ratingsSortDesc_ = desc != 0;
    }
}

void Workspace::WriteStakeLog(const TStakeRecord& record) {
    // Only records with a nonzero Checked are logged, and only while logging is on.
    if (!stakesLogEnabled_ || record.Checked == 0) return;
    tessara::WriteStakeLog(host_, dataDir_, record, LocalNow(), stakeLogLimit_);
}

bool Workspace::DeleteStakeLogs() {
    const std::vector<std::string> logs = FindStakeLogs(dataDir_);
    if (logs.empty()) {
        host_.ShowMessage(MessageKind::Information, "Файлы журналов не найдены!");
        return false;
    }
    int deleted = 0;
    std::string failures;
    {
        BusyGuard busy(host_, "Поиск файлов журналов...");
        for (const std::string& path : logs) {
            std::error_code ec;
            // Each failure adds its own line with the path and the system message; one failure
            // does not stop the rest.
            if (std::filesystem::remove(path, ec))
                ++deleted;
            else
                failures += fmt::format("\r{}: {}", path, ec.message());
        }
    }
    // The summary: heading and text joined by an empty line.
    if (failures.empty()) {
        // The run counts as complete only if every log found was removed.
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
