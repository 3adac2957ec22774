#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/host.h"
#include "base/ini_file.h"
#include "base/platform.h"
#include "base/settings.h"
#include "combs/comb_list.h"
#include "combs/working_list.h"
#include "model/analysis_archive.h"
#include "model/draw_archive.h"
#include "model/draws_book.h"
#include "model/game.h"
#include "online/online_client.h"
#include "online/script_library.h"
#include "online/systems_catalogue.h"
#include "scenario/scenario_areas.h"
#include "scenario/scenario_script.h"
#include "stakes/ratings_book.h"
#include "stakes/regulars.h"
#include "stakes/stakes_book.h"
#include "stats/stat_list.h"
#include "stats/stat_source.h"

namespace tessara {

// The long-lived state of the program over one data folder. The desktop
// program's main window owns one, the command line owns one, tests make their
// own on a temporary folder.
class Workspace {
  public:
    Workspace(Host& host, std::string dataDir);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    Host& GetHost() { return host_; }
    const std::string& DataDir() const { return dataDir_; }
    std::string PathOf(const std::string& fileName) const;
    const ViewState& View() const { return viewState_; }

    // Game tables filled at start-up.
    void InitGameTables();
    uint32_t TotalCombs() const { return totalCombs_; }
    const TMatchTable& MatchTable() const { return matchTable_; }

    // The stakes book, the ratings and the regular stakes.
    TStakesBook& Stakes() { return *stakes_; }
    const TStakesBook& Stakes() const { return *stakes_; }
    TRatingsBook& Ratings() { return *ratings_; }
    const TRatingsBook& Ratings() const { return *ratings_; }

    TRegulars& Regulars() { return *regulars_; }
    const TRegulars& Regulars() const { return *regulars_; }

    // The draws file with its commands, the offset and the display options.
    TDrawsBook& DrawsBook() { return *draws_; }
    const TDrawsBook& DrawsBook() const { return *draws_; }
    // What statistics, filters and checks read: the sound draws of the book.
    // Handed out only through here, which points the statistic list at them.
    TAnalysisArchive& AnalysisArchive();

    // The configuration.
    TSettings& Settings() { return *settings_; }
    const TSettings& Settings() const { return *settings_; }

    // The statistic registry with the favourites file.
    TStatList& Stats() { return stats_; }
    // The pieces the value table and the prefetch files read.
    TStatSource StatSource();
    const TStatList& Stats() const { return stats_; }
    std::string FavouritesFile() const { return PathOf(std::string(ProgramName) + ".flt"); }
    // First registration at start-up: register and read the favourites file.
    void RegisterStats();
    // After a change of the configuration or the favourites: the favourites
    // are saved, the methods registered anew and the favourites read back.
    void ReregisterStats();
    bool SaveFavourites() { return stats_.SaveNames(host_, FavouritesFile(), true, false); }

    // The combination list, its undo copy, the operations log and the buffer.
    TWorkingList& List() { return *list_; }
    const TWorkingList& List() const { return *list_; }

    // The current scenario's lines and their file.
    TScenarioScript& Scenario() { return *scenario_; }
    const TScenarioScript& Scenario() const { return *scenario_; }

    // The online services: their addresses, the proxy record and the main
    // client of the draw download.
    // The online scenario catalogue.
    ScriptLibrary& Library() { return *library_; }
    const ScriptLibrary& Library() const { return *library_; }
    OnlineClient& Online() { return *online_; }
    const OnlineClient& Online() const { return *online_; }
    // The systems catalogue, the local systems and the system game.
    SystemsCatalogue& Systems() { return *systems_; }
    const SystemsCatalogue& Systems() const { return *systems_; }
    // The draw download command: downloads new draws from the operator's
    // site, then checks the stakes whether it succeeded or not. The number
    // of draws added; -1 when no site is set.
    int DrawsDownload();

    // Reads the option keys of the view-state file; throws Error.
    void LoadViewOptions();

  private:
    Host& host_;
    std::string dataDir_;
    ViewState viewState_;
    std::unique_ptr<TSettings> settings_;
    std::unique_ptr<TDrawsBook> draws_;
    std::unique_ptr<TAnalysisArchive> analysis_;
    std::unique_ptr<OnlineClient> online_;
    std::unique_ptr<ScriptLibrary> library_;
    std::unique_ptr<SystemsCatalogue> systems_;
    TStatList stats_;
    std::unique_ptr<TWorkingList> list_;
    std::unique_ptr<TScenarioScript> scenario_;
    uint32_t totalCombs_ = 0;
    TMatchTable matchTable_;
    std::unique_ptr<TRegulars> regulars_;
    std::unique_ptr<TRatingsBook> ratings_;
    std::unique_ptr<TStakesBook> stakes_;
};

// What the regular stakes read from the workspace at this moment.
TRegularsContext RegularsContext(Workspace& ws);
// The areas a scenario run works on.
TScenarioAreas ScenarioAreas(Workspace& ws);

}  // namespace tessara
