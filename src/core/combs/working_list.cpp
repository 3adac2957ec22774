// The working list: generation, the undo copy, the buffer file, list files,
// the clipboard text, deletions and queries.
#include "combs/working_list.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>

#include "base/messages.h"
#include "model/error.h"
#include "model/files.h"
#include "model/format.h"
#include "model/game.h"
#include "stats/parallel_filter.h"

namespace tessara {

namespace {

// The same status text serves as the busy caption of the paste and the distinct-number count, and,
// without its trailing dots, as the prefix of their progress texts.
constexpr const char* kWait = StatusPleaseWait;

// Shows "text ( завершено N % )..." about a hundred times over a pass.
class Progress {
  public:
    // The step is at least 1, so the modulo in At and the loops that step by it never use zero; a
    // total under 100 reports at every index.
    Progress(Host& host, std::string prefix, int64_t total)
        : host_(host),
          prefix_(std::move(prefix)),
          total_(total),
          step_(std::max<int64_t>(total / 100, 1)) {}
    void At(int64_t i) {
        // Shown only at whole steps; total_ above zero keeps Show from dividing by zero.
        if (i % step_ == 0 && total_ > 0) Show(i);
    }
    // The same for a pass that reports where it is now and then: shown
    // whenever another hundredth of the work is done.
    void Reached(int64_t i) {
        // Skips calls until next_, the start of the next hundredth. With total 1000 (step 10),
        // Reached(0) shows 0 % and sets next_ to 10, Reached(7) is skipped, and Reached(23) shows
        // 2 % and sets next_ to 30.
        if (i < next_ || total_ <= 0) return;
        Show(i);
        next_ = i - i % step_ + step_;
    }

  private:
    void Show(int64_t i) {
        // Index i counts as done, so i = 990 of 1000 shows 99 % (99.1 rounded by %.0f).
        host_.ShowStatus(prefix_ + FormatTemplate(" ( завершено %.0f %% )...",
                                                  {static_cast<double>(i + 1) * 100.0 / total_}));
    }

    Host& host_;
    std::string prefix_;
    int64_t total_;
    int64_t step_;
    int64_t next_ = 0;
};

// The prefix of the progress texts of the copy and the paste.
std::string WaitPrefix() {
    // Strips the trailing dots so that the progress suffix, which ends in its own "...", does not
    // follow a second run of dots.
    std::string s = kWait;
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Cursor only moves forward, so the rows must be ascending and the calls must come with rising r;
// one pass over the list then costs rows plus count. With rows {(2,4),(7,7)} and r = 5, the cursor
// passes (2,4), and (7,7) starts after 5, so the answer is false.
bool InRanges(const TRowRanges& rows, size_t& cursor, int64_t r) {
    while (cursor < rows.size() && rows[cursor].second < r) ++cursor;
    return cursor < rows.size() && rows[cursor].first <= r;
}

}  // namespace

TWorkingList::TWorkingList(Host& host, std::string bufferFile)
    : host_(host), bufferFile_(std::move(bufferFile)) {}

std::string TWorkingList::StatusText() const {
    return fmt::format("Комбинаций: {}", combs_.Count());
}

void TWorkingList::AddLogEntry(bool removes, const std::string& caption, const std::string& value,
                               int64_t count) {
    // A negative count takes the list's current size, so callers log after the list is rewritten,
    // as FilterStep does.
    log_.push_back({caption, value, count < 0 ? combs_.Count() : count,
                    removes ? TLogIcon::Exclude : TLogIcon::Include});
    host_.Notify(Change::List);
}

void TWorkingList::AddUndoLogEntry(int64_t count) {
    log_.push_back({CaptionUndoLast, "", count < 0 ? combs_.Count() : count, TLogIcon::Undo});
    host_.Notify(Change::List);
}

void TWorkingList::RemoveLastLogEntry() {
    // The list is notified even when the log was already empty.
    if (!log_.empty()) log_.pop_back();
    host_.Notify(Change::List);
}

void TWorkingList::ClearLog() {
    log_.clear();
    host_.Notify(Change::List);
}

bool TWorkingList::Generate(bool interactive, const TCombsGenerateParams& params) {
    std::unique_ptr<BusyGuard> busy;
    if (interactive) busy = std::make_unique<BusyGuard>(host_, "Генерация возможных комбинаций...");
    // The buffer is kept but the count is reset, so both the file load and the generation append
    // to an empty list.
    combs_.SetCount(0);
    bool ok = true;
    try {
        if (params.Mode == gmFromFile) {
            // The error is shown there; the generation has failed.
            ok = LoadFile(params.Parameters);
        } else {
            // Only modes 1 to 3 read "my numbers"; the full mode and any other value get an
            // all-false set.
            const TNumberSet mine = params.Mode >= 1 && params.Mode <= 3
                                        ? ParseMyNumbers(params.Parameters)
                                        : TNumberSet{};
            GenerateCombinations(combs_, params.Mode, mine);
        }
    } catch (const std::bad_alloc&) {
        host_.ShowError("Ошибка генерации файла комбинаций!\r\rНедостаточно памяти");
        ok = false;
    } catch (const Error& e) {
        host_.ShowError(std::string("Ошибка генерации файла комбинаций!\r\r") + e.what());
        ok = false;
    }
    if (interactive && ok) {
        log_.clear();
        // Grows the undo buffer to the new list's size with no entries; being not zero-filled, it
        // costs no memory until a copy is taken, and FilterStep later sizes the list from this
        // capacity.
        undo_.Reserve(combs_.Count(), 0);
    }
    host_.Notify(Change::List);
    return ok;
}

void TWorkingList::MakeUndoCopy(bool showStatus) {
    std::unique_ptr<BusyGuard> busy;
    if (showStatus) busy = std::make_unique<BusyGuard>(host_, "Создание файла отката...");
    try {
        undo_.CopyFrom(combs_);
    } catch (const std::bad_alloc&) {
        // Releases the undo buffer and rethrows as Error, which the ...Command callers catch and
        // show.
        undo_.Clear();
        throw Error("Недостаточно памяти для копии списка комбинаций");
    }
    host_.Notify(Change::List);
}

void TWorkingList::RestoreUndoCopy(bool showStatus) {
    std::unique_ptr<BusyGuard> busy;
    if (showStatus) busy = std::make_unique<BusyGuard>(host_, "Отмена изменений...");
    try {
        combs_.CopyFrom(undo_);
    } catch (const std::bad_alloc&) {
        // A failed restore leaves the list released and empty rather than partly copied.
        combs_.Clear();
        throw Error(MsgNoMemoryForList);
    }
    // Emptying the undo copy after the restore means a second undo finds nothing and UndoCommand
    // returns false.
    undo_.SetCount(0);
    host_.Notify(Change::List);
}

bool TWorkingList::SaveBuffer(int offset, int draws) {
    // The file is taken as current when it was last written for this same key, so nothing is
    // rewritten.
    if (bufferOffset_ == offset && bufferDraws_ == draws) return true;
    const std::string prefix = "Создание буфера комбинаций";
    host_.ShowStatus(prefix + "...");
    bool ok = true;
    try {
        const std::string path = bufferFile_;
        // Written to a temporary file and renamed over the buffer file, so a failure never leaves
        // a half-written buffer under the real name.
        const std::string temp = path + ".tmp~";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw Error(ErrnoText(errno));
        Progress progress(host_, prefix, combs_.Count());
        const int64_t count = combs_.Count();
        const int64_t step = std::max<int64_t>(count / 100, 1);
        // Written in hundredths of the list so that progress can be shown between them; i is
        // always a multiple of step, so At shows at every chunk.
        for (int64_t i = 0; i < count; i += step) {
            const int64_t n = std::min(step, count - i);
            const char* p = reinterpret_cast<const char*>(combs_.Data() + i);
            size_t left = static_cast<size_t>(n) * sizeof(TCombination);
            while (left > 0) {
                const ssize_t w = ::write(fd, p, left);
                // An interrupted write is retried, and a short write continues from where it
                // stopped.
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) {
                    const int err = errno;
                    ::close(fd);
                    ::unlink(temp.c_str());
                    throw Error(ErrnoText(err));
                }
                p += w;
                left -= static_cast<size_t>(w);
            }
            progress.At(i);
        }
        if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            throw Error(ErrnoText(err));
        }
        // The key is set only after the rename succeeded.
        bufferOffset_ = offset;
        bufferDraws_ = draws;
    } catch (const Error& e) {
        // A failed write leaves no key, so the incomplete file is never read.
        ResetBufferKey();
        host_.ShowError(std::string("Ошибка создания буфера комбинаций!\r\r") + e.what());
        ok = false;
    }
    host_.ShowStatus(std::string());
    return ok;
}

bool TWorkingList::LoadBuffer(int offset, int draws) {
    // Returns false with no message when the key differs or the file is gone; the caller then has
    // to build the list some other way.
    if (bufferOffset_ != offset || bufferDraws_ != draws || !FileExists(bufferFile_)) return false;
    const std::string prefix = "Загрузка буфера комбинаций";
    host_.ShowStatus(prefix + "...");
    bool ok = true;
    try {
        const std::string bytes = ReadFileBytes(bufferFile_);
        // Integer division drops a trailing partial record, so a file of 20 bytes with 6-byte
        // records gives 3 combinations.
        const int64_t count = static_cast<int64_t>(bytes.size() / sizeof(TCombination));
        combs_.Reserve(count, count);
        Progress progress(host_, prefix, count);
        const int64_t step = std::max<int64_t>(count / 100, 1);
        for (int64_t i = 0; i < count; i += step) {
            const int64_t n = std::min(step, count - i);
            std::memcpy(combs_.Data() + i, bytes.data() + i * sizeof(TCombination),
                        static_cast<size_t>(n) * sizeof(TCombination));
            progress.At(i);
        }
    } catch (const std::exception& e) {
        host_.ShowError(std::string("Ошибка загрузки буфера комбинаций!\r\r") + e.what());
        ok = false;
    }
    host_.Notify(Change::List);
    host_.ShowStatus(std::string());
    return ok;
}

void TWorkingList::DeleteBuffer() {
    ResetBufferKey();
    std::error_code ec;
    // The error_code form keeps a missing file from throwing.
    std::filesystem::remove(bufferFile_, ec);
}

bool TWorkingList::LoadFile(const std::string& file) {
    combs_.SetCount(0);
    try {
        const TFileBuffer buffer = ReadFileBuffer(file);
        const std::string_view text = buffer.View();
        Progress progress(host_, fmt::format("Загрузка файла \"{}\"", file),
                          static_cast<int64_t>(text.size()));
        AppendCombsListText(combs_, text,
                            [&](size_t read) { progress.Reached(static_cast<int64_t>(read)); });
        return true;
    } catch (const Error& e) {
        host_.ShowError(fmt::format(MsgReadFileFailed, file, e.what()));
        return false;
    }
}

bool TWorkingList::SaveFile(const std::string& file) {
    try {
        // Formatted in hundredths, so that the window shows how far it is,
        // into room for the longest lines that nothing fills beforehand.
        const int64_t count = combs_.Count(), step = std::max<int64_t>(count / 100, 1);
        // Each line takes at most CombsListLineMax bytes, so count times that is room for the
        // whole text; only the bytes up to end are written.
        TLargeArray<char> text =
            MakeLargeArray<char>(static_cast<size_t>(count) * CombsListLineMax + 1, false);
        char* end = text.get();
        Progress progress(host_, fmt::format("Сохранение файла \"{}\"", file), count);
        for (int64_t i = 0; i < count; i += step) {
            progress.At(i);
            end = FormatCombsListLines(end, combs_.Data() + i, std::min(step, count - i));
        }
        WriteFileAtomic(file, std::string_view(text.get(), static_cast<size_t>(end - text.get())));
        return true;
    } catch (const Error& e) {
        host_.ShowError(fmt::format(MsgWriteToFileFailed, file, e.what()));
        return false;
    }
}

bool TWorkingList::OpenFileCommand(const std::string& file) {
    try {
        // The current list is copied first so that a failed load can restore it; afterwards the
        // undo copy and the log are dropped either way, so opening a file cannot be undone.
        MakeUndoCopy(true);
        BusyGuard busy(host_, fmt::format(StatusLoadingFile, file));
        const bool ok = LoadFile(file);
        if (!ok) RestoreUndoCopy(true);
        DropUndo();
        ClearLog();
        host_.Notify(Change::List);
        return ok;
    } catch (const Error& e) {
        // Reached when the undo copy cannot be taken or restored for lack of memory.
        host_.ShowError(e.what());
        return false;
    }
}

bool TWorkingList::SaveFileCommand(const std::string& file) {
    BusyGuard busy(host_, fmt::format(StatusSavingFile, file));
    return SaveFile(file);
}

bool TWorkingList::UndoCommand() {
    if (UndoCount() == 0) return false;
    try {
        RestoreUndoCopy(true);
    } catch (const Error& e) {
        host_.ShowError(e.what());
        return false;
    }
    RemoveLastLogEntry();
    return true;
}

std::string TWorkingList::ClipboardText(const TRowRanges& rows) const {
    int64_t total = 0;
    // Each range is clipped to the list: with 10 combinations, the range (8,12) counts 2 rows and
    // (-3,1) counts 2.
    for (const auto& [first, last] : rows)
        total += std::max<int64_t>(
            std::min<int64_t>(last + 1, combs_.Count()) - std::max<int64_t>(first, 0), 0);
    // Room for the longest lines, so that the text is never moved.
    std::string text;
    text.reserve(static_cast<size_t>(total) * 25);
    Progress progress(host_, WaitPrefix(), total);
    const int64_t step = std::max<int64_t>(total / 100, 1);
    int64_t done = 0;
    for (const auto& [first, last] : rows) {
        const int64_t b = std::max<int64_t>(first, 0),
                      e = std::min<int64_t>(last + 1, combs_.Count());
        for (int64_t i = b; i < e; i += step) {
            const int64_t n = std::min(step, e - i);
            // Reports the rows already appended before each chunk, so progress reaches at most the
            // start of the last chunk.
            progress.Reached(done);
            AppendClipboardText(text, combs_.Data() + i, n);
            done += n;
        }
    }
    return text;
}

bool TWorkingList::PasteCommand(std::string_view text) {
    BusyGuard busy(host_, kWait);
    // The line count sizes the list in advance, and each line fills the next slot; an empty text
    // leaves the list unchanged.
    const int64_t count = CountTextLines(text);
    if (count == 0) return false;
    bool ok = true;
    try {
        MakeUndoCopy(false);
        combs_.Reserve(count, count);
        try {
            int64_t i = 0;
            Progress progress(host_, WaitPrefix(), count);
            ForEachTextLine(text, [&](std::string_view line) {
                progress.Reached(i);
                // A line that fails to parse throws; the inner handler shows it and puts the
                // previous list back from the undo copy.
                combs_[i++] = ParseCombination(line);
            });
            ClearLog();
        } catch (const Error& e) {
            host_.ShowError(e.what());
            RestoreUndoCopy(true);
            ok = false;
        }
    } catch (const Error& e) {
        host_.ShowError(e.what());
        ok = false;
    }
    // Pasting, successful or not, leaves no undo copy.
    DropUndo();
    host_.Notify(Change::List);
    return ok;
}

bool TWorkingList::TakeUndoCopyCommand() {
    try {
        MakeUndoCopy(true);
        return true;
    } catch (const Error& e) {
        host_.ShowError(e.what());
        return false;
    }
}

bool TWorkingList::FilterStep(const TListStep& step, const TKeepFn& keep) {
    // Sizes the list from the undo copy's capacity, which keep can never exceed, and sets the
    // count to 0; an empty undo copy thus leaves an empty list.
    combs_.Reserve(undo_.Capacity(), 0);
    if (step.SkipEmpty && undo_.Count() == 0) {
        host_.Notify(Change::List);
        return false;
    }
    // The input is the undo copy, so callers must have taken it first, as the ...Command members
    // do.
    combs_.SetCount(keep(undo_.Data(), undo_.Count(), combs_.Data()));
    AddLogEntry(step.Removes, step.Caption, step.Value);
    return true;
}

void TWorkingList::RemoveLastDraws(int n, const std::vector<uint64_t>& drawMasks) {
    BusyGuard busy(host_, RemovingDrawsStatus(n));
    FilterStep({true, LastDrawsCaption, std::to_string(n)},
               [&](const TCombination* from, int64_t count, TCombination* to) {
                   // False because the list need not be in generated order after earlier filters,
                   // so the search over a lexicographic list cannot be used.
                   return RemoveDrawnCombs(from, count, to, drawMasks, false);
               });
}

std::string TWorkingList::RemovingDrawsStatus(int n) {
    return fmt::format("Удаление из списка комбинаций {} последних тиражей...", n);
}

bool TWorkingList::ExcludeLastDrawsCommand(int n, const std::vector<uint64_t>& drawMasks) {
    if (!TakeUndoCopyCommand()) return false;
    RemoveLastDraws(n, drawMasks);
    return true;
}

void TWorkingList::RemoveRows(const TRowRanges& rows) {
    BusyGuard busy(host_, "Удаление выделенных комбинаций...");
    // The log names how many rows go, which is known before they go.
    int64_t removed = 0, next = 0;
    for (const auto& [first, last] : rows) {
        // Overlapping ranges are counted once: with rows (0,3),(2,5) and 10 combinations, the
        // first gives 4, next becomes 4, and the second starts at 4 and gives 2, 6 in all.
        const int64_t b = std::max(first, next), e = std::min(last + 1, undo_.Count());
        if (b < e) removed += e - b;
        next = std::max(next, last + 1);
    }
    FilterStep({true, "Выделенные комбинации", std::to_string(removed)},
               [&](const TCombination* from, int64_t count, TCombination* to) {
                   int64_t kept = 0;
                   size_t cursor = 0;
                   for (int64_t r = 0; r < count; ++r)
                       if (!InRanges(rows, cursor, r)) to[kept++] = from[r];
                   return kept;
               });
}

bool TWorkingList::DeleteRowsCommand(const TRowRanges& rows) {
    if (!TakeUndoCopyCommand()) return false;
    RemoveRows(rows);
    return true;
}

bool TWorkingList::Contains(const TCombination& comb) const {
    // A linear scan over the whole list.
    for (int64_t i = 0; i < combs_.Count(); ++i)
        if (combs_[i] == comb) return true;
    return false;
}

int TWorkingList::ShowDistinctNumbersCommand() {
    int count;
    {
        // The inner block ends the busy state before the message box is shown.
        BusyGuard busy(host_, kWait);
        count = CountDistinctNumbers(combs_.Data(), combs_.Count());
    }
    host_.ShowMessage(
        MessageKind::Information,
        fmt::format("В текущем списке комбинаций содержится {} уникальных номеров", count));
    return count;
}

}  // namespace tessara
