/*
 * Keeps the regular stake rules of the tab in memory, loads and saves their file, and makes stakes
 * from them. Load and Save do nothing while the tab is hidden, and a failed load sets loadFailed_,
 * which blocks every write until a later load succeeds. Stakes made from rules go through
 * CommitWithStakes: it writes a journal with the stakes file size and the new rule bytes, appends
 * the stakes, syncs them, writes the rules, then removes the journal; ReplayJournal reads a
 * journal left behind and cuts the stakes back when the rules never reached the disk. Changes to
 * the rules end in Changed, which calls the registered callback.
 */
#include "stakes/regulars.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "combs/comb_list.h"
#include "model/error.h"
#include "model/files.h"
#include "stakes/stakes_book.h"
#include "stakes/stakes_file.h"

namespace tessara {

namespace {

// Thrown by Save and shown by Writable while loadFailed_ is set, so a file that could not be read
// is not overwritten.
constexpr const char* kNotRead =
    "Файл не был прочитан и оставлен без изменений; исправьте или удалите его и покажите "
    "вкладку заново";
constexpr const char* kBadCombination = "По регулярной ставке получена некорректная комбинация!";

// Sorted, distinct rows that lie in the list.
std::vector<int> ValidRows(std::vector<int> rows, int count) {
    std::set<int> set;
    for (int r : rows)
        if (r >= 0 && r < count) set.insert(r);
    return {set.begin(), set.end()};
}

}  // namespace

TRegulars::TRegulars(Host& host, const ViewState& view, std::string path)
    : host_(host), view_(view), path_(std::move(path)) {}

std::vector<std::string> TRegulars::Comments() const {
    std::vector<std::string> out;
    out.reserve(rules_.size());
    for (const TRegularStake& r : rules_) out.push_back(RegularComment(r));
    return out;
}

void TRegulars::Changed() {
    // The callback may be unset.
    if (changed_) changed_();
}

// Hiding the tab drops the rules from memory without saving them; showing it reads the file again.
void TRegulars::ShowTab(bool on) {
    visible_ = on;
    try {
        view_.WriteBool(MainWindowSection, "TabTables", on);
    } catch (const Error& e) {
        host_.ShowError(e.what());
    }
    if (on) {
        Load();
    } else {
        rules_.clear();
        Changed();
    }
}

bool TRegulars::Load() {
    if (!visible_) return true;
    bool ok = true;
    {
        BusyGuard busy(host_, "Загрузка файла регулярных ставок...");
        // Cleared before the read, so a missing file leaves an empty list with loadFailed_ false.
        rules_.clear();
        loadFailed_ = false;
        try {
            if (FileExists(path_))
                rules_ = ParseRegularsFile(ReadFileBytes(path_, MaxSettingsFileBytes * 4));
        } catch (const Error& e) {
            rules_.clear();
            loadFailed_ = true;
            host_.ShowError(MsgRegularsReadError +
                            fmt::format("{}\r\rИмя файла: {}", e.what(), path_));
            ok = false;
        }
    }
    Changed();
    return ok;
}

bool TRegulars::Save() {
    if (!visible_) return true;
    // A hidden tab reports success without writing.
    bool ok = true;
    {
        BusyGuard busy(host_, "Сохранение файла регулярных ставок...");
        try {
            if (loadFailed_) throw Error(kNotRead);
            WriteFileAtomic(path_, FormatRegularsFile(rules_));
        } catch (const Error& e) {
            host_.ShowError(MsgRegularsWriteError + std::string(e.what()));
            ok = false;
        }
    }
    Changed();
    return ok;
}

void TRegulars::DeleteRegular(int index) {
    if (index < 0 || index >= Count()) throw Error(fmt::format(MsgRecordNotFound, index));
    rules_.erase(rules_.begin() + index);
}

bool TRegulars::Delete(std::vector<int> rows) {
    rows = ValidRows(std::move(rows), Count());
    if (rows.empty()) return false;
    if (!host_.Confirm(DeleteRowsQuestion(static_cast<int>(rows.size())))) return false;
    {
        BusyGuard busy(host_, "Удаление регулярных ставок...");
        // Erased from the highest index down, so each erase leaves the lower indices still to go
        // in place; {1, 3} erases 3, then 1.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) DeleteRegular(*it);
    }
    return Save();
}

bool TRegulars::Add(const TRegularStake& proto, const TCombList& combs,
                    const std::vector<std::pair<int64_t, int64_t>>& selected) {
    // Counts the selected combinations clipped to the list: with 10 combinations, [-2, 1] counts 2
    // and [8, 20] counts 2.
    int64_t selectedCount = 0;
    for (const auto& [first, last] : selected)
        selectedCount += std::max<int64_t>(
            0, std::min(last, combs.Count() - 1) - std::max<int64_t>(first, 0) + 1);
    {
        BusyGuard busy(host_, "Создание регулярных ставок...");
        // One rule from the prototype, with Current reset to Start and no stakes. Otherwise there
        // is one rule per selected combination, named like "comment (5)" for index 4; with nothing
        // selected, no rule is added but the file is still saved.
        if (proto.FromDraw || selectedCount == 1) {
            TRegularStake r = proto;
            std::copy(r.Start, r.Start + BallsInDraw, r.Current);
            r.Stakes = 0;
            rules_.push_back(r);
        } else {
            const std::string comment = RegularComment(proto);
            for (const auto& [first, last] : selected)
                for (int64_t i = std::max<int64_t>(first, 0); i <= last && i < combs.Count(); ++i)
                    rules_.push_back(MakeRegular(fmt::format("{} ({})", comment, i + 1), false,
                                                 combs[i], proto.Step));
        }
    }
    return Save();
}

void TRegulars::Replace(int index, const TRegularStake& rule) {
    if (index < 0 || index >= Count()) throw Error(fmt::format(MsgRecordNotFound, index));
    // Memory only: the caller must save.
    rules_[static_cast<size_t>(index)] = rule;
}

bool TRegulars::Writable() {
    if (!loadFailed_) return true;
    host_.ShowError(MsgRegularsWriteError + fmt::format("{}\r\rИмя файла: {}", kNotRead, path_));
    return false;
}

namespace {

constexpr std::string_view kJournalMagic = "TSRJRNL1";

// Layout: the 8-byte magic, the stakes file size as 8 little-endian bytes, then the formatted
// rules.
std::string FormatJournal(int64_t stakesSize, const std::string& rules) {
    std::string j(kJournalMagic);
    for (int i = 0; i < 8; ++i)
        j += static_cast<char>((static_cast<uint64_t>(stakesSize) >> (8 * i)) & 0xFF);
    return j + rules;
}

bool ParseJournal(const std::string& bytes, int64_t& stakesSize, std::string& rules) {
    // Refuses a short journal or a wrong magic; below, a size with the top bit set reads as
    // negative and fails, as do rule bytes that are not whole records.
    if (bytes.size() < kJournalMagic.size() + 8 ||
        bytes.compare(0, kJournalMagic.size(), kJournalMagic) != 0)
        return false;
    uint64_t size = 0;
    for (int i = 0; i < 8; ++i)
        size |= static_cast<uint64_t>(
                    static_cast<uint8_t>(bytes[kJournalMagic.size() + static_cast<size_t>(i)]))
                << (8 * i);
    stakesSize = static_cast<int64_t>(size);
    rules = bytes.substr(kJournalMagic.size() + 8);
    return stakesSize >= 0 && rules.size() % RegularRecordSize == 0;
}

}  // namespace

bool TRegulars::ReplayJournal(TStakesFile& stakes) {
    const std::string journal = JournalPath();
    // No journal means no step is pending.
    if (!FileExists(journal)) return true;
    try {
        int64_t stakesSize = 0;
        std::string rules;
        if (!ParseJournal(ReadFileBytes(journal, MaxWholeFileBytes), stakesSize, rules))
            throw Error("Поврежден файл " + journal);
        // The rules reached the disk: the step is whole. Otherwise the
        // stakes appended for it are taken back.
        const bool saved = FileExists(path_) && ReadFileBytes(path_, MaxWholeFileBytes) == rules;
        if (!saved && stakes.Size() > stakesSize) stakes.TruncateTo(stakesSize);
        std::filesystem::remove(journal);
        return true;
    } catch (const std::exception& e) {
        host_.ShowError(MsgRegularsWriteError + std::string(e.what()));
        return false;
    }
}

// Expects rules_ to hold the advanced rules already, with before as the rollback. The order keeps
// every stop point recoverable: the journal exists before any stake is appended, and the stakes
// are synced before the rules are written.
bool TRegulars::CommitWithStakes(TStakesBook& book, const TRegularsArray& before,
                                 const std::function<bool()>& append) {
    TStakesFile& stakes = book.File();
    const std::string journal = JournalPath();
    const std::string bytes = FormatRegularsFile(rules_);
    int64_t sizeBefore = 0;
    try {
        sizeBefore = stakes.Size();
        WriteFileAtomic(journal, FormatJournal(sizeBefore, bytes));
    } catch (const Error& e) {
        // Nothing has been appended yet, so only the rules in memory are restored.
        rules_ = before;
        host_.ShowError(MsgRegularsWriteError + std::string(e.what()));
        Changed();
        return false;
    }
    bool ok = append();
    if (ok) {
        try {
            stakes.Sync();
            // The hook is called with false just before the rules are written and with true just
            // after.
            if (commitHook_) commitHook_(false);
            WriteFileAtomic(path_, bytes);
            if (commitHook_) commitHook_(true);
        } catch (const Error& e) {
            host_.ShowError(MsgRegularsWriteError + std::string(e.what()));
            ok = false;
        }
    }
    if (!ok) {
        // Neither the stakes nor the rules' advance stay.
        rules_ = before;
        try {
            // If this truncation fails, the function returns before deleting the journal.
            if (stakes.Size() > sizeBefore) stakes.TruncateTo(sizeBefore);
        } catch (const Error& e) {
            // The redo record stays and puts it right at the next start.
            host_.ShowError(MsgRegularsWriteError + std::string(e.what()));
            Changed();
            return false;
        }
        host_.ShowMessage(MessageKind::Warning,
                          "Ставки по регулярным ставкам не добавлены, регулярные ставки оставлены "
                          "без изменений.");
    }
    std::error_code ec;
    // Errors from deleting the journal are ignored here.
    std::filesystem::remove(journal, ec);
    // Reached after success and after a completed rollback alike, so the stakes book is reopened
    // in both cases.
    book.Reopen();
    Changed();
    return ok;
}

bool TRegulars::StakeByRule(const TRegularsContext& ctx, int index, const TStakeDialog& dialog) {
    if (index < 0 || index >= Count()) return false;
    if (!Writable() || !ctx.Stakes.Writable()) return false;
    // Advanced on a copy; rules_ changes only after the dialog accepts the stake.
    TRegularStake advanced = rules_[static_cast<size_t>(index)];
    AdvanceRegular(ctx.Archive, ctx.Offset, advanced);
    // Without the draw a rule reads its base from, the move gives no valid
    // combination; a stake of it could never be checked.
    if (!IsValidCombination(RegularCurrent(advanced))) {
        host_.ShowError(kBadCombination);
        return false;
    }
    TStakeRecord stake = MakeRegularStakeRecord(advanced, ctx.Archive.NextDrawNo(ctx.Offset),
                                                ctx.CombsCount, ctx.Config);
    int drawCount = 1;
    // The dialog may edit the stake and the number of draws it covers, and can cancel with nothing
    // written.
    if (!dialog(stake, drawCount)) return false;
    const TRegularsArray before = rules_;
    rules_[static_cast<size_t>(index)] = advanced;
    bool ok;
    {
        BusyGuard busy(host_, "Создание ставки...");
        ok = CommitWithStakes(ctx.Stakes, before,
                              [&] { return ctx.Stakes.Append(stake, drawCount); });
    }
    if (ok) {
        // Checking and the grid refresh run only after the stakes and rules are committed.
        ctx.Stakes.Check();
        ctx.Stakes.RefreshGrid(true, true);
    }
    return ok;
}

bool TRegulars::Test(const TRegularsContext& ctx, int count, std::vector<int> rows) {
    rows = ValidRows(std::move(rows), Count());
    // Capped at one less than the archive's draw count: with 10 draws, 50 becomes 9.
    count = std::min(count, ctx.Archive.Count() - 1);
    if (count <= 0 || rows.empty()) return false;
    if (!Writable() || !ctx.Stakes.Writable()) return false;
    bool ok = true;
    {
        BusyGuard busy(host_, "Создание ставок по регулярным табличным ставкам...");
        MessageOnceGuard once(host_);
        const TRegularsArray before = rules_;
        // The stakes are made first and written in one step with the rules'
        // advance, so that a kill or a full disk leaves both or neither.
        std::vector<TStakeRecord> stakes;
        const int saved = ctx.Offset;
        try {
            // Offsets run from count down to 1, each selected rule advancing once per offset, so 3
            // offsets and 2 rows make 6 stakes and add 3 to each rule's Stakes.
            for (int offset = count; ok && offset >= 1; --offset) {
                ctx.SetOffset(offset);
                for (int row : rows) {
                    TRegularStake& rule = rules_[static_cast<size_t>(row)];
                    AdvanceRegular(ctx.Archive, offset, rule);
                    if (!IsValidCombination(RegularCurrent(rule))) {
                        host_.ShowError(kBadCombination);
                        ok = false;
                        // Leaves only the inner loop; ok being false stops the outer loop too.
                        break;
                    }
                    stakes.push_back(MakeRegularStakeRecord(rule, ctx.Archive.NextDrawNo(offset),
                                                            ctx.CombsCount, ctx.Config));
                }
            }
        } catch (const std::exception& e) {
            host_.ShowError(e.what());
            ok = false;
        }
        // The offset is restored whether the pass succeeded or not.
        ctx.SetOffset(saved);
        if (!ok) {
            // Undoes the advances already applied to rules_ in memory.
            rules_ = before;
            Changed();
        } else {
            ok = CommitWithStakes(ctx.Stakes, before, [&] {
                for (const TStakeRecord& stake : stakes)
                    if (!ctx.Stakes.AppendShown(stake, 1, true)) return false;
                return true;
            });
        }
    }
    if (ok) {
        ctx.Stakes.Check();
        ctx.Stakes.RefreshGrid(true, true);
    }
    return ok;
}

}  // namespace tessara
