/*
 * Runs a scenario whose text lines each hold start-list options and up to MaxLineFilters filters.
 * Forecast makes one pass at the current draws offset, and Test makes one pass per offset from
 * count down to 1. In a pass, each line expands its filters into sets; for each set it builds a
 * start list, applies the parts to the working list and makes stakes. Begin and End bracket every
 * run and reset state_ and the log. Between steps, made_, starts_ and the table cache carry
 * results for counted filtering to reuse.
 */
#include "scenario/scenario_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "base/config.h"
#include "base/host.h"
#include "base/ini_file.h"
#include "base/messages.h"
#include "model/analysis_archive.h"
#include "model/draw_archive.h"
#include "model/error.h"
#include "model/game.h"
#include "scenario/code_counts.h"
#include "scenario/counted_loop.h"
#include "scenario/filter_sets.h"
#include "scenario/run_rules.h"
#include "scenario/run_timing.h"
#include "scenario/step_list.h"
#include "stakes/stake_cost.h"
#include "stakes/stake_record.h"
#include "stakes/stakes_file.h"
#include "stats/filter.h"
#include "stats/stat_list.h"

namespace tessara {

namespace {

constexpr const char* kRunning = "Выполнение сценария...";
constexpr const char* kFinished = "Сценарий завершен!";
constexpr const char* kMakingSets = "Создание всех вариантов фильтров...";
constexpr const char* kStartList = "Создание начального списка комбинаций...";
constexpr const char* kListSize = "Количество комбинаций в списке: {}";
constexpr const char* kRowText =
    "< [{}] кол-во: {} ({} %), отклонение: {} ({} %), глубина: {} ({} %), вес: {} >";
constexpr const char* kMsgMissingMethod =
    "Метод расчета статистики \"{}\" на найден!\r{}\r\rВозможно, Вы отключили данных метод расчета "
    "либо использовали сценарий от другой модификации программы.";
constexpr const char* kBannerStart =
    "### ЗАПУСК СЦЕНАРИЯ "
    "##########################################################################";
constexpr const char* kBannerEnd =
    "### ЗАВЕРШЕНИЕ СЦЕНАРИЯ "
    "######################################################################";
constexpr const char* kBannerStop =
    "### ВЫПОЛНЕНИЕ СЦЕНАРИЯ ПРЕРВАНО "
    "#############################################################";

const std::string kEquals(94, '=');
const std::string kDashes(94, '-');

}  // namespace

TScenarioRunner::TScenarioRunner(TScenarioAreas areas, TScenarioObserver* observer)
    : ws_(std::move(areas)),
      observer_(observer),
      log_(ws_.GetHost(), ws_.View(), ws_.DataDir()),
      random_(std::random_device{}()) {}

TScenarioRunner::~TScenarioRunner() = default;

// One test offset per draw after the first: 100 draws allow 99 passes, and an empty archive gives
// 0 rather than -1.
int TScenarioRunner::MaxTestCount(const TDrawArchive& archive) {
    return std::max(0, archive.Count() - 1);
}

// Sends state_ to the observer, then lets the host handle pending events so the change is painted.
void TScenarioRunner::Show() {
    if (observer_) observer_->RunStateChanged(state_);
    ws_.GetHost().ProcessEvents();
}

// Handles pending events first, so anything they set in StopRequested is seen by this same call.
bool TScenarioRunner::PollStop() {
    ws_.GetHost().ProcessEvents();
    return state_.StopRequested;
}

// Refused when CanStop says no. Otherwise the stop banner is logged before the flag is set, and
// the loops end at their next PollStop.
bool TScenarioRunner::RequestStop() {
    if (!CanStop()) return false;
    log_.Write(kBannerStop);
    state_.StopRequested = true;
    Show();
    return true;
}

// Returns true when no write failed. Otherwise it shows how many stakes were made before the stop
// and returns false, which the callers fold into their result.
bool TScenarioRunner::ReportWriteFailure() {
    if (!writeFailed_) return true;
    ws_.GetHost().ShowMessage(
        MessageKind::Warning,
        fmt::format(
            "Сценарий остановлен: ставку не удалось записать в файл ставок. Ставок, добавленных "
            "до остановки: {}; они остаются в файле ставок.",
            state_.StakesMade));
    return false;
}

// The log file is named before the first banner, and state_ is reset after it, so each run starts
// at cycle 0 with no stop pending.
void TScenarioRunner::Begin(const std::vector<std::string>& lines) {
    writeFailed_ = false;
    lines_ = lines;
    madeStakes_.clear();
    timings_ = {};
    log_.New();
    log_.Write(kBannerStart);
    state_ = {};
    state_.Running = true;
    state_.Text = kRunning;
    if (observer_) observer_->RunLocked(true);
    Show();
}

// The end banner is written before Close, because Close hands the file to the viewer and forgets
// its name; a later Write would start a new file.
void TScenarioRunner::End() {
    state_.CycleNo = 0;
    state_.LineNo = 0;
    state_.Running = false;
    state_.StopRequested = false;
    if (observer_) {
        observer_->LineSelected(-1);
        observer_->RunLocked(false);
    }
    Show();
    log_.Write(kBannerEnd);
    log_.Close();
    // The cached lists hold 30 MB each; a finished run lets them go. A
    // list lent to the working list stays there.
    starts_.Release();
    made_.Forget();
    stepList_.Clear();
    codeCounts_.Clear();
    columns_.Clear();
}

void TScenarioRunner::Banner(int offset) {
    log_.Write(kEquals);
    log_.Write(
        fmt::format("=== Выполнение сценария для смещения {:06d} "
                    "==================================================",
                    offset));
    log_.Write(kEquals);
}

// Refuses while a run is going or while the stakes file is not writable. ReportWriteFailure stands
// first in the &&, so its warning appears even when the pass has already failed.
bool TScenarioRunner::Forecast(const std::vector<std::string>& lines) {
    if (state_.Running || !ws_.StakesWritable()) return false;
    BusyGuard busy(ws_.GetHost(), kRunning);
    MessageOnceGuard once(ws_.GetHost());
    Begin(lines);
    state_.CycleNo = 1;
    Show();
    bool ok = true;
    try {
        Banner(ws_.DrawsOffset());
        RunScenarioPass();
        if (!state_.StopRequested) state_.Text = kFinished;
    } catch (const std::exception& e) {
        ws_.GetHost().ShowError(e.what());
        ok = false;
    }
    ok = ReportWriteFailure() && ok;
    End();
    return ok;
}

bool TScenarioRunner::Test(const std::vector<std::string>& lines, int count) {
    if (state_.Running || count <= 0) return false;
    // The count is capped by the archive: asking for 50 with 30 draws runs 29 passes, at offsets
    // 29 down to 1.
    count = std::min(count, MaxTestCount(ws_.Archive()));
    if (count <= 0 || !ws_.StakesWritable()) return false;
    BusyGuard busy(ws_.GetHost(), kRunning);
    MessageOnceGuard once(ws_.GetHost());
    Begin(lines);
    const int savedOffset = ws_.DrawsOffset();
    bool ok = true;
    try {
        for (int k = count; k >= 1; --k) {
            ++state_.CycleNo;
            state_.LineNo = 0;
            state_.Text = kRunning;
            Show();
            // A stop is checked between every step of a cycle, so it takes effect before the next,
            // longer step begins.
            if (PollStop()) break;
            ws_.SetDrawsOffset(k);
            if (PollStop()) break;
            Banner(k);
            if (PollStop()) break;
            RunScenarioPass();
            if (state_.StopRequested) break;
        }
    } catch (const std::exception& e) {
        ws_.GetHost().ShowError(e.what());
        ok = false;
    }
    // After a stop the offset stays where the test stopped, for the user to
    // see; a failed write is no place to look at.
    if (!state_.StopRequested || writeFailed_) ws_.SetDrawsOffset(savedOffset);
    ok = ReportWriteFailure() && ok;
    state_.Text = kFinished;
    End();
    return ok;
}

// Weights are saved before lines change them. The Restore guard puts them back, forgets the
// excluded start list and drops the combination buffer on every way out, an exception included.
void TScenarioRunner::RunScenarioPass() {
    ws_.AppendSeparator();
    starts_.ForgetExcl();
    ws_.DeleteCombsBuffer();
    ws_.Stats().SaveWeights();
    struct Restore {
        TScenarioRunner& r;
        ~Restore() {
            r.ws_.Stats().RestoreWeights();
            r.starts_.ForgetExcl();
            r.ws_.DeleteCombsBuffer();
        }
    } restore{*this};
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (PollStop()) break;
        const std::string& text = lines_[i];
        if (text.empty()) continue;  // a separator line
        if (observer_) observer_->LineSelected(static_cast<int>(i));
        log_.Write(kDashes);
        log_.Write(fmt::format("Выполнение строки {:03d}: \"{}\"", i + 1, text));
        log_.Write(kDashes);
        RunScriptLine(static_cast<int>(i), text);
        if (observer_) observer_->LineSelected(-1);
        if (state_.StopRequested) break;
    }
    // When stakes are not checked after each set, they are checked once per pass, after the last
    // line.
    if (!ws_.StakesCheckOnLine()) VerifyStakes();
}

void TScenarioRunner::VerifyStakes() {
    Stopwatch sw(timings_.Stakes);
    ws_.CheckStakesAndUpdate();
    ws_.RefreshStakesGrid(false, false);
}

// A line's errors end here: the error is shown and StopRequested is set. The pass and the run then
// wind down, and the exception never reaches Forecast or Test.
void TScenarioRunner::RunScriptLine(int index, const std::string& text) {
    TLineContext ctx;
    ctx.LineNo = index + 1;
    ctx.Comment = ScriptLineComment(text);
    // Every way out of a line forgets its undo copy.
    struct Leave {
        TScenarioAreas& ws;
        ~Leave() { ws.DropUndo(); }
    } leave{ws_};
    try {
        ws_.DropUndo();
        const TScriptOptions options = ParseScriptOptions(ScriptLineOptions(text));
        ctx.NewOnly = options.NewOnly;
        const std::string shortOptions = FormatScriptOptionsShort(options);
        if (PollStop()) return;
        std::vector<TFilterItem> items;
        // Filter fields are numbered from 1 and empty ones are skipped. ParseFilterItem may throw,
        // which ends the line through the catch below.
        for (int n = 1; n <= MaxLineFilters; ++n) {
            if (PollStop()) return;
            const std::string field = ScriptLineFilter(text, n);
            if (!field.empty()) items.push_back(ParseFilterItem(field, ws_.Stats()));
        }
        log_.Write(kMakingSets);
        state_.LineNo = ctx.LineNo;
        state_.Text = kMakingSets;
        Show();
        TFilterSetGenerator sets(items);
        log_.Write(fmt::format("Создано {} вариантов фильтров.", sets.Count()));
        if (PollStop()) return;
        // A stop noticed once a start list is made still verifies that set's stakes.
        auto stopAfterStart = [&] {
            if (!PollStop()) return false;
            if (ws_.StakesCheckOnLine()) VerifyStakes();
            return true;
        };
        // With no filter set, the line still builds its start list and makes stakes once, with
        // SetNo 0 and only the options as description.
        if (sets.Count() > 0) {
            TFilterRec rec;
            int setNo = 0;
            while (true) {
                if (PollStop()) return;
                if (!sets.Next(rec)) break;
                ctx.SetNo = ++setNo;
                const std::string setText = FormatFilterRec(rec);
                ctx.Description = shortOptions + " + " + setText;
                log_.Write("");
                log_.Write(kDashes);
                log_.Write(
                    fmt::format("Применение набора фильтров {:03d}: \"{}\"", setNo, setText));
                log_.Write(kDashes);
                state_.LineNo = ctx.LineNo;
                state_.Text = fmt::format("Фильтр {} из {}: {}", setNo, sets.Count(), setText);
                Show();
                log_.Write(kStartList);
                PrepareStartList(options);
                log_.Write(fmt::format(kListSize, ws_.CombsCount()));
                if (stopAfterStart()) return;
                // Parts are applied in order only while more than one combination remains; once
                // the list is down to one or none, the rest are skipped.
                for (const TFilterPart& part : rec)
                    if (part.Used && ws_.CombsCount() > 1) ApplyFilterPart(part);
                if (stopAfterStart()) return;
                MakeScenarioStakes(options.ResultCombsMode, ctx);
                if (stopAfterStart()) return;
                log_.Write(kDashes);
                if (ws_.StakesCheckOnLine()) VerifyStakes();
            }
        } else {
            log_.Write("{ERROR} Фильтры не применялись!");
            log_.Write("");
            state_.LineNo = ctx.LineNo;
            state_.Text = shortOptions;
            Show();
            log_.Write(kStartList);
            PrepareStartList(options);
            log_.Write(fmt::format(kListSize, ws_.CombsCount()));
            if (PollStop()) return;
            ctx.SetNo = 0;
            ctx.Description = shortOptions;
            MakeScenarioStakes(options.ResultCombsMode, ctx);
            if (ws_.StakesCheckOnLine()) VerifyStakes();
        }
    } catch (const std::exception& e) {
        state_.StopRequested = true;
        ws_.GetHost().ShowError(e.what());
    }
}

// Full and excluded start types rebuild the list from the cache or by generation; any other type
// keeps the working list left by the previous line. Dropping the last draws, announcing the list
// change and clearing stakes follow in that order.
void TScenarioRunner::PrepareStartList(const TScriptOptions& options) {
    Stopwatch sw(timings_.StartLists);
    made_.Forget();
    const int type = options.StartCombsType;
    bool exclSet = false;
    const TCombsGenerateParams& params = ws_.GenerateDefaults();
    if (type == scFull || type == scExcl) {
        // The list is made anew: what the working list holds goes.
        starts_.TakeBack(ws_.Combs(), ws_.Undo());
        // The full list of the same settings is lent rather than made anew,
        // and the list without the latest draws at hand replaces it.
        const bool exclAtHand = type == scExcl && options.DrawsExclude > 0 &&
                                starts_.HasExcl(ws_.DrawsOffset(), options.DrawsExclude);
        // A cached full list with the same generation settings is lent instead of generated. When
        // the excluded list for this offset and count is cached too, that list is lent directly,
        // and exclSet keeps it from being lent again below.
        if (starts_.HasFull(params)) {
            if (exclAtHand)
                starts_.LendExcl(ws_.Combs(), ws_.Undo());
            else
                starts_.LendFull(ws_.Combs(), ws_.Undo());
            exclSet = exclAtHand;
        } else {
            if (!ws_.GenerateCombs(false, params)) {
                // The generation has shown its error; the run winds down.
                state_.StopRequested = true;
                return;
            }
            starts_.KeepFull(ws_.Combs(), params);
        }
        ws_.ClearFilterLog();
    }
    if (PollStop()) return;
    if (type == scExcl && options.DrawsExclude > 0) {
        const int offset = ws_.DrawsOffset(), n = options.DrawsExclude;
        // There are three ways to drop the last n draws: reuse a cached excluded list, cut one
        // from a cached generated full list, or remove the draws from the working list and cache
        // the result.
        if (starts_.HasExcl(offset, n)) {
            if (!exclSet) starts_.LendExcl(ws_.Combs(), ws_.Undo());
        } else if (type == scExcl && starts_.HasAnyFull() && params.Mode != gmFromFile) {
            // A generated list is in lexicographic order: the list without
            // the draws is copied from the full one in runs, and lent.
            ws_.GetHost().Notify(Change::List);
            {
                BusyGuard busy(ws_.GetHost(), TScenarioAreas::RemovingDrawsStatus(n));
                starts_.MakeExcl(ws_.Combs(), ws_.Undo(), offset, n, ws_.LastDrawMasks(n));
                ws_.AddFilterLogEntry(true, TScenarioAreas::LastDrawsCaption(), std::to_string(n));
            }
        } else {
            // The list is the full one: it can become the undo copy instead
            // of being copied into it.
            MoveListToUndo();
            ws_.GetHost().Notify(Change::List);
            ws_.RemoveLastDraws(n);
            starts_.KeepExcl(ws_.Combs(), offset, n);
        }
    }
    ws_.GetHost().Notify(Change::List);
    if (PollStop()) return;
    // The truncated file is reopened and the grid refreshed, so both show the emptied stakes.
    if (options.ClearStakes) {
        ws_.StakesFile().Truncate();
        ws_.ReopenStakesFile();
        ws_.RefreshStakesGrid(false, false);
    }
}

TStepSource TScenarioRunner::StartListSource(bool byBits) {
    // Only value bits are looked up in what a counted filtering made: codes
    // are counted faster from the list itself.
    if (made_.Known()) return byBits ? made_.AsBits() : TStepSource{};
    return starts_.SourceOf();
}

void TScenarioRunner::MoveListToUndo() { starts_.MoveListToUndo(ws_.Combs(), ws_.Undo()); }

// Recomputes only when the key changes: method, draws count, offset, sample length, draws sorting,
// prefetch or coefficients. The sorted copy is redone only for a new sort order. The returned
// reference is the member sorted_, valid until the next call.
const TValueTable& TScenarioRunner::Table(const TFilterPart& part) {
    TValueTableOptions options;
    // A sample length of 0 or less is taken as 1.
    options.SampleLength = std::max(1, part.DrawsLen);
    options.Offset = ws_.DrawsOffset();
    options.Sorted = ws_.SortedDraws();
    options.Prefetch = ws_.PrefetchsEnabled();
    options.Coefs = ws_.Config().Coefs;
    const TTableKey key{part.Method,    ws_.Archive().Count(), options.Offset, options.SampleLength,
                        options.Sorted, options.Prefetch,      options.Coefs};
    // The weights are part of the key: a filter with its own coefficients
    // sees its own "Вес" column.
    if (!(key == tableKey_)) {
        Stopwatch sw(timings_.Tables);
        table_ = ComputeValueTable(ws_.StatSource(), part.Method, options);
        tableKey_ = key;
        // -1 marks the sorted copy as out of date for the newly computed table.
        sortedColumn_ = -1;
    }
    if (sortedColumn_ != part.SortOrder) {
        sorted_ = table_;
        SortValueTable(sorted_, part.SortOrder, true);
        sortedColumn_ = part.SortOrder;
    }
    return sorted_;
}

// Logs the value together with the count, deviation, depth and weight columns; the three prd
// columns are left out.
void TScenarioRunner::LogRow(const char* prefix, const TStatValues& v) {
    log_.Write(prefix + fmt::format(kRowText, v[cValue], v[cCount], v[cCountPct], v[cDev],
                                    v[cDevPct], v[cDepth], v[cDepthPct], v[cWeight]));
}

std::vector<uint8_t> TScenarioRunner::DistinctNumbers(size_t limit) const {
    const TCombList& list = ws_.Combs();
    return CollectDistinctNumbers(list.Data(), list.Count(), limit);
}

// Distinct numbers are counted from the working list only when the stop rule asks for them.
bool TScenarioRunner::StopRuleHit(const TFilterPart& part, const TStatValues& v, int step,
                                  bool multi) {
    return tessara::StopRuleHit(
        part, v, step, multi, ws_.CombsCount(), MaxStakeLength(ws_.Config()),
        [this](size_t limit) { return static_cast<int>(DistinctNumbers(limit).size()); });
}

// Chooses between counted filtering, which can reuse counts from the start list or from what made_
// recorded, and the plain filter through the areas. Both rewrite the list from the undo copy. On
// failure the copy is restored and the run stops.
bool TScenarioRunner::FilterBy(const TFilterPart& part, int method, TCustomStat& matcher,
                               const TStatDrawArray& rows, const std::vector<std::string>& texts) {
    Stopwatch sw(timings_.Filtering);
    log_.Write(part.KeepSelected ? LogKeepSelected : LogRemoveSelected);
    if (rows.empty()) {
        // Nothing selected filters nothing.
        log_.Write(fmt::format(kListSize, ws_.CombsCount()));
        return true;
    }
    // Counting needs CountsFilters and a matcher with codes or value bits. Value bits are
    // requested only when the matcher has no codes.
    const TStepSource source =
        CountsFilters() && (matcher.CodeCount() > 0 || matcher.HasValueBits())
            ? StartListSource(matcher.CodeCount() == 0)
            : TStepSource{};
    const bool counted = source.Key != 0 || source.Alive;
    // made_ is forgotten before the list changes, so nothing later reuses counts from the list
    // being replaced.
    made_.Forget();
    // The filter rewrites the whole list from the undo copy, so the list's
    // buffer can become the copy instead of being copied into it.
    MoveListToUndo();
    const bool ok =
        counted ? FilterCounted(part, method, matcher, rows, texts, source)
                : ws_.FilterBySelectedRows(&matcher, method, rows, texts, !part.KeepSelected,
                                           ws_.Stats().ListCaption(method, true));
    log_.Write(fmt::format(kListSize, ws_.CombsCount()));
    if (!ok) {
        // The filter has shown its error: the list goes back to what it was
        // and the run winds down.
        made_.Forget();
        ws_.RestoreUndoCopy(false);
        state_.StopRequested = true;
    }
    return ok;
}

// A matcher with codes counts each code over the undo copy and keeps the combinations whose code
// is alive; any other matcher walks the step list. Either way made_ records the result for the
// next filter to start from. A failure is shown, announced as a list change and returned as false.
bool TScenarioRunner::FilterCounted(const TFilterPart& part, int method, TCustomStat& matcher,
                                    const TStatDrawArray& rows,
                                    const std::vector<std::string>& texts,
                                    const TStepSource& source) {
    Host& host = ws_.GetHost();
    BusyGuard busy(host, StatusFilteringCombs);
    std::string valuesText;
    for (const auto& t : texts) valuesText += (valuesText.empty() ? "" : "; ") + t;
    const bool exclude = !part.KeepSelected;
    try {
        TCombList& list = ws_.Combs();
        const TCombList& undo = ws_.Undo();
        // The list is sized to the undo copy's capacity before the kept combinations are written
        // into it.
        list.Reserve(undo.Capacity(), 0);
        const int ref = ws_.AnalysisArchive().ReferenceIndex();
        const bool sorted = ws_.SortedDraws();
        matcher.LoadDraws(-1, ref, sorted);
        int64_t kept = 0;
        if (matcher.CodeCount() > 0) {
            codeCounts_.Count(undo, matcher, method, columns_, false, source);
            std::vector<uint8_t> wanted(static_cast<size_t>(matcher.CodeCount()), 0);
            matcher.WantedCodes(rows, ref, sorted, wanted.data());
            TCodeCounts::TAlive alive(wanted.size());
            // A code stays alive when its wanted flag differs from exclude. Example: wanted
            // {1,0,1} with exclude true gives alive {0,1,0}, so the selected codes are removed.
            for (size_t v = 0; v < wanted.size(); ++v) alive[v] = (wanted[v] != 0) != exclude;
            kept = codeCounts_.Apply(list.Data(), alive);
            list.SetCount(kept);
            made_.FromCodes(codeCounts_, alive);
        } else {
            stepList_.Start(undo, matcher, source);
            stepList_.Left(rows, ref, sorted, exclude);
            stepList_.Take();
            kept = stepList_.Apply(list.Data());
            list.SetCount(kept);
            made_.FromSteps(stepList_);
        }
        ws_.AddFilterLogEntry(exclude, ws_.Stats().ListCaption(method, true), valuesText);
        return true;
    } catch (const std::exception& e) {
        host.ShowError(e.what());
        host.Notify(Change::List);
        return false;
    }
}

// Puts back the list from before the last filter and records the undo in both the log and the
// filter history. made_ is forgotten because it described the discarded list.
void TScenarioRunner::Undo() {
    made_.Forget();
    log_.Write(LogUndoChanges);
    ws_.RestoreUndoCopy(false);
    ws_.AddUndoLogEntry();
}

void TScenarioRunner::ApplyFilterPart(const TFilterPart& part) {
    // The breakdown is keyed by method code and select kind, so multi and single uses of one
    // method are timed apart.
    Stopwatch whole(timings_.ByFilter[part.MethodCode + (part.MultiSelect ? " multi" : " single")]);
    const TStatList& stats = ws_.Stats();
    const int method = part.Method;
    // A method that is out of range, unavailable, unlisted or not a favourite ends the line with
    // an error naming its code and, when in range, its caption.
    if (method < 0 || method >= stats.Count() || !stats.IsAvailable(method) ||
        !stats.IsListed(method) || !stats.IsFavourite(method))
        throw Error(fmt::format(
            kMsgMissingMethod, part.MethodCode,
            method >= 0 && method < stats.Count() ? stats.Items(method).Caption() : std::string()));
    log_.Write(fmt::format("Анализ тиражей и расчет статистики \"{}\" для выборки в {} тиражей...",
                           stats.ListCaption(method, true), part.DrawsLen));
    // Weights are applied before the table is requested, since the coefficients are part of the
    // table key and feed the weight column.
    ws_.Stats().ApplyWeights(part.Coefs.CDLOverride, part.Coefs.ToCDL());
    const TValueTable& table = Table(part);
    if (PollStop()) return;
    const int rowCount = static_cast<int>(table.Rows.size());
    // Rows are formatted for the log only when logging is on.
    if (log_.Enabled())
        for (const auto& row : table.Rows) LogRow("", RowValues(&row));
    if (PollStop()) return;

    const std::unique_ptr<TCustomStat> matcher = stats.CreateStat(method);
    int step = 0;
    // With BottomUp, visits run from the last row back: with 5 rows, visit 0 reads row 4.
    auto rowAt = [&](int visit) -> const TValueTableRow& {
        return table.Rows[static_cast<size_t>(part.BottomUp ? rowCount - 1 - visit : visit)];
    };
    if (part.MultiSelect) {
        TStatDrawArray selected;
        std::vector<std::string> texts;
        for (int visit = 0; visit < rowCount; ++visit) {
            if (PollStop()) return;
            const TValueTableRow& row = rowAt(visit);
            const TStatValues values = RowValues(&row);
            if (StopRuleHit(part, values, step, true)) break;
            if (LevelMatches(part, values, matcher->ParseValue(values[cValue]))) {
                selected.push_back(row.Row);
                texts.push_back(values[cValue]);
                LogRow(fmt::format(LogStepRow, step + 1).c_str(), values);
            }
            // In multi-select, step counts every row visited, matched or not, and that count is
            // what the stop rules see.
            ++step;
        }
        // All matched rows are filtered in one go, and a filter that leaves an empty list is
        // undone.
        if (FilterBy(part, method, *matcher, selected, texts) && ws_.CombsCount() == 0) Undo();
        return;
    }
    ApplySingleSelect(part, table, *matcher);
}

// The single-select loop of a counted list: every step is worked out from
// the counts (the same log, filter history, undos and stops as filtering
// row by row), and the rows that stay applied are applied in one more pass.
void TScenarioRunner::ApplySingleSelect(const TFilterPart& part, const TValueTable& table,
                                        TCustomStat& matcher) {
    // The loop's result is not needed here: a failed step has already set StopRequested.
    ApplySingleCounted(part, table, matcher);
}

// Stop mode 2 needs distinct numbers, so the code loop is told to track them. Matchers with codes
// run the code loop and the others run the step loop, each fed from the start-list source.
bool TScenarioRunner::ApplySingleCounted(const TFilterPart& part, const TValueTable& table,
                                         TCustomStat& matcher) {
    const int method = part.Method;
    const bool exclude = !part.KeepSelected;
    const bool numbers = part.StopMode == 2;  // SE
    if (matcher.CodeCount() > 0) {
        // The codes counted last are counted anew: what they made is
        // forgotten rather than looked up in codes no longer there.
        if (made_.HoldsCodes()) made_.Forget();
        TCodesLoop counter(codeCounts_, columns_, matcher, method, numbers, exclude,
                           StartListSource(false));
        return RunCountedSteps(part, table, matcher, counter);
    }
    TStepsLoop counter(stepList_, matcher, exclude, StartListSource(matcher.HasValueBits()));
    return RunCountedSteps(part, table, matcher, counter);
}

// Each matched row is first tried on the counter, where Want works out what the step would leave.
// Only steps that leave something are taken, so the list is rewritten once, by apply, after the
// loop.
bool TScenarioRunner::RunCountedSteps(const TFilterPart& part, const TValueTable& table,
                                      TCustomStat& matcher, TCountedLoop& counter) {
    const int method = part.Method;
    const int rowCount = static_cast<int>(table.Rows.size());
    const bool exclude = !part.KeepSelected;
    const std::string caption = ws_.Stats().ListCaption(method, true);
    const int ref = ws_.AnalysisArchive().ReferenceIndex();
    const bool sorted = ws_.SortedDraws();
    bool changed = false;
    int64_t count = ws_.CombsCount();
    int step = 0;
    const int maxStake = MaxStakeLength(ws_.Config());
    // Distinct numbers come from the counter when it tracks them, and otherwise from the working
    // list.
    const auto distinct = [&](size_t limit) {
        if (!counter.KnowsNumbers()) return static_cast<int>(DistinctNumbers(limit).size());
        return counter.DistinctNumbers(static_cast<int>(limit));
    };
    auto runSteps = [&]() -> bool {
        for (int visit = 0; visit < rowCount; ++visit) {
            if (PollStop()) break;
            const TValueTableRow& row =
                table.Rows[static_cast<size_t>(part.BottomUp ? rowCount - 1 - visit : visit)];
            const TStatValues values = RowValues(&row);
            // count is the size after the last step taken, so the stop rules see the list as
            // filtered so far.
            if (tessara::StopRuleHit(part, values, step, false, count, maxStake, distinct)) break;
            if (PollStop()) break;
            if (!LevelMatches(part, values, matcher.ParseValue(values[cValue]))) continue;
            LogRow(fmt::format(LogStepRow, step + 1).c_str(), values);
            int64_t left = 0;
            {
                Stopwatch sw(timings_.Filtering);
                log_.Write(part.KeepSelected ? LogKeepSelected : LogRemoveSelected);
                try {
                    matcher.LoadDraws(-1, ref, sorted);
                    counter.Want(ws_.Combs(), row.Row, ref, sorted);
                } catch (const std::exception& e) {
                    // As a failed filtering: the list stays and the run winds down.
                    log_.Write(fmt::format(kListSize, ws_.CombsCount()));
                    ws_.GetHost().ShowError(e.what());
                    state_.StopRequested = true;
                    return false;
                }
                left = counter.Left();
                log_.Write(fmt::format(kListSize, left));
                ws_.AddFilterLogEntry(exclude, caption, values[cValue], left);
            }
            // A step that would empty the list is logged as undone, with the count before it, for
            // example 1000, and is not taken; stop mode 3 then ends the loop.
            if (left == 0) {
                log_.Write(LogUndoChanges);
                ws_.AddUndoLogEntry(count);
                if (part.StopMode == 3) break;  // SZ
            } else {
                // Taking the step makes left the new count: going from 1000 to 400 means later
                // stop rules see 400.
                counter.Take();
                count = left;
                changed = true;
                ++step;
            }
        }
        return true;
    };
    // The steps taken stay taken however the loop ends, an error included.
    auto apply = [&] {
        // changed is cleared first, so a second call does nothing.
        if (!changed) return;
        changed = false;
        Stopwatch sw(timings_.Filtering);
        made_.Forget();
        MoveListToUndo();
        TCombList& list = ws_.Combs();
        const TCombList& undo = ws_.Undo();
        list.Reserve(undo.Capacity(), 0);
        // counter.Apply writes the kept combinations into the list's buffer and returns their
        // number. made_ then records codes or steps, matching the loop that ran.
        list.SetCount(counter.Apply(list.Data()));
        if (const TCodeCounts::TAlive* codes = counter.AliveCodes())
            made_.FromCodes(codeCounts_, *codes);
        else
            made_.FromSteps(stepList_);
        ws_.GetHost().Notify(Change::List);
    };
    bool ok = true;
    try {
        ok = runSteps();
    } catch (...) {
        apply();
        throw;
    }
    apply();
    return ok;
}

}  // namespace tessara
