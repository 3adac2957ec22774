#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/host.h"
#include "base/ini_file.h"
#include "base/platform.h"
#include "combs/comb_list.h"
#include "model/draw_archive.h"
#include "model/game.h"
#include "online/online_client.h"
#include "online/script_library.h"
#include "online/systems_catalogue.h"
#include "stakes/ratings_book.h"
#include "stakes/regulars.h"
#include "stakes/stakes_book.h"
#include "stats/stat_list.h"
#include "stats/stat_source.h"

namespace tessara {

// Files tied to the program take the desktop program's name, whichever
// program runs, so the GUI and the CLI share them.
inline constexpr const char* ProgramName = "tessara";

// The status of short waits over the combination list.
inline constexpr const char* MsgPleaseWait = "Подождите пожалуйста...";

// One entry of the operations log under the combination list.
enum class TLogIcon { Include, Exclude, Undo };
struct TFilterLogEntry {
    std::string Caption;
    std::string Value;
    int64_t Count;
    TLogIcon Icon;
};

// Rows of the combination list as inclusive ranges, ascending.
using TRowRanges = std::vector<std::pair<int64_t, int64_t>>;

// The long-lived state of the program over one data folder. The desktop
// program's main window owns one, the command line owns one, tests make their
// own on a temporary folder.
class Workspace {
  public:
    Workspace(Host& host, std::string dataDir);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    Host& GetHost() { return host_; }
    const std::string& DataDir() const { return dataDir_; }
    std::string PathOf(const std::string& fileName) const;
    const ViewState& View() const { return viewState_; }

    // Game tables filled at start-up.
    void InitGameTables();
    uint32_t TotalCombs() const { return totalCombs_; }
    const TMatchTable& MatchTable() const { return matchTable_; }

    // The stakes book, the ratings and the regular stakes.
    TStakesBook& Stakes() { return *stakes_; }
    const TStakesBook& Stakes() const { return *stakes_; }
    TRatingsBook& Ratings() { return *ratings_; }
    const TRatingsBook& Ratings() const { return *ratings_; }

    TRegulars& Regulars() { return *regulars_; }
    const TRegulars& Regulars() const { return *regulars_; }

    // The draw archive.
    const TDrawArchive& Archive() const { return archive_; }
    TDrawArchive& Archive() { return archive_; }
    void LoadDrawsFile();
    // False (after one message) when the draws file could not be read at
    // start: the archive in memory is then not the file's, and saving it
    // would lose the draws the file holds.
    bool DrawsWritable();
    bool SaveDrawsFile();
    // Appends a draw from the draw dialog, saves and refreshes the views.
    bool AddDraw(const TDrawRecord& draw);
    // Replaces the draw at an archive index, saves and refreshes the views.
    bool ReplaceDraw(int index, const TDrawRecord& draw);
    // Deletes draws by their numbers, visited in the given order (the list
    // passes its selected rows from the bottom up). Asks the deletion question
    // first; false when refused or failed.
    bool DeleteDraws(const std::vector<int>& drawNumbers);
    // CSV exchange through files; the path is shown in the status texts.
    bool ImportDraws(const std::string& path);
    bool ExportDraws(const std::string& path);
    void ClearDraws() { archive_.Clear(); }

    // The draws offset: every analysis can run as if the archive ended this
    // many draws earlier. Kept within 0..count-1.
    int DrawsOffset() const { return drawsOffset_; }
    void SetDrawsOffset(int offset);
    int NextDrawNo() const { return archive_.NextDrawNo(drawsOffset_); }

    // Status panel texts of the archive.
    std::string ArchiveStatusText() const;
    std::string NextDrawStatusText() const;
    std::string NextDrawResultText() const { return archive_.NextDrawResultText(drawsOffset_); }

    // Display options of the draws list, kept in the view-state file.
    bool SortedDraws() const { return sortedDraws_; }
    void SetSortedDraws(bool on);
    bool ColorDraws() const { return colorDraws_; }
    void SetColorDraws(bool on);

    // The configuration file. Loading reports its own errors and keeps what
    // was read before them; the savers report theirs and return false.
    const TConfigData& Config() const { return config_; }
    const TCombsGenerateParams& GenerateDefaults() const { return generateDefaults_; }
    const TShreddingConfig& Shredding() const { return shredding_; }
    const TProxy& Proxy() const { return online_->Proxy(); }
    void LoadConfig();
    void LoadProxySettings();
    bool SaveConfig();
    bool SaveShreddingConfig();
    bool SaveGenerateDefaults();
    bool SaveProxySettings(bool showStatus);
    // Takes over an edited configuration: saves it and refreshes the views;
    // returns which statistic families changed.
    TChangedFamilies ApplyConfig(const TConfigData& config);
    void ApplyShredding(const TShreddingConfig& shredding);
    void SetGenerateDefaults(const TCombsGenerateParams& params);
    void SetProxy(const TProxy& proxy);

    // The statistic registry with the favourites file.
    TStatList& Stats() { return stats_; }
    // The pieces the value table and the prefetch files read.
    TStatSource StatSource();
    // What statistics, filters and checks read: the archive, or its sound
    // draws when it holds damaged ones.
    const TDrawArchive& AnalysisArchive();
    const TStatList& Stats() const { return stats_; }
    std::string FavouritesFile() const { return PathOf(std::string(ProgramName) + ".flt"); }
    // First registration at start-up: register and read the favourites file.
    void RegisterStats();
    // After a change of the configuration or the favourites: the favourites
    // are saved, the methods registered anew and the favourites read back.
    void ReregisterStats();
    bool SaveFavourites() { return stats_.SaveNames(host_, FavouritesFile(), true, false); }

    // The combination list, its undo copy and the operations log.
    const TCombList& Combs() const { return combs_; }
    TCombList& Combs() { return combs_; }
    int64_t CombsCount() const { return combs_.Count(); }
    const TCombList& Undo() const { return undo_; }
    TCombList& Undo() { return undo_; }
    int64_t UndoCount() const { return undo_.Count(); }
    const std::vector<TFilterLogEntry>& FilterLog() const { return filterLog_; }
    std::string CombsStatusText() const;
    // The count shown is the list's own unless given (a step worked out
    // from counts before the list is rewritten).
    void AddFilterLogEntry(bool removes, const std::string& caption, const std::string& value,
                           int64_t count = -1);
    void AddUndoLogEntry(int64_t count = -1);
    void RemoveLastLogEntry();
    void ClearFilterLog();
    void ReserveCombs(int64_t capacity, int64_t count) { combs_.Reserve(capacity, count); }
    void ClearCombs() { combs_.Clear(); }
    // Builds a new list; interactive shows progress, clears the log and
    // empties the undo copy. False after an error (the partial list stays).
    bool GenerateCombs(bool interactive, const TCombsGenerateParams& params);
    // Throws Error when memory for the copy cannot be found.
    void MakeUndoCopy(bool showStatus);
    void RestoreUndoCopy(bool showStatus);
    // The undo copy for a filtering that rewrites the whole list from it:
    // the buffers trade places instead of copying, and the list's contents
    // are undefined until the filtering writes them.
    void MoveListToUndo() { swap(combs_, undo_); }
    void DropUndo() { undo_.SetCount(0); }
    void ReserveUndo(int64_t capacity, int64_t count) { undo_.Reserve(capacity, count); }
    void ClearUndo() { undo_.Clear(); }
    // The buffer file caches one list for (offset, excluded draws).
    bool SaveCombsBuffer(int offset, int draws);
    bool LoadCombsBuffer(int offset, int draws);
    void DeleteCombsBuffer();
    void ResetCombsBufferKey() { bufferOffset_ = bufferDraws_ = -1; }
    std::string CombsBufferFile() const { return PathOf(std::string(ProgramName) + ".~buff"); }
    // List files.
    bool LoadCombsList(const std::string& file);
    bool SaveCombsList(const std::string& file);
    // The commands over the list, with their busy states and log entries.
    bool OpenCombsList(const std::string& file);
    bool SaveCombsListAs(const std::string& file);
    bool UndoLastOperation();
    std::string CombsClipboardText(const TRowRanges& rows) const;
    bool PasteCombs(std::string_view text);
    void RemoveLastDraws(int n);
    // The number masks of the latest n draws at the offset, sorted.
    std::vector<uint64_t> LastDrawMasks(int n) const;
    static std::string RemovingDrawsStatus(int n);
    static constexpr const char* LastDrawsCaption = "Последние тиражи";
    bool ExcludeLastDraws(int n);
    void RemoveSelectedCombs(const TRowRanges& rows);
    bool DeleteSelectedCombs(const TRowRanges& rows);
    bool CombsContains(const TCombination& comb) const;
    // Draws with exactly these six numbers, newest first, at most 26 lines.
    std::vector<std::string> FindCombInDraws(const TCombination& comb) const;
    void ShowCombInDraws(const TCombination& comb);
    int ShowDistinctNumbers();

    // Geometry the views divide by; a hand-edited file cannot make them zero.
    int ChannelSize() const { return std::clamp(config_.ChannelSize, 1, MaxNumber); }
    int MatrixCols() const { return std::clamp(config_.MatrixCols, 1, MaxNumber); }

    // The current scenario: its lines live in memory and in the current
    // scenario file, saved after every change.
    const std::vector<std::string>& Scenario() const { return scenario_; }
    std::string CurrentScenarioFile() const;
    bool LoadScenarioFile(const std::string& path, bool append);
    bool SaveScenarioFile(const std::string& path);
    void LoadCurrentScenario();
    bool SaveCurrentScenario() { return SaveScenarioFile(CurrentScenarioFile()); }
    int AppendScenarioLine(const std::string& text);
    // Throw Error for an index outside the scenario.
    void ReplaceScenarioLine(int index, const std::string& text);
    const std::string& GetScenarioLine(int index) const;
    // Deletes lines (asking first); indices in any order.
    bool DeleteScenarioLines(std::vector<int> indices);
    bool ClearScenario();
    // Puts these lines in place of the whole scenario and saves it.
    bool ReplaceScenario(const std::vector<std::string>& lines);
    // Exchanges a line with its upper (or lower) neighbour; the new index.
    int MoveScenarioLine(int index, bool up);

    // The online services: their addresses, the proxy record and the main
    // client of the draw download.
    // The online scenario catalogue.
    ScriptLibrary& Library() { return *library_; }
    const ScriptLibrary& Library() const { return *library_; }
    OnlineClient& Online() { return *online_; }
    const OnlineClient& Online() const { return *online_; }
    // The systems catalogue, the local systems and the system game.
    SystemsCatalogue& Systems() { return *systems_; }
    const SystemsCatalogue& Systems() const { return *systems_; }
    // The draw download command: downloads new draws from the operator's
    // site, then checks the stakes whether it succeeded or not. The number
    // of draws added; -1 when no site is set.
    int DrawsDownload();

    // Whether the value table compares with the full set of combinations.
    bool PrefetchsEnabled() const;
    void SetPrefetchsEnabled(bool on);

    // Reads the option keys of the view-state file; throws Error.
    void LoadViewOptions();

    // Still called by the scenario engine; they go when it takes the areas.
    bool StakesWritable() { return stakes_->Writable(); }
    bool StakesCheckOnLine() const { return stakes_->CheckOnLine(); }
    bool CheckStakesAndUpdate() { return stakes_->Check(); }
    void RefreshStakesGrid(bool refresh, bool scrollToLast) {
        stakes_->RefreshGrid(refresh, scrollToLast);
    }
    TStakesFile& StakesFile() { return stakes_->File(); }
    bool ReopenStakesFile() { return stakes_->Reopen(); }
    bool FindStake(int draw, const TStakeNumbers& numbers) const {
        return stakes_->Find(draw, numbers);
    }
    bool CreateStakes(const TStakeRecord& record, int drawCount, bool bulk) {
        return stakes_->AppendShown(record, drawCount, bulk);
    }
    void AppendSeparator() { stakes_->AppendSeparator(); }

  private:
    Host& host_;
    std::string dataDir_;
    ViewState viewState_;
    TDrawArchive archive_;
    TDrawArchive sound_;  // the sound draws, while archive_ holds damaged ones
    // Files this run could not read are never saved over.
    enum class TFileState { NotRead, Read, Unreadable };
    TFileState drawsState_ = TFileState::NotRead;
    bool CheckNewDraw(const TDrawRecord& draw);
    int drawsOffset_ = 0;
    bool sortedDraws_ = false;
    bool colorDraws_ = true;
    TConfigData config_;
    TCombsGenerateParams generateDefaults_;
    TShreddingConfig shredding_;
    std::unique_ptr<OnlineClient> online_;
    std::unique_ptr<ScriptLibrary> library_;
    std::unique_ptr<SystemsCatalogue> systems_;
    TStatList stats_;
    TCombList combs_;
    TCombList undo_;
    std::vector<TFilterLogEntry> filterLog_;
    std::vector<std::string> scenario_;
    int bufferOffset_ = -1;
    int bufferDraws_ = -1;
    uint32_t totalCombs_ = 0;
    TMatchTable matchTable_;
    std::unique_ptr<TRegulars> regulars_;
    std::unique_ptr<TRatingsBook> ratings_;
    std::unique_ptr<TStakesBook> stakes_;
};

// What the regular stakes read from the workspace at this moment.
TRegularsContext RegularsContext(Workspace& ws);

}  // namespace tessara
