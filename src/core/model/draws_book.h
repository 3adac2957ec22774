#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/host.h"
#include "base/ini_file.h"
#include "model/draw_archive.h"

namespace tessara {

// The draws file as the user keeps it: the archive with damaged records too
// (they are shown so that they can be mended), its editing commands, the
// draws offset and the display options of the draws list. Analysis never
// reads it directly but through TAnalysisArchive, which sees the sound draws
// only. The commands show their own messages and return false on failure.
class TDrawsBook {
  public:
    TDrawsBook(Host& host, const ViewState& view, std::string path);

    const TDrawArchive& Archive() const { return archive_; }
    TDrawArchive& Archive() { return archive_; }
    const std::string& Path() const { return path_; }

    void Load();
    // False (after one message) when the draws file could not be read at
    // start: the archive in memory is then not the file's, and saving it
    // would lose the draws the file holds.
    bool Writable();
    bool Save();
    // Appends a draw from the draw dialog, saves and refreshes the views.
    bool AddCommand(const TDrawRecord& draw);
    // Replaces the draw at an archive index, saves and refreshes the views.
    bool ReplaceCommand(int index, const TDrawRecord& draw);
    // Deletes draws by their numbers, visited in the given order (the list
    // passes its selected rows from the bottom up). Asks the deletion question
    // first; false when refused or failed.
    bool DeleteCommand(const std::vector<int>& drawNumbers);
    // CSV exchange through files; the path is shown in the status texts.
    bool ImportCommand(const std::string& path);
    bool ExportCommand(const std::string& path);
    void Clear() { archive_.Clear(); }

    // The draws offset: every analysis can run as if the archive ended this
    // many draws earlier. Kept within 0..count-1.
    int Offset() const { return offset_; }
    void SetOffset(int offset);
    int NextDrawNo() const { return archive_.NextDrawNo(offset_); }

    // Status panel texts of the archive.
    std::string StatusText() const;
    std::string NextDrawStatusText() const;
    std::string NextDrawResultText() const { return archive_.NextDrawResultText(offset_); }

    // Display options of the draws list, kept in the view-state file.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);
    bool Colored() const { return colored_; }
    void SetColored(bool on);
    void LoadViewOptions(const IniFile& ini);

    // The number masks of the latest n draws at the offset, sorted.
    std::vector<uint64_t> LastDrawMasks(int n) const;
    // Draws with exactly these six numbers, newest first, at most 26 lines.
    std::vector<std::string> FindComb(const TCombination& comb) const;
    void ShowCombCommand(const TCombination& comb);

  private:
    bool CheckNewDraw(const TDrawRecord& draw);
    void ClampOffset();

    Host& host_;
    const ViewState& view_;
    std::string path_;
    TDrawArchive archive_;
    // A file this run could not read is never saved over.
    enum class TFileState { NotRead, Read, Unreadable };
    TFileState state_ = TFileState::NotRead;
    int offset_ = 0;
    bool sorted_ = false;
    bool colored_ = true;
};

}  // namespace tessara
