#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "base/config.h"
#include "base/host.h"
#include "base/ini_file.h"
#include "model/records.h"

namespace tessara {

inline constexpr const char* MsgConfigLoading = "Загрузка файла конфигурации...";

// The configuration file up to (not including) its first broken line, so
// that only the values before it are taken; brokenCause names that line.
IniFile ReadIniUpToBrokenLine(const std::string& path, std::string& brokenCause);

// The configuration: the analysis settings, the defaults of the list
// generation and the shredding formula, loaded at start-up and saved after
// every edit. Loading reports its own errors and keeps what was read before
// them; the savers report theirs and return false.
class TSettings {
  public:
    // Told which statistic groups' full-set counts are stale after a change
    // (the owner registers the statistics anew and rebuilds those files).
    using StatsChangedFn = std::function<void(const std::set<int>& groups)>;

    TSettings(Host& host, const ViewState& view, std::string path);
    void SetStatsChanged(StatsChangedFn fn) { statsChanged_ = std::move(fn); }

    const TConfigData& Config() const { return config_; }
    const TCombsGenerateParams& GenerateDefaults() const { return generateDefaults_; }
    const TShreddingConfig& Shredding() const { return shredding_; }
    const std::string& Path() const { return path_; }

    void Load();
    bool SaveConfig();
    bool SaveShredding();
    bool SaveGenerateDefaults();
    // Takes over an edited configuration: saves it and refreshes the views;
    // returns which statistic families changed.
    TChangedFamilies ApplyConfig(const TConfigData& config);
    void ApplyShredding(const TShreddingConfig& shredding);
    void SetGenerateDefaults(const TCombsGenerateParams& params);

    // Geometry the views divide by; a hand-edited file cannot make them zero.
    int ChannelSize() const { return std::clamp(config_.ChannelSize, 1, MaxNumber); }
    int MatrixCols() const { return std::clamp(config_.MatrixCols, 1, MaxNumber); }

    // Whether the value table compares with the full set of combinations
    // (kept in the view-state file).
    bool PrefetchsEnabled() const;
    void SetPrefetchsEnabled(bool on);

  private:
    // The statistic list changes the weights in place while a scenario runs.
    friend class Workspace;
    TConfigData& WeightsConfig() { return config_; }

    Host& host_;
    const ViewState& view_;
    std::string path_;
    TConfigData config_;
    TCombsGenerateParams generateDefaults_;
    TShreddingConfig shredding_;
    StatsChangedFn statsChanged_;
};

}  // namespace tessara
