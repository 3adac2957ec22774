#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/config.h"
#include "base/host.h"
#include "base/messages.h"
#include "combs/comb_list.h"

namespace tessara {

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

// What one filtering step writes into the operations log.
struct TListStep {
    bool Removes = true;
    std::string Caption;
    std::string Value;
    // An empty undo copy empties the list and logs nothing.
    bool SkipEmpty = false;
};

// Writes the rows to keep of from[0..count) into to and returns how many.
using TKeepFn = std::function<int64_t(const TCombination* from, int64_t count, TCombination* to)>;

// The working list of combinations, its undo copy (the list before the last
// operation), the operations log and the buffer file. Members named
// ...Command are the user's commands: they show their busy state, take the
// undo copy and report failures themselves; the others are the plain steps.
class TWorkingList {
  public:
    TWorkingList(Host& host, std::string bufferFile);
    Host& GetHost() const { return host_; }

    const TCombList& Combs() const { return combs_; }
    TCombList& Combs() { return combs_; }
    int64_t Count() const { return combs_.Count(); }
    const TCombList& Undo() const { return undo_; }
    TCombList& Undo() { return undo_; }
    int64_t UndoCount() const { return undo_.Count(); }
    const std::vector<TFilterLogEntry>& Log() const { return log_; }
    std::string StatusText() const;

    // The count shown is the list's own unless given (a step worked out
    // from counts before the list is rewritten).
    void AddLogEntry(bool removes, const std::string& caption, const std::string& value,
                     int64_t count = -1);
    void AddUndoLogEntry(int64_t count = -1);
    void RemoveLastLogEntry();
    void ClearLog();

    void Reserve(int64_t capacity, int64_t count) { combs_.Reserve(capacity, count); }
    void Clear() { combs_.Clear(); }
    // Builds a new list; interactive shows progress, clears the log and
    // empties the undo copy. False after an error (the partial list stays).
    bool Generate(bool interactive, const TCombsGenerateParams& params);

    // Throws Error when memory for the copy cannot be found.
    void MakeUndoCopy(bool showStatus);
    // The same for a command: the error is shown and false returned.
    bool TakeUndoCopyCommand();
    void RestoreUndoCopy(bool showStatus);
    void DropUndo() { undo_.SetCount(0); }
    void ReserveUndo(int64_t capacity, int64_t count) { undo_.Reserve(capacity, count); }
    void ClearUndo() { undo_.Clear(); }

    // One filtering: the list is rewritten from the undo copy by keep and
    // the step is logged, so that no filter can forget either. False when
    // an empty undo copy was skipped.
    bool FilterStep(const TListStep& step, const TKeepFn& keep);

    // The buffer file caches one list for (offset, excluded draws).
    bool SaveBuffer(int offset, int draws);
    bool LoadBuffer(int offset, int draws);
    void DeleteBuffer();
    void ResetBufferKey() { bufferOffset_ = bufferDraws_ = -1; }
    const std::string& BufferFile() const { return bufferFile_; }

    // List files.
    bool LoadFile(const std::string& file);
    bool SaveFile(const std::string& file);
    bool OpenFileCommand(const std::string& file);
    bool SaveFileCommand(const std::string& file);
    bool UndoCommand();

    std::string ClipboardText(const TRowRanges& rows) const;
    bool PasteCommand(std::string_view text);

    // Removes the combinations equal to one of the draws (their number
    // masks, sorted) from the undo copy: the last n draws of the archive.
    void RemoveLastDraws(int n, const std::vector<uint64_t>& drawMasks);
    bool ExcludeLastDrawsCommand(int n, const std::vector<uint64_t>& drawMasks);
    static std::string RemovingDrawsStatus(int n);
    static constexpr const char* LastDrawsCaption = "Последние тиражи";
    void RemoveRows(const TRowRanges& rows);
    bool DeleteRowsCommand(const TRowRanges& rows);

    bool Contains(const TCombination& comb) const;
    int ShowDistinctNumbersCommand();

  private:
    Host& host_;
    std::string bufferFile_;
    TCombList combs_;
    TCombList undo_;
    std::vector<TFilterLogEntry> log_;
    int bufferOffset_ = -1;
    int bufferDraws_ = -1;
};

}  // namespace tessara
