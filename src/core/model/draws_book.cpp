// The draws file and its commands: loading, saving, editing, the CSV
// exchange, the offset and the display options of the draws list.
#include "model/draws_book.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "base/view_keys.h"
#include "model/draw_archive.h"
#include "model/draws_csv.h"
#include "model/error.h"
#include "model/files.h"
#include "model/game.h"

namespace tessara {

namespace {

constexpr const char* kMsgReadDraws = "Ошибка чтения файла тиражей!\r\r";
constexpr const char* kMsgWriteDraws = "Ошибка записи в файл тиражей!\r\r";
constexpr const char* kMsgDrawsNotRead =
    "Файл тиражей не был прочитан, поэтому архив не изменяется и файл не перезаписывается: "
    "иначе имеющиеся в нем тиражи были бы потеряны.\r\rИсправьте доступ к файлу \"{}\" и "
    "запустите программу снова.";

}  // namespace

// Keeps references to the host and the view state, so both must outlive the book.
TDrawsBook::TDrawsBook(Host& host, const ViewState& view, std::string path)
    : host_(host), view_(view), path_(std::move(path)) {}

// An empty archive clamps to 0 instead of -1; with 10 draws, an offset of 15 becomes 9.
void TDrawsBook::ClampOffset() {
    offset_ = std::clamp(offset_, 0, std::max(archive_.Count() - 1, 0));
}

void TDrawsBook::LoadViewOptions(const IniFile& ini) {
    sorted_ = ini.ReadBool(MainWindowSection, "SortedDraws", MainViewDefault("SortedDraws"));
    colored_ = ini.ReadBool(MainWindowSection, "ColorDraws", MainViewDefault("ColorDraws"));
}

void TDrawsBook::Load() {
    const std::string path = path_;
    // Marked as read before the existence test, so a missing file leaves the archive empty but
    // writable, and the first save creates the file.
    state_ = TFileState::Read;
    // Anything at the name that is not a plain file (a folder, say) is not
    // a missing archive either.
    std::error_code ec;
    // The symlink is not followed. When nothing is found at the path, Load returns at once,
    // without the busy status or the archive notification.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
    {
        BusyGuard busy(host_, "Загрузка файла тиражей...");
        try {
            // A folder or other non-file at the path is reported as a read error, so the state
            // becomes Unreadable and nothing is ever saved over it.
            if (!FileExists(path)) throw Error("Не является файлом: " + path);
            ReadDrawsFile(path, archive_.Draws());
        } catch (const Error& e) {
            // Records read before the error stay in the archive, but Writable now refuses every
            // save.
            state_ = TFileState::Unreadable;
            host_.ShowError(kMsgReadDraws + std::string(e.what()));
        }
        // Damaged draws stay (they can be mended) but are named once.
        std::string damaged;
        // Names at most 20 damaged numbers; with 23 damaged draws the list ends with a count of
        // the remaining 3.
        int count = 0;
        for (const TDrawRecord& d : archive_.Draws())
            if (DrawIsDamaged(d) && ++count <= 20)
                damaged += (damaged.empty() ? "" : ", ") + std::to_string(d.DrawNo);
        if (count > 20) damaged += fmt::format(" и еще {}", count - 20);
        if (count > 0)
            host_.ShowMessage(
                MessageKind::Warning,
                fmt::format("В архиве поврежденные тиражи (номер вне диапазона, числа вне 1..42 "
                            "или повторяются): {}.\rОни не учитываются в статистике, фильтрах и "
                            "проверке ставок; исправьте их командой \"Изменить\".",
                            damaged));
        ClampOffset();
    }
    // Sent after the busy guard has closed, on success and on failure alike.
    host_.Notify(Change::Archive);
}

bool TDrawsBook::Writable() {
    // NotRead also passes, so saving before Load is allowed.
    if (state_ != TFileState::Unreadable) return true;
    host_.ShowError(fmt::format(kMsgDrawsNotRead, path_));
    return false;
}

bool TDrawsBook::Save() {
    if (!Writable()) return false;
    bool ok = true;
    {
        BusyGuard busy(host_, StatusSavingDraws);
        try {
            WriteDrawsFile(path_, archive_.Draws());
        } catch (const Error& e) {
            host_.ShowError(kMsgWriteDraws + std::string(e.what()));
            ok = false;
        }
        // The offset is clamped and the archive change announced even when writing failed, because
        // the in-memory archive has changed either way.
        ClampOffset();
    }
    host_.Notify(Change::Archive);
    return ok;
}

bool TDrawsBook::CheckNewDraw(const TDrawRecord& draw) {
    // Checked on its own first so that a bad number gets its specific message; DrawIsDamaged then
    // covers the numbers and the extra ball.
    if (draw.DrawNo < 1 || draw.DrawNo > MaxDrawNo) {
        host_.ShowError(fmt::format("Номер тиража должен быть от 1 до {}!", MaxDrawNo));
        return false;
    }
    if (DrawIsDamaged(draw)) {
        host_.ShowError(MsgIncorrectCombination);
        return false;
    }
    return true;
}

bool TDrawsBook::AddCommand(const TDrawRecord& draw) {
    if (!Writable() || !CheckNewDraw(draw)) return false;
    // Two draws of one number make every look-up by number ambiguous: the
    // user says whether that is meant.
    if (archive_.FindDrawIndex(draw.DrawNo) >= 0 &&
        !host_.Confirm(
            fmt::format("Тираж № {} уже есть в архиве.\r\rДобавить еще один тираж с этим номером?",
                        draw.DrawNo)))
        return false;
    // Appended before saving, so if the save fails the draw stays in memory and the method returns
    // false.
    archive_.Append(draw);
    const bool ok = Save();
    host_.RefreshViews(false);
    return ok;
}

bool TDrawsBook::ReplaceCommand(int index, const TDrawRecord& draw) {
    // The index is checked before Writable, so a bad index is reported even when the file is
    // unreadable. Replacing does not check for duplicate numbers.
    if (index < 0 || index > archive_.High()) {
        host_.ShowError(fmt::format(MsgRecordNotFound, index));
        return false;
    }
    if (!Writable() || !CheckNewDraw(draw)) return false;
    archive_.Draws()[static_cast<size_t>(index)] = draw;
    const bool ok = Save();
    host_.RefreshViews(false);
    return ok;
}

bool TDrawsBook::DeleteCommand(const std::vector<int>& drawNumbers) {
    if (drawNumbers.empty() || !Writable()) return false;
    if (!host_.Confirm(DeleteRowsQuestion(static_cast<int>(drawNumbers.size())))) return false;
    bool ok = true;
    {
        BusyGuard busy(host_, "Удаление выделенных тиражей....");
        try {
            // A number not in the archive gives index -1, which DeleteDrawAt rejects with Error.
            // Draws deleted earlier in the loop stay deleted in memory but are not saved.
            for (int no : drawNumbers) archive_.DeleteDrawAt(archive_.FindDrawIndex(no));
        } catch (const Error& e) {
            host_.ShowError(e.what());
            ok = false;
        }
        ClampOffset();
        // Here the notification is sent inside the busy scope, so the views see the deletions
        // before the save.
        host_.Notify(Change::Archive);
    }
    // A failed deletion stops before the archive is saved.
    if (!ok) return false;
    ok = Save();
    host_.RefreshViews(false);
    return ok;
}

bool TDrawsBook::ImportCommand(const std::string& path) {
    if (!Writable()) return false;
    TDrawsImportResult result;
    {
        BusyGuard busy(host_, fmt::format("Импорт тиражей из файла \"{}\"...", path));
        try {
            // The import appends to the archive as it parses; a read error leaves the archive
            // unchanged.
            result = ImportDrawsCsvText(archive_, ReadFileBytes(path));
        } catch (const Error& e) {
            host_.ShowError(e.what());
            return false;
        }
    }
    // Saves even when no line was added.
    const bool ok = Save();
    // Every line that did not become a draw is counted.
    std::string dropped;
    const auto count = [&](int n, const char* text) {
        if (n > 0) dropped += (dropped.empty() ? "" : "\r") + fmt::format("{}: {}", text, n);
    };
    count(result.Rejected, "Пропущено строк с числами вне диапазона 1..42");
    count(result.Ignored, "Пропущено строк, не содержащих тираж");
    count(result.Existing, "Пропущено тиражей, уже имеющихся в архиве");
    if (!dropped.empty()) host_.ShowMessage(MessageKind::Information, dropped);
    return ok;
}

// Needs no Writable check because only the draws file is protected; damaged draws are exported as
// they are.
bool TDrawsBook::ExportCommand(const std::string& path) {
    BusyGuard busy(host_, fmt::format("Экспорт тиражей в файл \"{}\"...", path));
    try {
        WriteFileAtomic(path, ExportDrawsCsvText(archive_.Draws()));
        return true;
    } catch (const Error& e) {
        host_.ShowError(e.what());
        return false;
    }
}

void TDrawsBook::SetOffset(int offset) {
    offset = std::clamp(offset, 0, std::max(archive_.Count() - 1, 0));
    // An unchanged offset sends no notification and does not refresh the views.
    if (offset == offset_) return;
    offset_ = offset;
    host_.Notify(Change::Offset);
    host_.RefreshViews(false);
}

std::string TDrawsBook::StatusText() const {
    return fmt::format("Архив тиражей: {}", archive_.Count());
}

std::string TDrawsBook::NextDrawStatusText() const {
    return fmt::format("Следующий тираж: {}", NextDrawNo());
}

void TDrawsBook::SetSorted(bool on) {
    BusyGuard busy(host_);
    sorted_ = on;
    // A failed write of the option is reported, but the option still takes effect for this run.
    try {
        view_.WriteBool(MainWindowSection, "SortedDraws", on);
    } catch (const Error& e) {
        host_.ShowError(e.what());
    }
    host_.Notify(Change::Options);
    host_.RefreshViews(true);
}

void TDrawsBook::SetColored(bool on) {
    colored_ = on;
    try {
        view_.WriteBool(MainWindowSection, "ColorDraws", on);
    } catch (const Error& e) {
        host_.ShowError(e.what());
    }
    host_.Notify(Change::Options);
}

std::vector<uint64_t> TDrawsBook::LastDrawMasks(int n) const {
    int first = 0, last = -1;
    if (n > 0) {
        // With 100 draws, offset 5 and n 10, last is 94 and first is 85. A value of n at or below
        // 0 leaves the range empty and returns no masks.
        last = archive_.High() - offset_;
        first = std::max(last - n + 1, 0);
    }
    // A combination equals a draw when both hold the same set of numbers:
    // compare number masks, the draws' sorted for a binary search.
    std::vector<uint64_t> drawn;
    const TDrawsArray& draws = archive_.Draws();
    for (int d = first; d <= last; ++d) {
        uint64_t m = 0;
        // Reads the book's whole archive, damaged draws included; numbers 1..42 map to bits 1..42.
        for (uint8_t x : draws[static_cast<size_t>(d)].Numbers) m |= uint64_t{1} << (x & 63);
        drawn.push_back(m);
    }
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

std::vector<std::string> TDrawsBook::FindComb(const TCombination& comb) const {
    std::vector<std::string> lines;
    // Ignores the offset. The size test runs before each draw, so the scan stops after 26 matching
    // lines.
    for (int i = archive_.High(); i >= 0 && lines.size() <= 25; --i)
        if (CountMatches(archive_[i].Numbers, comb.n) == 6)
            lines.push_back(FormatDrawInfo(archive_[i]));
    return lines;
}

void TDrawsBook::ShowCombCommand(const TCombination& comb) {
    std::vector<std::string> lines;
    {
        // Only the search runs under the busy status; the messages are shown after it closes.
        BusyGuard busy(host_, "Поиск по архиву тиражей...");
        lines = FindComb(comb);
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

}  // namespace tessara
