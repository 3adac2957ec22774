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
#include "base/settings.h"
#include "combs/comb_list.h"
#include "combs/working_list.h"
#include "model/analysis_archive.h"
#include "model/draw_archive.h"
#include "model/draws_book.h"
#include "model/game.h"
#include "online/online_client.h"
#include "online/script_library.h"
#include "online/systems_catalogue.h"
#include "scenario/scenario_script.h"
#include "stakes/ratings.h"
#include "stakes/regulars.h"
#include "stakes/stake_logs.h"
#include "stakes/stakes_file.h"
#include "stakes/stakes_grid.h"
#include "stats/stat_list.h"
#include "stats/stat_source.h"

namespace tessara {

inline constexpr const char* StakesFileName = "Tessara_6x42.lsk";

// The message when the stakes file cannot be locked; it names the data
// folder where the text used to give an example of a protected folder.
std::string MsgExclusiveAccess(const std::string& dataDir);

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

    // The exclusive hold on the data folder (the stakes file). Shows the
    // exclusive-access message and returns false when another copy holds it.
    bool OpenStakesFile();
    void CloseStakesFile();
    bool StakesFileOpen() const { return stakes_.IsOpen(); }

    // The stakes file (workspace_stakes.cpp). The operations show their own
    // messages and return false (or -1) after a failure.
    // Start-up: opens the file, empties one of an outdated version (keeping
    // a copy of it beside) and refreshes the grid. False ends the start-up.
    bool LoadStakesFile();
    // Shutdown: closes the file.
    bool SaveStakesFile();
    bool ReopenStakesFile();
    bool HasStakes() const { return stakes_.HasStakes(); }
    int64_t StakesCount() const;
    TStakesFile& StakesFile() { return stakes_; }
    const TStakesFile& StakesFile() const { return stakes_; }
    // On failure the record is all zero.
    bool ReadStake(TStakeOrigin origin, int64_t index, TStakeRecord& record) const;
    bool WriteStake(TStakeOrigin origin, int64_t index, const TStakeRecord& record);
    bool FindStake(int draw, const TStakeNumbers& numbers) const;
    bool AppendStake(const TStakeRecord& record, int drawCount);
    void AppendSeparator();
    // The number of the last checked draws found (at most n), -1 after a
    // failure; start receives the record to read forward from.
    int SeekLastCheckedDraws(int n, int64_t& start) const;
    // Records first..last (0-based, inclusive) go; everything else stays.
    bool DeleteSelectedStakes(int64_t first, int64_t last);
    // Mode 0..4 as StakeConditionCaption, value 0..6; separators stay.
    bool DeleteStakesByCondition(int mode, int value);
    TMoney StakeCost(int count, int matches) const;

    // Checking: every unchecked stake whose draw is in the archive; the
    // ratings are updated, sorted in the window's order and saved.
    bool CheckStakes(int* checkedCount = nullptr);
    // Checks, and after a change reopens the stakes file and tells the views.
    bool CheckStakesAndUpdate(int* checkedCount = nullptr);
    // Finishes a check that a killed process left unfinished (its redo
    // record in the data folder); true when there was nothing left or it
    // was finished.
    bool ReplayCheckJournal();
    // Called after the redo record is written and after each record the
    // check writes in place; lets a test stop the process there.
    using CheckHook = std::function<void(int64_t written)>;
    void SetCheckHook(CheckHook hook) { checkHook_ = std::move(hook); }

    // Whether a command that adds stakes may begin: the stakes file is open
    // for writing, the ratings that its check will rewrite were read, and
    // the data folder takes new files. Shows one message and returns false
    // otherwise, before anything is changed.
    bool StakesWritable();
    // Runs append (which adds stakes and shows its own message on failure);
    // when it fails, the stakes file is cut back to what it held before, so
    // that a retry does not add the stakes twice, and the user is told.
    bool AppendStakesOrNone(const std::function<bool()>& append);

    // The commands of the stakes tab, with their questions and busy states.
    TStakeRecord PrefillManualStake(const TCombination* comb) const;
    bool CreateStake(const TStakeRecord& record, int drawCount);
    bool CreateStakes(const TStakeRecord& record, int drawCount, bool bulk);
    // One prefilled stake per combination of the rows (or of the whole
    // list) with this draw, count of draws and comment; stops at the first
    // failure, checks once when the last one succeeded.
    bool AddStakesForCombs(const TRowRanges& rows, int draw, int drawCount,
                           const std::string& comment);
    bool AddStakesForAllCombs(int draw, int drawCount, const std::string& comment);
    bool DeleteStakes(int64_t first, int64_t last);
    bool DeleteStakesWhere(int mode, int value);
    bool ClearStakes();
    bool CheckStakesManual();

    // What the stakes grid shows: rows are records from 0 (a row past the
    // file reads as an empty record, without a message).
    void ResetStakesGrid();
    void RefreshStakesGrid(bool refresh, bool scrollToLast);
    const TStakesGridState& StakesGrid() const { return stakesGrid_; }
    TStakeRecord StakeAtRow(int64_t row) const;

    // Options of the stakes tab, stored at once.
    bool StakesLogEnabled() const { return stakesLogEnabled_; }
    void SetStakesLogEnabled(bool on);
    bool StakesScrollEnabled() const { return stakesScroll_; }
    void SetStakesScrollEnabled(bool on);
    bool StakesCheckOnLine() const { return stakesCheckOnLine_; }
    void SetStakesCheckOnLine(bool on);
    // The stake logs, one per number of matches.
    void WriteStakeLog(const TStakeRecord& record);
    bool DeleteStakeLogs();
    void SetStakeLogLimit(int64_t bytes) { stakeLogLimit_ = bytes; }

    // Ratings (workspace_ratings.cpp).
    const TRatings& Ratings() const { return ratings_; }
    void UpdateRating(const TStakeRecord& stake) { ratings_.Update(stake); }
    // Reads the file into memory (sorted as the window shows them, the file
    // itself left as it is). A file that cannot be read is named once and
    // never written over in this run.
    void LoadRatings();
    // Loads the ratings unless this run has; false (after one message) when
    // the file could not be read, so that nothing that would rewrite it
    // goes on.
    bool EnsureRatingsLoaded();
    bool SaveRatings();
    // Sorts by a view column (nothing for a negative one) and saves.
    void SortRatings(int column, bool descending);
    int RatingsSortColumn() const { return ratingsSortColumn_; }
    bool RatingsSortDescending() const { return ratingsSortDesc_; }
    // Recomputes the rows from the current stakes (asking first when rows
    // exist).
    bool RatingsRefresh();
    void ClearRatings() { ratings_.Clear(); }
    bool ExportRatings(const std::string& path);
    // Appends the scenario lines that rows (indices of Ratings()) stand for;
    // the number of lines appended.
    int RatingsToScript(std::vector<int> rows);
    int RatingsEffMode() const { return ratingsEffMode_; }
    void SetRatingsEffMode(int mode);
    std::string RatingsStatusText() const;

    // The regular stakes and their file.
    TRegulars& Regulars() { return *regulars_; }
    const TRegulars& Regulars() const { return *regulars_; }

    // The draws file with its commands, the offset and the display options.
    TDrawsBook& DrawsBook() { return *draws_; }
    const TDrawsBook& DrawsBook() const { return *draws_; }
    // What statistics, filters and checks read: the sound draws of the book.
    // Handed out only through here, which points the statistic list at them.
    TAnalysisArchive& AnalysisArchive();

    // The configuration.
    TSettings& Settings() { return *settings_; }
    const TSettings& Settings() const { return *settings_; }

    // The statistic registry with the favourites file.
    TStatList& Stats() { return stats_; }
    // The pieces the value table and the prefetch files read.
    TStatSource StatSource();
    const TStatList& Stats() const { return stats_; }
    std::string FavouritesFile() const { return PathOf(std::string(ProgramName) + ".flt"); }
    // First registration at start-up: register and read the favourites file.
    void RegisterStats();
    // After a change of the configuration or the favourites: the favourites
    // are saved, the methods registered anew and the favourites read back.
    void ReregisterStats();
    bool SaveFavourites() { return stats_.SaveNames(host_, FavouritesFile(), true, false); }

    // The combination list, its undo copy, the operations log and the buffer.
    TWorkingList& List() { return *list_; }
    const TWorkingList& List() const { return *list_; }

    // The current scenario's lines and their file.
    TScenarioScript& Scenario() { return *scenario_; }
    const TScenarioScript& Scenario() const { return *scenario_; }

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

    // Reads the option keys of the view-state file; throws Error.
    void LoadViewOptions();
    void LoadStakesOptions(const IniFile& ini);

    // Still called by the scenario engine; they go when it takes the areas.
    const TCombList& Combs() const { return list_->Combs(); }
    TCombList& Combs() { return list_->Combs(); }
    int64_t CombsCount() const { return list_->Count(); }
    const TCombList& Undo() const { return list_->Undo(); }
    TCombList& Undo() { return list_->Undo(); }
    void AddFilterLogEntry(bool removes, const std::string& caption, const std::string& value,
                           int64_t count = -1) {
        list_->AddLogEntry(removes, caption, value, count);
    }
    void AddUndoLogEntry(int64_t count = -1) { list_->AddUndoLogEntry(count); }
    void ClearFilterLog() { list_->ClearLog(); }
    bool GenerateCombs(bool interactive, const TCombsGenerateParams& params) {
        return list_->Generate(interactive, params);
    }
    void RestoreUndoCopy(bool showStatus) { list_->RestoreUndoCopy(showStatus); }
    void MoveListToUndo() { list_->MoveListToUndo(); }
    void DropUndo() { list_->DropUndo(); }
    void DeleteCombsBuffer() { list_->DeleteBuffer(); }
    void RemoveLastDraws(int n) { list_->RemoveLastDraws(n, draws_->LastDrawMasks(n)); }
    std::vector<uint64_t> LastDrawMasks(int n) const { return draws_->LastDrawMasks(n); }
    static std::string RemovingDrawsStatus(int n) { return TWorkingList::RemovingDrawsStatus(n); }
    static constexpr const char* LastDrawsCaption = TWorkingList::LastDrawsCaption;
    const TDrawArchive& Archive() const { return draws_->Archive(); }
    int DrawsOffset() const { return draws_->Offset(); }
    void SetDrawsOffset(int offset) { draws_->SetOffset(offset); }
    int NextDrawNo() const { return draws_->NextDrawNo(); }
    bool SortedDraws() const { return draws_->Sorted(); }
    const TConfigData& Config() const { return settings_->Config(); }
    const TCombsGenerateParams& GenerateDefaults() const { return settings_->GenerateDefaults(); }
    bool PrefetchsEnabled() const { return settings_->PrefetchsEnabled(); }

  private:
    Host& host_;
    std::string dataDir_;
    ViewState viewState_;
    std::unique_ptr<TSettings> settings_;
    std::unique_ptr<TDrawsBook> draws_;
    std::unique_ptr<TAnalysisArchive> analysis_;
    // Files this run could not read are never saved over.
    enum class TFileState { NotRead, Read, Unreadable };
    TFileState ratingsState_ = TFileState::NotRead;
    std::unique_ptr<OnlineClient> online_;
    std::unique_ptr<ScriptLibrary> library_;
    std::unique_ptr<SystemsCatalogue> systems_;
    TStatList stats_;
    std::unique_ptr<TWorkingList> list_;
    std::unique_ptr<TScenarioScript> scenario_;
    uint32_t totalCombs_ = 0;
    TMatchTable matchTable_;
    TStakesFile stakes_;
    TStakesGridState stakesGrid_;
    TRatings ratings_;
    // The bytes this workspace last wrote to the ratings file, so that a
    // save of the same rows (a check followed by the sort) writes nothing.
    std::optional<std::string> savedRatings_;
    CheckHook checkHook_;
    bool stakesLogEnabled_ = false;
    bool stakesScroll_ = true;
    bool stakesCheckOnLine_ = true;
    int64_t stakeLogLimit_ = StakeLogMaxSize;
    int ratingsEffMode_ = 1;
    int ratingsSortColumn_ = RatingDefaultSortColumn;
    bool ratingsSortDesc_ = true;
    std::unique_ptr<TRegulars> regulars_;
};

}  // namespace tessara
