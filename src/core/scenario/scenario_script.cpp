/*
 * Keeps the scenario's lines in memory and writes them to the current scenario file after each
 * edit, through SaveCurrent. LoadFile and SaveFile show a busy status while they work. They turn a
 * thrown Error into a shown message and a false result, and they notify Change::Scenario whether
 * or not they succeeded. Edits that take a single index throw through NoSuchLine when the index is
 * out of range. DeleteLines and Clear ask the host for confirmation before they change anything.
 */
#include "scenario/scenario_script.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/host.h"
#include "model/error.h"
#include "model/files.h"
#include "scenario/script_line.h"

namespace tessara {

namespace {

[[noreturn]] void NoSuchLine(int index) { throw Error(fmt::format(MsgRecordNotFound, index)); }

}  // namespace

TScenarioScript::TScenarioScript(Host& host, std::string currentFile)
    : host_(host), currentFile_(std::move(currentFile)) {}

bool TScenarioScript::LoadFile(const std::string& path, bool append) {
    bool ok = true;
    {
        BusyGuard busy(host_, fmt::format(StatusLoadingFile, path));
        try {
            std::vector<std::string> lines = ParseScenarioText(ReadFileBytes(path));
            // When appending to a non-empty scenario, an empty file adds nothing. Otherwise a
            // blank separator is added unless the last line is already blank: {"a"} plus a file of
            // {"b"} gives {"a","","b"}.
            if (append && !lines_.empty()) {
                if (!lines.empty()) {
                    if (!lines_.back().empty()) lines_.emplace_back();
                    lines_.insert(lines_.end(), lines.begin(), lines.end());
                }
            } else {
                lines_ = std::move(lines);
            }
        } catch (const Error& e) {
            host_.ShowError(fmt::format(MsgReadFileFailed, path, e.what()));
            ok = false;
        }
    }
    // This runs even after a failed read, so views refresh in either case. LoadFile itself never
    // writes the current file.
    host_.Notify(Change::Scenario);
    return ok;
}

bool TScenarioScript::SaveFile(const std::string& path) {
    bool ok = true;
    {
        BusyGuard busy(host_, fmt::format(StatusSavingFile, path));
        try {
            WriteFileAtomic(path, FormatScenarioText(lines_));
        } catch (const Error& e) {
            host_.ShowError(fmt::format(MsgWriteToFileFailed, path, e.what()));
            ok = false;
        }
    }
    host_.Notify(Change::Scenario);
    return ok;
}

void TScenarioScript::LoadCurrent() {
    // If the current file is missing, the lines are left as they are.
    if (FileExists(currentFile_)) LoadFile(currentFile_, false);
}

int TScenarioScript::AppendLine(const std::string& text) {
    lines_.push_back(text);
    SaveCurrent();
    // The index is returned even if the save fails, since the line is already in memory.
    return static_cast<int>(lines_.size()) - 1;
}

void TScenarioScript::ReplaceLine(int index, const std::string& text) {
    if (index < 0 || index >= static_cast<int>(lines_.size())) NoSuchLine(index);
    lines_[static_cast<size_t>(index)] = text;
    SaveCurrent();
}

const std::string& TScenarioScript::Line(int index) const {
    if (index < 0 || index >= static_cast<int>(lines_.size())) NoSuchLine(index);
    return lines_[static_cast<size_t>(index)];
}

bool TScenarioScript::DeleteLines(std::vector<int> indices) {
    // The indices are sorted, duplicates are dropped and out-of-range ones are discarded. With 5
    // lines, {3,1,1,9} becomes {1,3}, and the question counts 2 rows.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::erase_if(indices, [&](int i) { return i < 0 || i >= static_cast<int>(lines_.size()); });
    if (indices.empty() || !host_.Confirm(DeleteRowsQuestion(static_cast<int>(indices.size()))))
        return false;
    {
        BusyGuard busy(host_, "Удаление строк...");
        for (auto it = indices.rbegin(); it != indices.rend(); ++it)
            lines_.erase(lines_.begin() + *it);
    }
    return SaveCurrent();
}

bool TScenarioScript::Clear() {
    if (lines_.empty() || !host_.Confirm(DeleteRowsQuestion(static_cast<int>(lines_.size()))))
        return false;
    {
        BusyGuard busy(host_, "Удаление строк...");
        lines_.clear();
    }
    return SaveCurrent();
}

bool TScenarioScript::ReplaceAll(const std::vector<std::string>& lines) {
    lines_ = lines;
    return SaveCurrent();
}

int TScenarioScript::MoveLine(int index, bool up) {
    const int other = up ? index - 1 : index + 1;
    // A move past either end changes nothing and returns the same index. For example, index 0
    // moved up gives other = -1, so 0 is returned.
    if (index < 0 || other < 0 || index >= static_cast<int>(lines_.size()) ||
        other >= static_cast<int>(lines_.size()))
        return index;
    {
        BusyGuard busy(host_);
        std::swap(lines_[static_cast<size_t>(index)], lines_[static_cast<size_t>(other)]);
    }
    SaveCurrent();
    return other;
}

}  // namespace tessara
