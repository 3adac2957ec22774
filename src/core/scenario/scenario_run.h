#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "combs/comb_list.h"
#include "scenario/code_counts.h"
#include "scenario/live_set.h"
#include "scenario/scenario_areas.h"
#include "scenario/scenario_log.h"
#include "scenario/script_line.h"
#include "scenario/start_lists.h"
#include "scenario/step_list.h"
#include "stats/value_columns.h"
#include "stats/value_table.h"

namespace tessara {

// The lines of the scenario log that several steps write alike.
inline constexpr const char* LogStepRow = "Шаг {:03d}. Выделение строки: ";
inline constexpr const char* LogKeepSelected = "Оставляем выделенные значения...";
inline constexpr const char* LogRemoveSelected = "Удаляем выделенные значения...";
inline constexpr const char* LogUndoChanges = "{UNDO} Откат изменений...";

class TCountedLoop;
class TDrawArchive;

// What a running scenario shows: the panels of the scenario tab's status bar
// and the state of the run.
struct TRunState {
    bool Running = false;
    bool StopRequested = false;
    int32_t CycleNo = 0;
    int32_t StakesMade = 0;
    int32_t LineNo = 0;  // 1-based, 0 outside lines
    std::string Text;    // the free panel
};

// The window around a run: it locks its tabs, follows the lines and shows the
// panels. Every call may be followed by processing pending events.
class TScenarioObserver {
  public:
    virtual ~TScenarioObserver() = default;
    virtual void RunLocked(bool /*locked*/) {}
    virtual void RunStateChanged(const TRunState& /*state*/) {}
    // The line being run (-1: none).
    virtual void LineSelected(int /*index*/) {}
};

// A stake the run made, for reports.
struct TRunStake {
    int32_t Draw;
    std::vector<int> Numbers;
    std::string Note;
};

// Runs a scenario the way a user would work the statistics and combination
// tabs by hand: a start list per filter set, value tables over the latest
// draws, rows chosen by rules, combinations kept or removed, and a stake on
// the next draw from what is left. The forecast runs once at the current
// draws offset; the test runs the same pass from an older offset to the
// newest so that every stake meets a known result.
class TScenarioRunner {
  public:
    // The areas come from their owner (ScenarioAreas of the Workspace).
    explicit TScenarioRunner(TScenarioAreas areas, TScenarioObserver* observer = nullptr);
    virtual ~TScenarioRunner();

    // The forecast over the lines (the current scenario, or a file's lines).
    bool Forecast(const std::vector<std::string>& lines);
    // The test over the last `count` draws (1 .. archive size - 1).
    bool Test(const std::vector<std::string>& lines, int count);
    static int MaxTestCount(const TDrawArchive& archive);

    // The stop command: logs the interruption and asks every loop to wind
    // down. Returns false when nothing runs or a stop is already pending.
    bool RequestStop();
    bool CanStop() const { return state_.Running && !state_.StopRequested; }

    const TRunState& State() const { return state_; }
    TScenarioLog& Log() { return log_; }
    const std::vector<TRunStake>& StakesOfRun() const { return madeStakes_; }
    void SetRandomSeed(uint32_t seed) { random_.seed(seed); }
    // The bytes the value columns of the run hold now.
    size_t ColumnBytes() const { return columns_.Bytes(); }

    // Where the time went (seconds), for the benchmark.
    struct TTimings {
        double StartLists = 0, Tables = 0, Filtering = 0, Stakes = 0;
        // The time of each filter ("SUMS single"), its table included.
        std::map<std::string, double> ByFilter;
    };
    const TTimings& Timings() const { return timings_; }

  protected:
    // A single-select loop: the rows of the table one at a time, each
    // filtering the list until a stop rule ends the loop. The run counts the
    // list instead of filtering it (ApplySingleCounted); the tests filter it
    // row by row through the helpers below to check that.
    virtual void ApplySingleSelect(const TFilterPart& part, const TValueTable& table,
                                   TCustomStat& matcher);
    // Whether multi-select filters may count the list too.
    virtual bool CountsFilters() const { return true; }
    bool PollStop();
    bool StopRuleHit(const TFilterPart& part, const TStatValues& values, int step, bool multi);
    void LogRow(const char* prefix, const TStatValues& v);
    // Filters the list by the rows; false (the run winding down) on failure.
    bool FilterBy(const TFilterPart& part, int method, TCustomStat& matcher,
                  const TStatDrawArray& rows, const std::vector<std::string>& texts);
    void Undo();

  private:
    struct TLineContext {
        int LineNo = 0;
        int SetNo = 0;
        std::string Comment;
        std::string Description;
        bool NewOnly = false;
        int64_t LastRefreshMs = 0;
    };
    struct TTableKey {
        int Method = -1, ArchiveCount = -1, Offset = -1, Length = -1;
        bool Sorted = false, Prefetch = false;
        TCDLCoefs Coefs;
        bool operator==(const TTableKey&) const = default;
    };

    void Begin(const std::vector<std::string>& lines);
    void End();
    void Banner(int offset);
    void Show();
    void RunScenarioPass();
    void RunScriptLine(int index, const std::string& text);
    void PrepareStartList(const TScriptOptions& options);
    // The working list becomes its undo copy for a filtering that rewrites
    // it whole; the start-list cache follows its loan.
    void MoveListToUndo();
    // Where the working list comes from: a cached list, untouched, under
    // its version (the list without the latest draws with the full list as
    // its parent); or, for a statistic with value bits (byBits), what a
    // counted filtering of such a list has just made of it, as the bits it
    // kept. Empty otherwise.
    TStepSource StartListSource(bool byBits);
    void ApplyFilterPart(const TFilterPart& part);
    // Single-select loops that count the list instead of filtering it row by
    // row: one-value statistics by code, the others on a list of their own.
    bool ApplySingleCounted(const TFilterPart& part, const TValueTable& table,
                            TCustomStat& matcher);
    bool RunCountedSteps(const TFilterPart& part, const TValueTable& table, TCustomStat& matcher,
                         TCountedLoop& counter);
    // The filtering of a start list kept for the run by what was worked out
    // for it (codes or value bits); as FilterBySelectedRows otherwise.
    bool FilterCounted(const TFilterPart& part, int method, TCustomStat& matcher,
                       const TStatDrawArray& rows, const std::vector<std::string>& texts,
                       const TStepSource& source);
    void MakeScenarioStakes(int mode, TLineContext& ctx);
    void StakeSystem(int mode, const std::vector<uint8_t>& numbers, TLineContext& ctx);
    bool AddScenarioStake(const std::vector<uint8_t>& numbers, bool bulk, TLineContext& ctx);
    void VerifyStakes();
    std::vector<uint8_t> DistinctNumbers(size_t limit) const;
    const TValueTable& Table(const TFilterPart& part);

    TScenarioAreas ws_;
    TScenarioObserver* observer_;
    TScenarioLog log_;
    TRunState state_;
    std::vector<std::string> lines_;
    std::mt19937 random_;
    // A stake could not be written: the run wound down, and says what it
    // left (false then).
    bool ReportWriteFailure();
    bool writeFailed_ = false;
    std::vector<TRunStake> madeStakes_;
    TTimings timings_;
    TValueColumns columns_;
    TCodeCounts codeCounts_;
    TStepList stepList_;

    // The start lists at hand; the one without draws is made anew every pass.
    TStartLists starts_;
    // What the last counted filtering made the working list of; every other
    // change of the list in the run forgets it, so what is remembered
    // always describes the list as it is.
    TLiveSet made_;
    // The last value table in its computed order, and what it was made of.
    TValueTable table_;
    TTableKey tableKey_;
    TValueTable sorted_;
    int sortedColumn_ = -1;
};

}  // namespace tessara
