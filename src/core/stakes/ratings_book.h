#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/host.h"
#include "base/ini_file.h"
#include "stakes/ratings.h"

namespace tessara {

class TStakesFile;
class TStatList;

// The ratings of the data folder: the rows in memory, their file, the order
// the window shows them in and the efficiency mode. The operations show
// their own messages and return false after a failure.
class TRatingsBook {
  public:
    // path is the ratings file; the view state keeps the sort order and the
    // efficiency mode.
    TRatingsBook(Host& host, const ViewState& view, std::string path);

    const TRatings& List() const { return rows_; }
    const std::string& Path() const { return path_; }
    void Update(const TStakeRecord& stake) { rows_.Update(stake); }
    void Clear() { rows_.Clear(); }

    // Reads the file into memory (sorted as the window shows them, the file
    // itself left as it is). A file that cannot be read is named once and
    // never written over in this run.
    void Load();
    // Loads the ratings unless this run has; false (after one message) when
    // the file could not be read, so that nothing that would rewrite it
    // goes on.
    bool EnsureLoaded();
    bool Save();
    // Sorts by a view column (nothing for a negative one) and saves.
    void Sort(int column, bool descending);
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDesc_; }
    // Recomputes the rows from the checked stakes of the file (asking first
    // when rows exist).
    bool Refresh(const TStakesFile& stakes);
    bool Export(const std::string& path);
    // Hands append the scenario line of each row (indices of List(), any
    // order, each once); the number of lines handed over.
    int ToScript(std::vector<int> rows, const TStatList& stats,
                 const std::function<void(const std::string&)>& append);
    int EffMode() const { return effMode_; }
    void SetEffMode(int mode);
    std::string StatusText() const;
    // The sort order and the efficiency mode from the view-state file.
    void LoadOptions(const IniFile& ini);

    // The stakes book's check: the rows after it become the file's, bytes
    // being their file. Throw Error when the file cannot be written.
    void StoreChecked(TRatings rows, const std::string& bytes);
    // The same for a check finished from its redo record, which holds the
    // file's bytes only.
    void StoreReplayed(const std::string& bytes);

  private:
    void WriteBytes(const std::string& bytes);

    Host& host_;
    const ViewState& view_;
    std::string path_;
    TRatings rows_;
    // A file this run could not read is never saved over.
    enum class TFileState { NotRead, Read, Unreadable };
    TFileState state_ = TFileState::NotRead;
    // The bytes last written to the file, so that a save of the same rows
    // (a check followed by the sort) writes nothing.
    std::optional<std::string> saved_;
    int effMode_ = 1;
    int sortColumn_ = RatingDefaultSortColumn;
    bool sortDesc_ = true;
};

}  // namespace tessara
