#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/config.h"
#include "base/host.h"
#include "base/ini_file.h"
#include "model/draw_archive.h"
#include "stakes/stake_logs.h"
#include "stakes/stakes_file.h"
#include "stakes/stakes_grid.h"

namespace tessara {

class TCombList;
class TRatingsBook;
class TRegulars;

inline constexpr const char* StakesFileName = "Tessara_6x42.lsk";

// The message when the stakes file cannot be locked; it names the data
// folder where the text used to give an example of a protected folder.
std::string MsgExclusiveAccess(const std::string& dataDir);

// The stakes book of the data folder: the stakes file (which is also the
// exclusive hold on the folder), checking with its redo record, the stake
// logs, what the stakes grid shows and the options of the stakes tab.
//
// Two kinds of operations. Steps do one thing and show a message when it
// fails: Append, AppendShown, AppendSeparator, EraseRows, EraseMatching,
// Check. Commands are what a menu or a command line calls; they ask, show
// busy states, check the new stakes and refresh the grid: AddStake,
// AddStakesForCombs, DeleteRows, DeleteMatching, DeleteAll, CheckAll.
// Both return false (or -1) after a failure.
class TStakesBook {
  public:
    // What the check reads the draws from, asked at every check.
    using TArchiveSource = std::function<const TDrawArchive&()>;
    // The book checks into ratings, and the start replays the redo record
    // of regulars along with its own.
    TStakesBook(Host& host, std::string dataDir, const ViewState& view, const TConfigData& config,
                TArchiveSource archive, TRatingsBook& ratings, TRegulars& regulars);

    // The exclusive hold on the data folder (the stakes file). Shows the
    // exclusive-access message and returns false when another copy holds it.
    bool Open();
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // Start-up: opens the file, empties one of an outdated version (keeping
    // a copy of it beside) and refreshes the grid. False ends the start-up.
    bool Load();
    // Shutdown: closes the file.
    bool Save();
    bool Reopen();
    bool HasStakes() const { return file_.HasStakes(); }
    int64_t Count() const;
    TStakesFile& File() { return file_; }
    const TStakesFile& File() const { return file_; }

    // Records. On a failed read the record is all zero.
    bool Read(TStakeOrigin origin, int64_t index, TStakeRecord& record) const;
    bool Write(TStakeOrigin origin, int64_t index, const TStakeRecord& record);
    bool Find(int draw, const TStakeNumbers& numbers) const;
    // The number of the last checked draws found (at most n), -1 after a
    // failure; start receives the record to read forward from.
    int SeekLastCheckedDraws(int n, int64_t& start) const;
    TMoney Cost(int count, int matches) const;

    // Steps.
    bool Append(const TStakeRecord& record, int drawCount);
    // One stake of a batch: appends it and moves the grid (to the last row
    // unless a bulk batch runs with scrolling off).
    bool AppendShown(const TStakeRecord& record, int drawCount, bool bulk);
    void AppendSeparator();
    // Records first..last (0-based, inclusive) go; everything else stays.
    bool EraseRows(int64_t first, int64_t last);
    // Mode 0..4 as StakeConditionCaption, value 0..6; separators stay.
    bool EraseMatching(int mode, int value);
    // Checks every unchecked stake whose draw is in the archive; the ratings
    // are updated, sorted in the window's order and saved, and after a
    // change the file is read anew. False when nothing was checked.
    bool Check(int* checkedCount = nullptr);
    // Finishes a check that a killed process left unfinished (its redo
    // record in the data folder); true when there was nothing left or it
    // was finished.
    bool ReplayCheckJournal();
    // Called after the redo record is written and after each record the
    // check writes in place; lets a test stop the process there.
    using CheckHook = std::function<void(int64_t written)>;
    void SetCheckHook(CheckHook hook) { checkHook_ = std::move(hook); }
    // Whether a command that adds stakes may begin: the file is open for
    // writing, the ratings that its check will rewrite were read, and the
    // data folder takes new files. Shows one message and returns false
    // otherwise, before anything is changed.
    bool Writable();
    // Runs append (which adds stakes and shows its own message on failure);
    // when it fails, the file is cut back to what it held before, so that a
    // retry does not add the stakes twice, and the user is told.
    bool AppendOrNone(const std::function<bool()>& append);

    // Commands.
    bool AddStake(const TStakeRecord& record, int drawCount);
    // One prefilled stake per combination of the rows of combs with this
    // draw, count of draws and comment; stops at the first failure, checks
    // once when the last one succeeded.
    bool AddStakesForCombs(const TCombList& combs,
                           const std::vector<std::pair<int64_t, int64_t>>& rows, int draw,
                           int drawCount, const std::string& comment);
    bool DeleteRows(int64_t first, int64_t last);
    bool DeleteMatching(int mode, int value);
    bool DeleteAll();
    bool CheckAll();

    // What the stakes grid shows: rows are records from 0 (a row past the
    // file reads as an empty record, without a message).
    void ResetGrid();
    void RefreshGrid(bool refresh, bool scrollToLast);
    const TStakesGridState& Grid() const { return grid_; }
    TStakeRecord AtRow(int64_t row) const;

    // Options of the stakes tab, stored at once.
    bool LogEnabled() const { return logEnabled_; }
    void SetLogEnabled(bool on);
    bool ScrollEnabled() const { return scroll_; }
    void SetScrollEnabled(bool on);
    bool CheckOnLine() const { return checkOnLine_; }
    void SetCheckOnLine(bool on);
    void LoadOptions(const IniFile& ini);
    // The stake logs, one per number of matches.
    void WriteLog(const TStakeRecord& record);
    bool DeleteLogs();
    void SetLogLimit(int64_t bytes) { logLimit_ = bytes; }

  private:
    std::string PathOf(const std::string& fileName) const;
    // The check itself; Check adds the reading anew and the save.
    bool CheckOnce(int* checkedCount);

    Host& host_;
    std::string dataDir_;
    const ViewState& view_;
    const TConfigData& config_;
    TArchiveSource archive_;
    TRatingsBook& ratings_;
    TRegulars& regulars_;
    TStakesFile file_;
    TStakesGridState grid_;
    CheckHook checkHook_;
    bool logEnabled_ = false;
    bool scroll_ = true;
    bool checkOnLine_ = true;
    int64_t logLimit_ = StakeLogMaxSize;
};

}  // namespace tessara
