/*
 * Writes the scenario log. New names a file in the data folder from the clock, Write appends one
 * stamped line per call and names a file first if none exists, Close hands the file to Viewer and
 * forgets its name, and DeleteAll clears old logs. The enabled flag is read from the view state at
 * construction and stored by SetEnabled. While the flag is off, New leaves no name and Write does
 * nothing.
 */
#include "scenario/scenario_log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/host.h"
#include "base/ini_file.h"
#include "base/messages.h"
#include "base/view_keys.h"
#include "model/encoding.h"
#include "model/files.h"

namespace tessara {

namespace {

std::tm LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string Stamp(const std::tm& tm, const char* format) {
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// A length above 14 leaves at least one character between the 10-character prefix and the
// 4-character suffix, so "ScriptLog_.txt" itself is rejected.
bool IsLogName(const std::string& name) {
    return name.size() > 14 && name.compare(0, 10, "ScriptLog_") == 0 &&
           name.compare(name.size() - 4, 4, ".txt") == 0;
}

}  // namespace

TScenarioLog::TScenarioLog(Host& host, const ViewState& view, std::string dataDir)
    : Now(LocalNow), host_(host), view_(view), dataDir_(std::move(dataDir)) {
    try {
        enabled_ = view_.ReadBool(MainWindowSection, "ScriptLogEnabled",
                                  MainViewDefault("ScriptLogEnabled") != 0);
    } catch (const std::exception&) {
        // The start-up reports an unreadable view-state file; the default stays.
    }
}

// The flag changes before the store, so if storing fails the error is shown and the run still
// follows the new choice.
void TScenarioLog::SetEnabled(bool on) {
    enabled_ = on;
    try {
        view_.WriteBool(MainWindowSection, "ScriptLogEnabled", on);
    } catch (const std::exception& e) {
        host_.ShowError(e.what());
    }
}

void TScenarioLog::New() {
    fileName_.clear();
    if (!enabled_) return;
    std::string name = FilePattern;
    // Names have one-second resolution: two runs started within the same second share a file and
    // append to it.
    name.replace(name.find("%s"), 2, Stamp(Now(), "%Y-%m-%d-%H-%M-%S"));
    fileName_ = JoinPath(dataDir_, name);
}

void TScenarioLog::Write(const std::string& text) {
    if (!enabled_) return;
    if (fileName_.empty()) New();
    const std::string line = Utf8ToCp1251(Stamp(Now(), "[%Y-%m-%d %H:%M:%S]: ") + text) + "\r\n";
    std::FILE* f = std::fopen(fileName_.c_str(), "ab");
    bool ok = f != nullptr;
    // errno is taken right after fopen. A write error replaces it, and a close error replaces it
    // only when the write succeeded, so the first failure is the one reported.
    int err = errno;
    if (f) {
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
        if (!ok) err = errno;
        if (std::fclose(f) != 0 && ok) {
            ok = false;
            err = errno;
        }
    }
    if (!ok) host_.ShowError(fmt::format("Ошибка записи журнала: {}!", ErrnoText(err)));
}

void TScenarioLog::Close() {
    if (!fileName_.empty() && FileExists(fileName_) && Viewer) Viewer(fileName_);
    fileName_.clear();
}

bool TScenarioLog::DeleteAll() {
    Host& host = host_;
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // The error_code overloads keep a missing folder from throwing; the loop then finds nothing
    // and the not-found message is shown.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir_, ec))
        if (entry.is_regular_file(ec) && IsLogName(entry.path().filename().string()))
            found.push_back(entry.path());
    if (found.empty()) {
        host.ShowMessage(MessageKind::Information, MsgLogsNotFound);
        return false;
    }
    int deleted = 0;
    std::string failures;
    {
        BusyGuard busy(host, StatusFindingLogs);
        for (const auto& path : found) {
            if (std::filesystem::remove(path, ec))
                ++deleted;
            else
                failures += fmt::format("\r{}: {}", path.filename().string(), ec.message());
        }
    }
    const bool ok = failures.empty();
    std::string text = fmt::format("Удалено файлов журналов: {} из {}.", deleted, found.size());
    text += ok ? "\r\rВсе найденные файлы удалены." : "\r\rНе удалось удалить:" + failures;
    host.ShowMessage(ok ? MessageKind::Information : MessageKind::Warning, text);
    return ok;
}

}  // namespace tessara
