/*
 * Runs the program's start-up in two stages and its shutdown over a Workspace, calling
 * StartupHooks at fixed points for the work that belongs to the window. RunCreationStage seeds
 * randomness, may wait for the instance it replaces, restores view options and loads settings and
 * statistics. RunInitTick must follow it: it builds the game tables, loads stakes, draws, the list
 * and the catalogues, then runs the batch switches, the auto-update and the prefetch build, and
 * answers Ready, Exit or Restart. In each stage an exception is shown through the host and the
 * stage still returns its ordinary result.
 */
#include "app/startup.h"

#include "base/versions.h"
#include "base/view_keys.h"
#include "model/error.h"
#include "online/draws_download.h"
#include "online/system_files.h"
#include "stats/prefetch.h"

namespace tessara {

bool RunCreationStage(Workspace& ws, const TStartupSwitches& switches, StartupHooks& hooks,
                      const TRestartWait& wait) {
    Host& host = ws.GetHost();
    try {
        RandomizeFromClock();
        hooks.HideSystemsTab();
        // With the Restart switch, other instances of the same executable name are awaited while
        // events keep being processed; if they remain, false is returned, and this is the only
        // false result.
        if (switches.Restart &&
            !WaitForOtherInstances(BaseName(ExecutablePath()), wait.Attempts, wait.IntervalMs,
                                   [&] { host.ProcessEvents(); }))
            return false;
        hooks.ChooseLanguage();
        hooks.ClearViewKeys();
        hooks.SetupStakesGrid();
        hooks.RestoreTabsVisibility();
        // A failure in view options or layout is reported on its own, and settings, online
        // settings and statistics still load after it.
        try {
            ws.LoadViewOptions();
            hooks.RestoreLayout();
            const ViewState& view = ws.View();
            // Only the first start finds PrefetchsInit unset: prefetches are switched off and
            // their columns hidden, and later starts keep whatever the user chose.
            if (!view.ReadBool(MainWindowSection, "PrefetchsInit", false)) {
                view.WriteBool(MainWindowSection, "PrefetchsInit", true);
                view.WriteBool(MainWindowSection, "PrefetchsEnabled", false);
                hooks.HidePrefetchColumns();
            }
        } catch (const Error& e) {
            host.ShowError(MsgStartupParamsError + std::string(e.what()));
        }
        ws.Settings().Load();
        ws.Online().LoadSettings();
        ws.RegisterStats();
        hooks.ResetStatisticsTab();
        hooks.StartInitTimer();
    } catch (const std::exception& e) {
        host.ShowError(MsgStartupError + std::string(e.what()));
    }
    return true;
}

namespace {

// An ordinary start fetches new draws as DownloadDrawsOnStart says; without
// a site there is nothing to ask about.
void OfferDrawsDownload(Workspace& ws) {
    // The stored value picks the case: 0 (also when absent) asks first, 1 downloads without
    // asking, and any other value does nothing.
    if (ws.Online().Settings().DrawsSite.empty()) return;
    switch (ws.View().ReadInteger(MainWindowSection, DownloadOnStartKey, 0)) {
        case 0:
            if (ws.GetHost().Confirm(MsgAskDownloadDraws)) ws.DrawsDownload();
            break;
        case 1:
            ws.DrawsDownload();
            break;
        default:
            break;
    }
}

}  // namespace

InitOutcome RunInitTick(Workspace& ws, const TStartupSwitches& switches, StartupHooks& hooks) {
    Host& host = ws.GetHost();
    try {
        host.ShowStatus("Инициализация...");
        // Must precede the reservations, which use TotalCombs set here.
        ws.InitGameTables();
        ws.List().Reserve(ws.TotalCombs(), 0);
        ws.List().ReserveUndo(ws.TotalCombs(), 0);
        hooks.SetVersionCaption(ProgramVersion());
        ws.DrawsBook().SetOffset(0);
        // A stakes file that will not load ends the program.
        if (!ws.Stakes().Load()) return InitOutcome::Exit;
        // Shipped systems are copied into the data folder before the draws and the list load.
        InstallShippedSystems(ws.DataDir(), ShippedSystemsDir(ExecutableDir()));
        ws.DrawsBook().Load();
        ws.List().Generate(true, ws.Settings().GenerateDefaults());
        hooks.RefreshViews();
        ws.Ratings().Load();
        ws.Regulars().Load();
        ws.Scenario().LoadCurrent();
        // Unless a batch switch is set, the online catalogues load: beside
        // the window when it takes them, here otherwise; without a server
        // address nothing is asked for.
        if (!switches.LoadOnly && !switches.FullRecreate && !switches.FullRefresh &&
            !hooks.LoadCataloguesBeside()) {
            ws.Library().Refresh(true);
            if (ws.Systems().Enabled()) ws.Systems().LoadSystemList(true);
        }
        hooks.SetupRatingsSorting();
        // LoadOnly downloads the draws and exits, unless FullRecreate or FullRefresh is also set,
        // in which case start-up goes on to the prefetch build.
        if (switches.LoadOnly) {
            ws.DrawsDownload();
            if (!switches.FullRecreate && !switches.FullRefresh) return InitOutcome::Exit;
        }
        // An installed update restarts the program before any prefetch work.
        if (ws.View().ReadBool(MainWindowSection, "AutoUpdates", MainViewDefault("AutoUpdates")) &&
            hooks.AutoSelfUpdate() == 1)
            return InitOutcome::Restart;
        // Forced rebuild of every group, 0..StatGroupCount-1, with prefetches on, then exit.
        if (switches.FullRecreate) {
            std::set<int> all;
            for (int g = 0; g < StatGroupCount; ++g) all.insert(g);
            BuildPrefetchFiles(ws.StatSource(), ws.List(), true, all, true);
            return InitOutcome::Exit;
        }
        // Ordinary start: no explicit groups, a rebuild only if FullRefresh is set, and prefetches
        // as the settings enable them.
        BuildPrefetchFiles(ws.StatSource(), ws.List(), switches.FullRefresh, {},
                           ws.Settings().PrefetchsEnabled());
        if (switches.FullRefresh) return InitOutcome::Exit;
        OfferDrawsDownload(ws);
        if (ws.View().ReadBool(MainWindowSection, "FirstRun", false)) hooks.ShowFirstRunDialog();
        host.ShowStatus(std::string());
    } catch (const std::exception& e) {
        // Even after an error the outcome is Ready, so the window stays open.
        host.ShowError(MsgInitError + std::string(e.what()));
    }
    return InitOutcome::Ready;
}

// The stakes are saved after the lists and the archive are released; the ratings are cleared last.
void RunShutdown(Workspace& ws) {
    ws.List().Clear();
    ws.List().ClearUndo();
    ws.List().ResetBufferKey();
    ws.DrawsBook().Clear();
    ws.Stakes().Save();
    ws.Ratings().Clear();
}

}  // namespace tessara
