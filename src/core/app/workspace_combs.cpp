// The combination list of the workspace: generation, the undo copy, the
// buffer file, list files, the clipboard text, deletions and queries.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>

#include "app/workspace.h"
#include "model/error.h"
#include "model/files.h"
#include "model/format.h"
#include "stats/parallel_filter.h"

namespace tessara {

namespace {

// The progress texts of the paste and of the distinct-number count start from this text, with
// trailing dots trimmed by WaitPrefix.
constexpr const char* kWait = MsgPleaseWait;

// Shows "text ( завершено N % )..." about a hundred times over a pass.
class Progress {
  public:
    // The step is a hundredth of the total but at least 1, so a total of 1000 gives a step of 10
    // and a total of 50 gives 1.
    Progress(Host& host, std::string prefix, int64_t total)
        : host_(host),
          prefix_(std::move(prefix)),
          total_(total),
          step_(std::max<int64_t>(total / 100, 1)) {}
    void At(int64_t i) {
        // Meant for passes that hand in every index or every chunk start: with a step of 10,
        // indices 0, 10, …, 990 each show a text. A total of zero or less shows nothing.
        if (i % step_ == 0 && total_ > 0) Show(i);
    }
    // The same for a pass that reports where it is now and then: shown
    // whenever another hundredth of the work is done.
    void Reached(int64_t i) {
        // Indices below the next threshold are ignored, so a caller may report as often or as
        // rarely as it likes.
        if (i < next_ || total_ <= 0) return;
        Show(i);
        // The next threshold is the start of the following step: with a step of 10, a report at 37
        // sets it to 40, so the reports from 38 to 39 stay silent.
        next_ = i - i % step_ + step_;
    }

  private:
    void Show(int64_t i) {
        // The percentage counts index i as done, so with a total of 1000, i = 990 shows 99 %.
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
    // Trailing dots are dropped so the progress suffix, which ends in its own dots, does not
    // double them.
    std::string s = kWait;
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// The ranges must be sorted and must not overlap, and r must not decrease between calls. The
// cursor only moves forward, so a whole pass over the rows costs one walk through the ranges.
bool InRanges(const TRowRanges& rows, size_t& cursor, int64_t r) {
    while (cursor < rows.size() && rows[cursor].second < r) ++cursor;
    // With the ranges (2,4) and (8,8), r = 5 moves the cursor past (2,4); since 8 > 5 the row is
    // outside every range.
    return cursor < rows.size() && rows[cursor].first <= r;
}

}  // namespace

std::string Workspace::CombsStatusText() const {
    return fmt::format("Комбинаций: {}", combs_.Count());
}

void Workspace::AddFilterLogEntry(bool removes, const std::string& caption,
                                  const std::string& value, int64_t count) {
    // A negative count means the entry records the list size as it is now, after the operation.
    filterLog_.push_back({caption, value, count < 0 ? combs_.Count() : count,
                          removes ? TLogIcon::Exclude : TLogIcon::Include});
    host_.Notify(Change::List);
}

void Workspace::AddUndoLogEntry(int64_t count) {
    filterLog_.push_back(
        {"Отмена последней операции", "", count < 0 ? combs_.Count() : count, TLogIcon::Undo});
    host_.Notify(Change::List);
}

void Workspace::RemoveLastLogEntry() {
    if (!filterLog_.empty()) filterLog_.pop_back();
    host_.Notify(Change::List);
}

void Workspace::ClearFilterLog() {
    filterLog_.clear();
    host_.Notify(Change::List);
}

// The list is emptied before generating, so a failed generation leaves an empty list rather than a
// partial one.
bool Workspace::GenerateCombs(bool interactive, const TCombsGenerateParams& params) {
    std::unique_ptr<BusyGuard> busy;
    if (interactive) busy = std::make_unique<BusyGuard>(host_, "Генерация возможных комбинаций...");
    combs_.SetCount(0);
    bool ok = true;
    try {
        if (params.Mode == gmFromFile) {
            // The error is shown there; the generation has failed.
            ok = LoadCombsList(params.Parameters);
        } else {
            // Only modes 1 to 3 take the user's own numbers from the parameter text; every other
            // mode gets an empty set.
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
    // Only a successful interactive generation starts a fresh log. The undo copy gets room for the
    // whole new list but holds no rows.
    if (interactive && ok) {
        filterLog_.clear();
        undo_.Reserve(combs_.Count(), 0);
    }
    host_.Notify(Change::List);
    return ok;
}

// On a memory failure the undo copy is cleared and the failure is turned into Error, which is the
// type the callers catch.
void Workspace::MakeUndoCopy(bool showStatus) {
    std::unique_ptr<BusyGuard> busy;
    if (showStatus) busy = std::make_unique<BusyGuard>(host_, "Создание файла отката...");
    try {
        undo_.CopyFrom(combs_);
    } catch (const std::bad_alloc&) {
        undo_.Clear();
        throw Error("Недостаточно памяти для копии списка комбинаций");
    }
    host_.Notify(Change::List);
}

void Workspace::RestoreUndoCopy(bool showStatus) {
    std::unique_ptr<BusyGuard> busy;
    if (showStatus) busy = std::make_unique<BusyGuard>(host_, "Отмена изменений...");
    try {
        // If the copy back fails for lack of memory, the list is cleared rather than left
        // half-restored.
        combs_.CopyFrom(undo_);
    } catch (const std::bad_alloc&) {
        combs_.Clear();
        throw Error("Недостаточно памяти для списка комбинаций");
    }
    // The undo copy is emptied once it has been used, so a second restore has nothing to bring
    // back.
    undo_.SetCount(0);
    host_.Notify(Change::List);
}

// The buffer is keyed by the offset and the draw count it was made for. If both match the stored
// key, the file on disk is taken as current and nothing is written.
bool Workspace::SaveCombsBuffer(int offset, int draws) {
    if (bufferOffset_ == offset && bufferDraws_ == draws) return true;
    const std::string prefix = "Создание буфера комбинаций";
    host_.ShowStatus(prefix + "...");
    bool ok = true;
    try {
        const std::string path = CombsBufferFile();
        // The rows go to a temporary file that is renamed over the buffer only once complete. The
        // buffer path therefore holds either the old file or the whole new one.
        const std::string temp = path + ".tmp~";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw Error(ErrnoText(errno));
        Progress progress(host_, prefix, combs_.Count());
        const int64_t count = combs_.Count();
        const int64_t step = std::max<int64_t>(count / 100, 1);
        // Rows are written a hundredth at a time so the progress text can advance. The inner loop
        // repeats partial writes and retries on EINTR.
        for (int64_t i = 0; i < count; i += step) {
            const int64_t n = std::min(step, count - i);
            const char* p = reinterpret_cast<const char*>(combs_.Data() + i);
            size_t left = static_cast<size_t>(n) * sizeof(TCombination);
            while (left > 0) {
                const ssize_t w = ::write(fd, p, left);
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
        // A failed close or rename removes the temporary file and reports the saved errno.
        if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            throw Error(ErrnoText(err));
        }
        bufferOffset_ = offset;
        bufferDraws_ = draws;
    } catch (const Error& e) {
        // A failed write leaves no key, so the incomplete file is never read.
        ResetCombsBufferKey();
        host_.ShowError(std::string("Ошибка создания буфера комбинаций!\r\r") + e.what());
        ok = false;
    }
    host_.ShowStatus(std::string());
    return ok;
}

bool Workspace::LoadCombsBuffer(int offset, int draws) {
    if (bufferOffset_ != offset || bufferDraws_ != draws || !FileExists(CombsBufferFile()))
        return false;
    const std::string prefix = "Загрузка буфера комбинаций";
    host_.ShowStatus(prefix + "...");
    bool ok = true;
    try {
        const std::string bytes = ReadFileBytes(CombsBufferFile());
        // A trailing partial record is dropped by the integer division. Reserve with equal
        // arguments sizes the list to count, so the chunks below are copied straight into place.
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

void Workspace::DeleteCombsBuffer() {
    // The key is reset before the file is removed, so no later LoadCombsBuffer call can match it.
    // The error_code overload makes a missing file no error.
    ResetCombsBufferKey();
    std::error_code ec;
    std::filesystem::remove(CombsBufferFile(), ec);
}

bool Workspace::LoadCombsList(const std::string& file) {
    // The list text is appended to the list, so clearing first makes a load replace the rows; on
    // failure the list stays empty.
    combs_.SetCount(0);
    try {
        const TFileBuffer buffer = ReadFileBuffer(file);
        const std::string_view text = buffer.View();
        // Progress here is measured in bytes read, not in rows.
        Progress progress(host_, fmt::format("Загрузка файла \"{}\"", file),
                          static_cast<int64_t>(text.size()));
        AppendCombsListText(combs_, text,
                            [&](size_t read) { progress.Reached(static_cast<int64_t>(read)); });
        return true;
    } catch (const Error& e) {
        host_.ShowError(fmt::format("Ошибка чтения файла \"{}\"!\r\r{}", file, e.what()));
        return false;
    }
}

bool Workspace::SaveCombsList(const std::string& file) {
    try {
        // Formatted in hundredths, so that the window shows how far it is,
        // into room for the longest lines that nothing fills beforehand.
        const int64_t count = combs_.Count(), step = std::max<int64_t>(count / 100, 1);
        // The room is the row count times the longest line, plus one, and the pointer advances
        // past each chunk. Only the filled part, up to end, is written, atomically.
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
        host_.ShowError(fmt::format("Ошибка записи в файл \"{}\"!\r\r{}", file, e.what()));
        return false;
    }
}

bool Workspace::OpenCombsList(const std::string& file) {
    try {
        // The current list is saved first, so a failed load can put it back. DropUndo then
        // discards the copy either way, so the opened file cannot be undone.
        MakeUndoCopy(true);
        BusyGuard busy(host_, fmt::format("Загрузка файла \"{}\"...", file));
        const bool ok = LoadCombsList(file);
        if (!ok) RestoreUndoCopy(true);
        DropUndo();
        ClearFilterLog();
        host_.Notify(Change::List);
        return ok;
    } catch (const Error& e) {
        host_.ShowError(e.what());
        return false;
    }
}

bool Workspace::SaveCombsListAs(const std::string& file) {
    BusyGuard busy(host_, fmt::format("Сохранение файла \"{}\"...", file));
    return SaveCombsList(file);
}

bool Workspace::UndoLastOperation() {
    if (UndoCount() == 0) return false;
    try {
        RestoreUndoCopy(true);
    } catch (const Error& e) {
        host_.ShowError(e.what());
        return false;
    }
    // The undo copy and the last log entry go together, so undoing removes the entry of the
    // operation that was undone.
    RemoveLastLogEntry();
    return true;
}

std::string Workspace::CombsClipboardText(const TRowRanges& rows) const {
    int64_t total = 0;
    // Each range is clamped to the list: with 4 rows, the range (-3,5) counts min(6,4) - max(-3,0)
    // = 4 rows.
    for (const auto& [first, last] : rows)
        total += std::max<int64_t>(
            std::min<int64_t>(last + 1, combs_.Count()) - std::max<int64_t>(first, 0), 0);
    // Room for the longest lines, so that the text is never moved.
    std::string text;
    // 25 bytes per row are reserved so appending never reallocates; this assumes no clipboard line
    // is longer.
    text.reserve(static_cast<size_t>(total) * 25);
    Progress progress(host_, WaitPrefix(), total);
    const int64_t step = std::max<int64_t>(total / 100, 1);
    int64_t done = 0;
    for (const auto& [first, last] : rows) {
        const int64_t b = std::max<int64_t>(first, 0),
                      e = std::min<int64_t>(last + 1, combs_.Count());
        for (int64_t i = b; i < e; i += step) {
            const int64_t n = std::min(step, e - i);
            progress.Reached(done);
            AppendClipboardText(text, combs_.Data() + i, n);
            done += n;
        }
    }
    return text;
}

bool Workspace::PasteCombs(std::string_view text) {
    BusyGuard busy(host_, kWait);
    const int64_t count = CountTextLines(text);
    // Empty text returns at once, leaving the list and the undo copy untouched.
    if (count == 0) return false;
    bool ok = true;
    try {
        MakeUndoCopy(false);
        // The list is sized to the line count before parsing, so the indexed writes below land in
        // place.
        combs_.Reserve(count, count);
        try {
            int64_t i = 0;
            Progress progress(host_, WaitPrefix(), count);
            ForEachTextLine(text, [&](std::string_view line) {
                progress.Reached(i);
                combs_[i++] = ParseCombination(line);
            });
            ClearFilterLog();
        } catch (const Error& e) {
            host_.ShowError(e.what());
            RestoreUndoCopy(true);
            ok = false;
        }
    } catch (const Error& e) {
        host_.ShowError(e.what());
        ok = false;
    }
    // The undo copy is dropped whichever way the paste ended, so a paste cannot be undone
    // afterwards.
    DropUndo();
    host_.Notify(Change::List);
    return ok;
}

std::vector<uint64_t> Workspace::LastDrawMasks(int n) const {
    // With n of 0 or less, last stays -1 and the result is empty.
    int first = 0, last = -1;
    if (n > 0) {
        // The draws offset hides the newest draws: with High 99, offset 2 and n = 5, draws 93 to
        // 97 are used.
        last = archive_.High() - drawsOffset_;
        first = std::max(last - n + 1, 0);
    }
    // A combination equals a draw when both hold the same set of numbers:
    // compare number masks, the draws' sorted for a binary search.
    std::vector<uint64_t> drawn;
    const TDrawsArray& draws = archive_.Draws();
    for (int d = first; d <= last; ++d) {
        uint64_t m = 0;
        // Each number sets the bit of its value modulo 64, so a draw's numbers make one 64-bit
        // mask.
        for (uint8_t x : draws[static_cast<size_t>(d)].Numbers) m |= uint64_t{1} << (x & 63);
        drawn.push_back(m);
    }
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

void Workspace::RemoveLastDraws(int n) {
    BusyGuard busy(host_, RemovingDrawsStatus(n));
    // This reads from the undo copy and writes into the list, so the caller must have made the
    // undo copy first. The list gets the copy's capacity, enough for every row.
    combs_.Reserve(undo_.Capacity(), 0);
    combs_.SetCount(
        RemoveDrawnCombs(undo_.Data(), undo_.Count(), combs_.Data(), LastDrawMasks(n), false));
    // With no count given, the log records the list size left after the removal.
    AddFilterLogEntry(true, LastDrawsCaption, std::to_string(n));
}

std::string Workspace::RemovingDrawsStatus(int n) {
    return fmt::format("Удаление из списка комбинаций {} последних тиражей...", n);
}

bool Workspace::ExcludeLastDraws(int n) {
    try {
        MakeUndoCopy(true);
    } catch (const Error& e) {
        host_.ShowError(e.what());
        return false;
    }
    RemoveLastDraws(n);
    return true;
}

void Workspace::RemoveSelectedCombs(const TRowRanges& rows) {
    BusyGuard busy(host_, "Удаление выделенных комбинаций...");
    // Like RemoveLastDraws, this filters the undo copy into the list, so MakeUndoCopy must come
    // first. The row ranges must be sorted for InRanges.
    combs_.Reserve(undo_.Capacity(), 0);
    int64_t kept = 0;
    size_t cursor = 0;
    TCombination* out = combs_.Data();
    for (int64_t r = 0; r < undo_.Count(); ++r)
        if (!InRanges(rows, cursor, r)) out[kept++] = undo_[r];
    combs_.SetCount(kept);
    // The logged value is the number of rows removed, not the number kept.
    AddFilterLogEntry(true, "Выделенные комбинации", std::to_string(undo_.Count() - kept));
}

bool Workspace::DeleteSelectedCombs(const TRowRanges& rows) {
    try {
        MakeUndoCopy(true);
    } catch (const Error& e) {
        host_.ShowError(e.what());
        return false;
    }
    RemoveSelectedCombs(rows);
    return true;
}

bool Workspace::CombsContains(const TCombination& comb) const {
    for (int64_t i = 0; i < combs_.Count(); ++i)
        if (combs_[i] == comb) return true;
    return false;
}

std::vector<std::string> Workspace::FindCombInDraws(const TCombination& comb) const {
    std::vector<std::string> lines;
    // The search runs from the newest draw backwards and stops once 26 draws have matched. A draw
    // matches when all six of its numbers match.
    for (int i = archive_.High(); i >= 0 && lines.size() <= 25; --i)
        if (CountMatches(archive_[i].Numbers, comb.n) == 6)
            lines.push_back(FormatDrawInfo(archive_[i]));
    return lines;
}

void Workspace::ShowCombInDraws(const TCombination& comb) {
    std::vector<std::string> lines;
    {
        // The busy guard is scoped so it ends before the message box appears.
        BusyGuard busy(host_, "Поиск по архиву тиражей...");
        lines = FindCombInDraws(comb);
    }
    if (lines.empty()) {
        host_.ShowMessage(MessageKind::Information,
                          "Выделенная комбинация не найдена архиве тиражей!");
        return;
    }
    std::string text = "Выделенная комбинация найдена в следующих тиражах:\r";
    for (const auto& l : lines) text += "\r" + l;
    host_.ShowMessage(MessageKind::Information, text);
}

int Workspace::ShowDistinctNumbers() {
    int count;
    {
        BusyGuard busy(host_, kWait);
        count = CountDistinctNumbers(combs_.Data(), combs_.Count());
    }
    host_.ShowMessage(
        MessageKind::Information,
        fmt::format("В текущем списке комбинаций содержится {} уникальных номеров", count));
    return count;
}

}  // namespace tessara
