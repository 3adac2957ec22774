#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "stats/stat_source.h"
#include "stats/stat_types.h"

namespace tessara {

class Host;
class ViewState;
class TAnalysisArchive;
class TDrawArchive;
class TDrawsBook;
class TCombList;
class TWorkingList;
class TSettings;
class TStatList;
class TCustomStat;
class TStakesBook;
class TStakesFile;
class SystemsCatalogue;
struct TConfigData;
struct TCombsGenerateParams;
struct TStakeNumbers;
struct TStakeRecord;

// The areas the scenario engine works on, handed over by their owner: the
// draws, the working list, the settings, the statistics and the stakes. The
// engine reads and changes them only through this class, so what a run
// touches is listed in one place.
class TScenarioAreas {
  public:
    struct TParts {
        Host& HostRef;
        const std::string& DataDir;
        const ViewState& View;
        TDrawsBook& Draws;
        TWorkingList& List;
        const TSettings& Settings;
        TStatList& Stats;
        TStakesBook& Stakes;
        const SystemsCatalogue& Systems;
        // The analysis archive is refreshed before it is handed out (the
        // statistic list is pointed at the same draws), so it is asked for.
        std::function<const TAnalysisArchive&()> Analysis;
        std::function<TStatSource()> Source;
    };
    explicit TScenarioAreas(TParts parts) : p_(std::move(parts)) {}

    // The host, the data folder and the view state.
    Host& GetHost() { return p_.HostRef; }
    const std::string& DataDir() const { return p_.DataDir; }
    const ViewState& View() const { return p_.View; }

    // The draws the run looks at.
    const TDrawArchive& Archive() const;
    const TAnalysisArchive& AnalysisArchive() { return p_.Analysis(); }
    int DrawsOffset() const;
    void SetDrawsOffset(int offset);
    bool SortedDraws() const;
    int NextDrawNo() const;
    std::vector<uint64_t> LastDrawMasks(int n) const;

    // Configuration and statistics.
    const TConfigData& Config() const;
    TStatList& Stats() { return p_.Stats; }
    TStatSource StatSource() { return p_.Source(); }
    bool PrefetchsEnabled() const;

    // The working list, its undo copy and its filter history.
    TCombList& Combs();
    const TCombList& Combs() const;
    TCombList& Undo();
    int64_t CombsCount() const;
    const TCombsGenerateParams& GenerateDefaults() const;
    bool GenerateCombs(bool interactive, const TCombsGenerateParams& params);
    void RestoreUndoCopy(bool showStatus);
    void DropUndo();
    void RemoveLastDraws(int n);
    void DeleteCombsBuffer();
    void AddFilterLogEntry(bool removes, const std::string& caption, const std::string& value,
                           int64_t count = -1);
    void AddUndoLogEntry(int64_t count = -1);
    void ClearFilterLog();
    bool FilterBySelectedRows(TCustomStat* stat, int method, const TStatDrawArray& selected,
                              const std::vector<std::string>& texts, bool exclude,
                              const std::string& caption);
    static std::string RemovingDrawsStatus(int n);
    static const char* LastDrawsCaption();

    // Stakes.
    bool StakesWritable();
    bool StakesCheckOnLine() const;
    TStakesFile& StakesFile();
    bool ReopenStakesFile();
    void RefreshStakesGrid(bool refresh, bool scrollToLast);
    bool CheckStakesAndUpdate();
    void AppendSeparator();
    bool FindStake(int draw, const TStakeNumbers& numbers) const;
    bool CreateStakes(const TStakeRecord& record, int drawCount, bool bulk);
    std::string ChosenSystem(int n) const;

  private:
    TParts p_;
};

}  // namespace tessara
