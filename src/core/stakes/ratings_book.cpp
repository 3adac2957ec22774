// The ratings book: the rows in memory and their file, sorting,
// recomputation, export and the way back into the scenario.
#include "stakes/ratings_book.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "base/messages.h"
#include "model/error.h"
#include "model/files.h"
#include "model/game.h"
#include "scenario/script_line.h"
#include "stakes/stakes_file.h"

namespace tessara {

namespace {

// Shown by EnsureLoaded and Save whenever the file is Unreadable; the path fills the one
// placeholder.
constexpr const char* kMsgRatingsNotRead =
    "Файл рейтинга не был прочитан, поэтому ставки не проверяются и не добавляются, а файл не "
    "перезаписывается: иначе накопленный рейтинг был бы потерян.\r\rИсправьте доступ к файлу "
    "\"{}\" и запустите программу снова.";

}  // namespace

// The host and the view are held by reference, so both must outlive the book; nothing is read
// until Load or EnsureLoaded runs.
TRatingsBook::TRatingsBook(Host& host, const ViewState& view, std::string path)
    : host_(host), view_(view), path_(std::move(path)) {}

void TRatingsBook::Load() {
    // Set before the existence check, so a missing file counts as read with no rows and a later
    // Save may create it.
    state_ = TFileState::Read;
    std::error_code ec;
    // With the error code this overload does not throw; a path whose status cannot be read reports
    // no file and is treated as absent.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) return;
    {
        BusyGuard busy(host_, "Загрузка файла рейтинга...");
        try {
            if (!FileExists(path_)) throw Error("Не является файлом: " + path_);
            std::string bytes = ReadFileBytes(path_);
            // The rows are assigned before saved_, so a parse that throws leaves saved_ unset as
            // well.
            rows_.Assign(ParseRatingsFile(bytes));
            saved_ = std::move(bytes);
        } catch (const Error& e) {
            // Only StoreReplayed sets the state back to Read; until then Save and EnsureLoaded
            // refuse.
            state_ = TFileState::Unreadable;
            host_.ShowError(MsgRatingsReadFailed + std::string(e.what()));
        }
    }
    // Shown in the window's order; the file is written only by what
    // changes the rows, and rows that compare equal keep their places.
    if (state_ == TFileState::Read) rows_.SortKeepingEqual(sortColumn_, sortDesc_);
    // Notifies after success and after failure alike, so the view redraws in either case.
    host_.Notify(Change::Ratings);
}

bool TRatingsBook::EnsureLoaded() {
    // Only the first call loads; once the state is Unreadable, every later call shows the message
    // again.
    if (state_ == TFileState::NotRead) Load();
    if (state_ == TFileState::Read) return true;
    host_.ShowError(fmt::format(kMsgRatingsNotRead, path_));
    return false;
}

void TRatingsBook::WriteBytes(const std::string& bytes) {
    // Cleared before the write: if WriteFileAtomic throws, saved_ no longer claims to match the
    // file, and the next Save writes again.
    saved_.reset();
    WriteFileAtomic(path_, bytes);
    saved_ = bytes;
}

bool TRatingsBook::Save() {
    if (state_ == TFileState::Unreadable) {
        host_.ShowError(fmt::format(kMsgRatingsNotRead, path_));
        return false;
    }
    bool ok = true;
    {
        BusyGuard busy(host_, "Сохранение файла рейтинга...");
        try {
            std::string bytes = FormatRatingsFile(rows_.Rows());
            // An empty saved_ never equals the bytes, so a write always happens then; otherwise
            // identical bytes skip the write.
            if (bytes != saved_) WriteBytes(bytes);
        } catch (const Error& e) {
            host_.ShowError("Ошибка записи в файл рейтинга!\r\r" + std::string(e.what()));
            ok = false;
        }
    }
    host_.Notify(Change::Ratings);
    return ok;
}

// The rows replace those in memory before the write, so an Error from WriteBytes leaves the new
// rows in memory for the caller to handle.
void TRatingsBook::StoreChecked(TRatings rows, const std::string& bytes) {
    rows_ = std::move(rows);
    WriteBytes(bytes);
}

void TRatingsBook::StoreReplayed(const std::string& bytes) {
    WriteBytes(bytes);
    // Parsed from the very bytes just written, so memory matches the file; setting Read also lifts
    // an Unreadable state.
    rows_.Assign(ParseRatingsFile(bytes));
    state_ = TFileState::Read;
}

void TRatingsBook::Sort(int column, bool descending) {
    {
        BusyGuard busy(host_, "Сортировка рейтинга...");
        // The view state is written only when the order changes, but the rows are sorted on every
        // call.
        if (column != sortColumn_ || descending != sortDesc_) {
            sortColumn_ = column;
            sortDesc_ = descending;
            try {
                view_.WriteString(MainWindowSection, "lvRatings.SortType",
                                  fmt::format("{},{}", column, descending ? 1 : 0));
            } catch (const Error& e) {
                host_.ShowError(e.what());
            }
        }
        rows_.Sort(column, descending);
    }
    // After a sort that leaves the bytes unchanged, this writes nothing.
    Save();
}

bool TRatingsBook::Refresh(const TStakesFile& stakes) {
    if (!EnsureLoaded()) return false;
    if (!rows_.Empty() &&
        !host_.Confirm("Пересчитать рейтинг только по текущим ставкам?\r\r"
                       "Накопленные ранее данные по удаленным ставкам будут потеряны."))
        return false;
    {
        BusyGuard busy(host_, "Обновление рейтинга...");
        // A failed pass keeps the rows as they were rather than a part of
        // the new ones, which a later save would make permanent.
        TRatings before = rows_;
        try {
            rows_.Clear();
            // Only stakes with a non-negative Draw and a nonzero Checked reach Update.
            stakes.ForEach(0, [&](int64_t, const TStakeRecord& r) {
                if (r.Draw >= 0 && r.Checked != 0) rows_.Update(r);
                return true;
            });
        } catch (const Error& e) {
            rows_ = std::move(before);
            host_.ShowError("Ошибка обновления рейтинга!\r\r" + std::string(e.what()));
            host_.Notify(Change::Ratings);
            return false;
        }
    }
    // Sorts in the current order, then saves and notifies.
    Sort(sortColumn_, sortDesc_);
    return true;
}

bool TRatingsBook::Export(const std::string& path) {
    BusyGuard busy(host_, "Экспорт в CSV-файл...");
    try {
        WriteFileAtomic(path, RatingsCsvText(rows_.Rows()));
        return true;
    } catch (const Error& e) {
        host_.ShowError(fmt::format(MsgWriteToFileFailed, path, e.what()));
        return false;
    }
}

int TRatingsBook::ToScript(std::vector<int> rows, const TStatList& stats,
                           const std::function<void(const std::string&)>& append) {
    // Duplicate indices count once and lines come out in row order, e.g. {3, 1, 3} becomes {1, 3}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int added = 0;
    BusyGuard busy(host_, "Генерация новых строк в сценарии...");
    for (int row : rows) {
        // An index outside the rows is skipped with no message and is not counted.
        if (row < 0 || row >= static_cast<int>(rows_.Count())) continue;
        const std::string name = RatingName(rows_[static_cast<size_t>(row)]);
        const std::string line = RatingNameToScriptLine(name, stats);
        // An empty line means the name gives no scenario line; the row is reported and not
        // counted.
        if (line.empty()) {
            host_.ShowError(fmt::format("Строку\r\r{}\r\rневозможно добавить в сценарий!", name));
            continue;
        }
        append(line);
        ++added;
    }
    return added;
}

void TRatingsBook::SetEffMode(int mode) {
    // The mode takes effect in memory even when the view state cannot be written.
    effMode_ = mode;
    try {
        view_.WriteInteger(MainWindowSection, "RatingsEffMode", mode);
    } catch (const Error& e) {
        host_.ShowError(e.what());
    }
    host_.Notify(Change::Ratings);
}

std::string TRatingsBook::StatusText() const { return fmt::format("Рейтинг: {}", rows_.Count()); }

void TRatingsBook::LoadOptions(const IniFile& ini) {
    effMode_ = ini.ReadInteger(MainWindowSection, "RatingsEffMode", 1);
    // "column,direction", direction 1 for descending.
    const std::string sort = ini.ReadString(MainWindowSection, "lvRatings.SortType", "");
    const size_t comma = sort.find(',');
    int32_t column = 0, desc = 0;
    // Both parts must parse, or the current order stays: "5,1" gives column 5 descending, while
    // "5" or "x,1" changes nothing. The column is not range-checked.
    if (comma != std::string::npos && TryStrToInt(sort.substr(0, comma), column) &&
        TryStrToInt(sort.substr(comma + 1), desc)) {
        sortColumn_ = column;
        sortDesc_ = desc != 0;
    }
}

}  // namespace tessara
