/*
 * Owns the objects of one data folder: the view-state file, settings, the draws book and its
 * analysis archive, the online client, statistics, the working list, regulars, ratings, stakes,
 * the current scenario, the script library and the systems catalogue, all under dataDir_. The
 * parts reach one another through lambdas capturing this, so each reads the current state at the
 * moment of the call rather than at construction. AnalysisArchive refreshes the archive and
 * rebinds the statistics on every call, and StatSource and the stakes' archive access go through
 * it. Scenario, library and catalogue are made in the constructor body, after the members their
 * lambdas use.
 */
#include "app/workspace.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "base/view_keys.h"
#include "model/draws_csv.h"
#include "model/error.h"
#include "model/files.h"
#include "scenario/script_line.h"
#include "stats/filter.h"
#include "stats/prefetch.h"

namespace tessara {

// Each initializer uses members set before it (settings and draws by stats_, ratings_ and
// regulars_ by stakes_), which holds only if they are declared in that order. The view state lives
// in dataDir/ProgramName + ".frm".
Workspace::Workspace(Host& host, std::string dataDir)
    : host_(host),
      dataDir_(std::move(dataDir)),
      viewState_(JoinPath(dataDir_, std::string(ProgramName) + ".frm")),
      settings_(std::make_unique<TSettings>(host_, viewState_, PathOf(ConfigFileName))),
      draws_(std::make_unique<TDrawsBook>(host_, viewState_, PathOf(DrawsFileName))),
      analysis_(std::make_unique<TAnalysisArchive>(*draws_)),
      online_(std::make_unique<OnlineClient>(host_, JoinPath(dataDir_, ConfigFileName))),
      stats_(draws_->Archive().Draws(), settings_->WeightsConfig(), settings_->Shredding()),
      list_(std::make_unique<TWorkingList>(host_, PathOf(std::string(ProgramName) + ".~buff"))),
      regulars_(std::make_unique<TRegulars>(host_, viewState_, PathOf(RegularsFileName))),
      ratings_(std::make_unique<TRatingsBook>(host_, viewState_, PathOf(RatingsFileName))),
      stakes_(std::make_unique<TStakesBook>(
          host_, dataDir_, viewState_, settings_->Config(),
          [this]() -> const TDrawArchive& { return AnalysisArchive().Draws(); }, *ratings_,
          *regulars_)) {
    // A changed configuration changes the statistics' parameter ranges and
    // makes the full-set counts of their groups stale.
    settings_->SetStatsChanged([this](const std::set<int>& groups) {
        // Statistics are re-registered before the prefetch files of the changed groups are
        // rebuilt, so the rebuild sees the new parameter ranges.
        ReregisterStats();
        BuildPrefetchFiles(StatSource(), *list_, false, groups, settings_->PrefetchsEnabled());
    });
    // The scenario is created before the library, whose scenario accessors dereference scenario_.
    scenario_ = std::make_unique<TScenarioScript>(host_, PathOf(CurrentScenarioFileName));
    library_ = std::make_unique<ScriptLibrary>(
        host_, viewState_, [this]() -> const TOnlineConfig& { return online_->Settings(); },
        [this](const TOnlineConfig& settings) { return online_->SetSettings(settings); },
        ScriptLibrary::TScenarioAccess{
            [this]() -> const std::vector<std::string>& { return scenario_->Lines(); },
            [this](const std::vector<std::string>& lines) {
                return scenario_->ReplaceAll(lines);
            }});
    systems_ = std::make_unique<SystemsCatalogue>(
        host_, viewState_, dataDir_,
        [this]() -> const TOnlineConfig& { return online_->Settings(); },
        [this](const TOnlineConfig& settings) { return online_->SetSettings(settings); },
        SystemsCatalogue::TGameAccess{
            [this]() -> const TCombList& { return list_->Combs(); },
            [this] { return draws_->NextDrawNo(); },
            [this]() -> const TConfigData& { return settings_->Config(); },
            [this] { return stakes_->IsOpen(); }, [this] { return stakes_->Writable(); },
            [this](const std::vector<TStakeRecord>& records, int drawCount) {
                // Appends a separator, then every record; the first record that fails to append
                // makes the lambda return false at once.
                return stakes_->AppendOrNone([&] {
                    stakes_->AppendSeparator();
                    for (const TStakeRecord& r : records)
                        if (!stakes_->AppendShown(r, drawCount, true)) return false;
                    return true;
                });
            },
            [this] {
                // After stakes are added, the file is checked and the grid refreshed.
                stakes_->Check();
                stakes_->RefreshGrid(true, true);
            }});
}

// All methods are first marked favourite, then the names file is loaded over them, so its stored
// choices take effect after the reset.
void Workspace::RegisterStats() {
    stats_.Register();
    stats_.SetAllFavourites();
    stats_.LoadNames(host_, FavouritesFile(), true);
}

void Workspace::ReregisterStats() {
    // Favourites are saved first because RegisterStats resets them all before reading the file
    // back.
    SaveFavourites();
    RegisterStats();
}

Workspace::~Workspace() = default;

std::string Workspace::PathOf(const std::string& fileName) const {
    return JoinPath(dataDir_, fileName);
}

TAnalysisArchive& Workspace::AnalysisArchive() {
    // Every call refreshes the archive and points the statistics at the refreshed draws, so
    // callers never see stale draws.
    analysis_->Refresh();
    stats_.SetArchive(analysis_->Draws().Draws());
    return *analysis_;
}

TStatSource Workspace::StatSource() {
    // A new source is built on each call; the prefetch lambda asks for a fresh StatSource only
    // when a method's prefetch is built.
    return TStatSource(AnalysisArchive(), stats_, host_, dataDir_,
                       [this](int method) { return BuildPrefetch(StatSource(), *list_, method); });
}

TScenarioAreas ScenarioAreas(Workspace& ws) {
    // The accessor lambdas capture ws by reference, so the workspace must outlive the returned
    // areas.
    return TScenarioAreas({ws.GetHost(), ws.DataDir(), ws.View(), ws.DrawsBook(), ws.List(),
                           ws.Settings(), ws.Stats(), ws.Stakes(), ws.Systems(),
                           [&ws]() -> const TAnalysisArchive& { return ws.AnalysisArchive(); },
                           [&ws] { return ws.StatSource(); }});
}

void Workspace::InitGameTables() {
    // The binomial coefficient C(MaxNumber, BallsInDraw); with 10 numbers and 3 per draw it would
    // be 120.
    totalCombs_ = Binomial(MaxNumber, BallsInDraw);
    matchTable_ = MakeMatchTable();
}

void Workspace::LoadViewOptions() {
    // The file is read once and the same copy feeds every part; a load error propagates to the
    // caller.
    const IniFile ini = IniFile::Load(viewState_.Path());
    draws_->LoadViewOptions(ini);
    stakes_->LoadOptions(ini);
    ratings_->LoadOptions(ini);
    regulars_->SetTabVisible(
        ini.ReadBool(MainWindowSection, "TabTables", MainViewDefault("TabTables")));
    library_->LoadViewOptions();
    systems_->LoadViewOptions();
}

TRegularsContext RegularsContext(Workspace& ws) {
    // Count and offset are copied at call time, while the setter lambda writes straight back into
    // the workspace's draws book.
    return TRegularsContext{ws.Stakes(),
                            ws.DrawsBook().Archive(),
                            ws.Settings().Config(),
                            ws.List().Count(),
                            ws.DrawsBook().Offset(),
                            [&ws](int offset) { ws.DrawsBook().SetOffset(offset); }};
}

}  // namespace tessara
