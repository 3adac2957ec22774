#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/stat_source.h"
#include "stats/stat_types.h"

namespace tessara {

class Host;
class ViewState;
class TDrawArchive;
class TAnalysisArchive;
class TCombList;
class TStatList;
class TCustomStat;
class TStakesFile;
class Workspace;
struct TConfigData;
struct TCombsGenerateParams;
struct TStakeNumbers;
struct TStakeRecord;

// What the scenario engine uses of the Workspace, in one place: the engine
// reaches the draws, the list, the statistics and the stakes only through
// these, so that it depends on the areas it uses and not on the whole.
class TScenarioWorkspace {
  public:
    explicit TScenarioWorkspace(Workspace& ws) : ws_(ws) {}

    // The host, the data folder and the view state.
    Host& GetHost();
    const std::string& DataDir() const;
    const ViewState& View() const;

    // The draws the run looks at.
    const TDrawArchive& Archive() const;
    const TAnalysisArchive& AnalysisArchive();
    int DrawsOffset() const;
    void SetDrawsOffset(int offset);
    bool SortedDraws() const;
    int NextDrawNo() const;
    std::vector<uint64_t> LastDrawMasks(int n) const;

    // Configuration and statistics.
    const TConfigData& Config() const;
    TStatList& Stats();
    TStatSource StatSource();
    bool PrefetchsEnabled() const;

    // The working list, its undo copy and its filter history.
    TCombList& Combs();
    const TCombList& Combs() const;
    TCombList& Undo();
    int64_t CombsCount() const;
    const TCombsGenerateParams& GenerateDefaults() const;
    bool GenerateCombs(bool interactive, const TCombsGenerateParams& params);
    void MoveListToUndo();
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
    Workspace& ws_;
};

}  // namespace tessara
