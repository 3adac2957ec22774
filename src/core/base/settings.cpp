// The configuration file: loading at start-up, saving after every edit.
#include "base/settings.h"

#include <fmt/format.h>

#include "base/config.h"
#include "model/error.h"
#include "model/files.h"

namespace tessara {

namespace {

constexpr const char* kSavingStatus = StatusSavingConfig;

template <typename Writer>
bool SaveSections(Host& host, const std::string& path, bool showStatus, Writer write) {
    // The busy state covers the whole read-modify-write of the file.
    BusyGuard busy(host);
    if (showStatus) host.ShowStatus(kSavingStatus);
    bool ok = true;
    try {
        // Each saver reloads the file from disk and rewrites only its own sections. The other
        // sections stay as they are on disk.
        IniFile ini = IniFile::Load(path);
        write(ini);
        ini.Save(path);
    } catch (const Error& e) {
        // The error is shown here and reported as false. ApplyConfig, ApplyShredding and
        // SetGenerateDefaults do not check that result.
        host.ShowError(MsgConfigWrite + std::string(e.what()));
        ok = false;
    }
    // The status line is cleared even after a failure.
    if (showStatus) host.ShowStatus(std::string());
    return ok;
}

}  // namespace

IniFile ReadIniUpToBrokenLine(const std::string& path, std::string& brokenCause) {
    // A missing file parses as empty, so every reader keeps its defaults.
    const std::string bytes = FileExists(path) ? ReadFileBytes(path) : std::string();
    IniFile ini = IniFile::Parse(bytes);
    if (ini.BrokenLine() == 0) return ini;
    brokenCause = fmt::format("Строка {}: \"{}\"", ini.BrokenLine(), ini.BrokenText());
    const auto lines = SplitLines(bytes);
    std::string head;
    for (int i = 0; i + 1 < ini.BrokenLine(); ++i) head += lines[static_cast<size_t>(i)] + "\r\n";
    return IniFile::Parse(head);
}

TSettings::TSettings(Host& host, const ViewState& view, std::string path)
    : host_(host), view_(view), path_(std::move(path)) {}

void TSettings::Load() {
    BusyGuard busy(host_, MsgConfigLoading);
    try {
        std::string broken;
        const IniFile ini = ReadIniUpToBrokenLine(path_, broken);
        ReadGenerateDefaults(ini, generateDefaults_);
        ReadConfigSections(ini, config_);
        ReadShreddingSection(ini, shredding_);
        // The values read before the broken line are kept. The line's cause is then reported
        // through the same message as a read error.
        if (!broken.empty()) throw Error(broken);
    } catch (const Error& e) {
        host_.ShowError(MsgConfigRead + std::string(e.what()));
    }
    // Views are notified even after an error, so they pick up whatever was loaded.
    host_.Notify(Change::Configuration);
}

bool TSettings::SaveConfig() {
    return SaveSections(host_, path_, true,
                        [&](IniFile& ini) { WriteConfigSections(ini, config_); });
}

bool TSettings::SaveShredding() {
    return SaveSections(host_, path_, true,
                        [&](IniFile& ini) { WriteShreddingSection(ini, shredding_); });
}

bool TSettings::SaveGenerateDefaults() {
    return SaveSections(host_, path_, true,
                        [&](IniFile& ini) { WriteGenerateDefaults(ini, generateDefaults_); });
}

TChangedFamilies TSettings::ApplyConfig(const TConfigData& config) {
    // The difference is computed before config_ is overwritten, because it compares the old values
    // with the new ones.
    const TChangedFamilies changed = ChangedFamilies(config_, config);
    config_ = config;
    SaveConfig();
    // Parameter ranges follow the configuration, and the full-set counts of
    // the changed families are stale.
    if (changed.Any()) {
        // Each changed family adds its own statistic group number. When no family changed, the
        // owner is not told anything.
        std::set<int> groups;
        if (changed.Channel) groups.insert(3);
        if (changed.Matrix) groups.insert(4);
        if (changed.Segment) groups.insert(5);
        if (statsChanged_) statsChanged_(groups);
    }
    host_.Notify(Change::Configuration);
    host_.RefreshViews(true);
    return changed;
}

void TSettings::ApplyShredding(const TShreddingConfig& shredding) {
    shredding_ = shredding;
    SaveShredding();
    // A shredding change always reports group 12 as stale; no comparison with the old formula is
    // made.
    if (statsChanged_) statsChanged_({12});
    host_.Notify(Change::Configuration);
    // A shredding table on screen shows the old formula's values until recomputed.
    host_.RefreshViews(true);
}

void TSettings::SetGenerateDefaults(const TCombsGenerateParams& params) {
    generateDefaults_ = params;
    SaveGenerateDefaults();
}

bool TSettings::PrefetchsEnabled() const {
    try {
        // A failed read answers false, the same as the default.
        return view_.ReadBool(MainWindowSection, "PrefetchsEnabled", false);
    } catch (const Error&) {
        return false;
    }
}

void TSettings::SetPrefetchsEnabled(bool on) {
    try {
        view_.WriteBool(MainWindowSection, "PrefetchsEnabled", on);
    } catch (const Error& e) {
        host_.ShowError(e.what());
    }
}

}  // namespace tessara
