// The ratings of the workspace: the rows in memory and their file, sorting,
// recomputation, export and the way back into the scenario.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "app/workspace.h"
#include "model/error.h"
#include "model/files.h"
#include "scenario/script_line.h"

namespace tessara {

namespace {

constexpr const char* kMsgRatingsNotRead =
    "Файл рейтинга не был прочитан, поэтому ставки не проверяются и не добавляются, а файл не "
    "перезаписывается: иначе накопленный рейтинг был бы потерян.\r\rИсправьте доступ к файлу "
    "\"{}\" и запустите программу снова.";

}  // namespace

void Workspace::LoadRatings() {
    const std::string path = PathOf(RatingsFileName);
    // A missing file counts as read, with the rows left as they are, so a later save creates the
    // file.
    ratingsState_ = TFileState::Read;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
    {
        BusyGuard busy(host_, "Загрузка файла рейтинга...");
        try {
            // A path that exists but fails FileExists, such as a dangling link, is marked
            // unreadable and is never written over.
            if (!FileExists(path)) throw Error("Не является файлом: " + path);
            std::string bytes = ReadFileBytes(path);
            ratings_.Assign(ParseRatingsFile(bytes));
            // The exact bytes read are kept so SaveRatings can skip rewriting an unchanged file.
            savedRatings_ = std::move(bytes);
        } catch (const Error& e) {
            ratingsState_ = TFileState::Unreadable;
            host_.ShowError("Ошибка чтения файла рейтинга!\r\r" + std::string(e.what()));
        }
    }
    // Shown in the window's order; the file is written only by what
    // changes the rows, and rows that compare equal keep their places.
    if (ratingsState_ == TFileState::Read)
        ratings_.SortKeepingEqual(ratingsSortColumn_, ratingsSortDesc_);
    host_.Notify(Change::Ratings);
}

bool Workspace::EnsureRatingsLoaded() {
    // The file is read on first need. An unreadable file refuses every operation until the program
    // is started again.
    if (ratingsState_ == TFileState::NotRead) LoadRatings();
    if (ratingsState_ == TFileState::Read) return true;
    host_.ShowError(fmt::format(kMsgRatingsNotRead, PathOf(RatingsFileName)));
    return false;
}

bool Workspace::SaveRatings() {
    // Saving an unreadable file would replace its accumulated rows with what is in memory, so
    // saving is refused.
    if (ratingsState_ == TFileState::Unreadable) {
        host_.ShowError(fmt::format(kMsgRatingsNotRead, PathOf(RatingsFileName)));
        return false;
    }
    bool ok = true;
    {
        BusyGuard busy(host_, "Сохранение файла рейтинга...");
        try {
            std::string bytes = FormatRatingsFile(ratings_.Rows());
            if (bytes != savedRatings_) {
                // The stored bytes are reset before writing, so after a failed write the next save
                // compares against nothing and writes again.
                savedRatings_.reset();
                WriteFileAtomic(PathOf(RatingsFileName), bytes);
                savedRatings_ = std::move(bytes);
            }
        } catch (const Error& e) {
            host_.ShowError("Ошибка записи в файл рейтинга!\r\r" + std::string(e.what()));
            ok = false;
        }
    }
    host_.Notify(Change::Ratings);
    return ok;
}

void Workspace::SortRatings(int column, bool descending) {
    {
        BusyGuard busy(host_, "Сортировка рейтинга...");
        // The sort choice is written to the view state only when it changes. A failed write is
        // shown but does not stop the sort.
        if (column != ratingsSortColumn_ || descending != ratingsSortDesc_) {
            ratingsSortColumn_ = column;
            ratingsSortDesc_ = descending;
            try {
                viewState_.WriteString(MainWindowSection, "lvRatings.SortType",
                                       fmt::format("{},{}", column, descending ? 1 : 0));
            } catch (const Error& e) {
                host_.ShowError(e.what());
            }
        }
        ratings_.Sort(column, descending);
    }
    SaveRatings();
}

bool Workspace::RatingsRefresh() {
    if (!EnsureRatingsLoaded()) return false;
    if (!ratings_.Empty() &&
        !host_.Confirm("Пересчитать рейтинг только по текущим ставкам?\r\r"
                       "Накопленные ранее данные по удаленным ставкам будут потеряны."))
        return false;
    {
        BusyGuard busy(host_, "Обновление рейтинга...");
        // A failed pass keeps the rows as they were rather than a part of
        // the new ones, which a later save would make permanent.
        TRatings before = ratings_;
        // The rows are rebuilt only from stakes on a draw (Draw of 0 or more) that have been
        // checked.
        try {
            ratings_.Clear();
            stakes_.ForEach(0, [&](int64_t, const TStakeRecord& r) {
                if (r.Draw >= 0 && r.Checked != 0) ratings_.Update(r);
                return true;
            });
        } catch (const Error& e) {
            ratings_ = std::move(before);
            host_.ShowError("Ошибка обновления рейтинга!\r\r" + std::string(e.what()));
            host_.Notify(Change::Ratings);
            return false;
        }
    }
    // Re-sorting in the saved order also saves the new rows.
    SortRatings(ratingsSortColumn_, ratingsSortDesc_);
    return true;
}

bool Workspace::ExportRatings(const std::string& path) {
    BusyGuard busy(host_, "Экспорт в CSV-файл...");
    try {
        WriteFileAtomic(path, RatingsCsvText(ratings_.Rows()));
        return true;
    } catch (const Error& e) {
        host_.ShowError(fmt::format("Ошибка записи в файл \"{}\"!\r\r{}", path, e.what()));
        return false;
    }
}

int Workspace::RatingsToScript(std::vector<int> rows) {
    // Sorting and removing duplicates adds each chosen row once, in row order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int added = 0;
    BusyGuard busy(host_, "Генерация новых строк в сценарии...");
    for (int row : rows) {
        // Indices outside the rows are skipped without a message.
        if (row < 0 || row >= static_cast<int>(ratings_.Count())) continue;
        const std::string name = RatingName(ratings_[static_cast<size_t>(row)]);
        const std::string line = RatingNameToScriptLine(name, stats_);
        // A row whose name gives no scenario line is reported and skipped, and the rest are still
        // added.
        if (line.empty()) {
            host_.ShowError(fmt::format("Строку\r\r{}\r\rневозможно добавить в сценарий!", name));
            continue;
        }
        scenario_->AppendLine(line);
        ++added;
    }
    return added;
}

void Workspace::SetRatingsEffMode(int mode) {
    // The mode takes effect in memory even if writing it to the view state fails.
    ratingsEffMode_ = mode;
    try {
        viewState_.WriteInteger(MainWindowSection, "RatingsEffMode", mode);
    } catch (const Error& e) {
        host_.ShowError(e.what());
    }
    host_.Notify(Change::Ratings);
}

std::string Workspace::RatingsStatusText() const {
    return fmt::format("Рейтинг: {}", ratings_.Count());
}

}  // namespace tessara
