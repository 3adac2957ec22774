/*
 * Connects the workspace to the sheet builders and the workbook writer. Each Workspace*Sheet
 * function gathers the settings and view options the window uses and passes them to the matching
 * builder. The export folder and the open-after-saving flag are kept in the main window's section
 * of the view-state file. ExportSheets runs WriteXlsx under a busy state, shows its progress in
 * the status bar and turns its errors into a shown message.
 */
#include "export/workspace_export.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cmath>

#include "app/workspace.h"
#include "base/ini_file.h"
#include "base/view_keys.h"
#include "export/grid_sheets.h"
#include "model/error.h"
#include "stats/stat_list.h"
#include "views/layout_scheme.h"

namespace tessara {

namespace {

bool IsFolder(const std::string& path) {
    struct stat st;
    // An empty path, or one that does not exist or is not a directory, counts as no folder.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A view option; an unreadable file was reported at start-up, so its
// default stays silently.
bool ViewBool(const Workspace& ws, const char* key) {
    try {
        return ws.View().ReadBool(MainWindowSection, key, MainViewDefault(key) != 0);
    } catch (const Error&) {
        return MainViewDefault(key) != 0;
    }
}

}  // namespace

TExportParams LoadExportParams(const Workspace& ws) {
    TExportParams p;
    p.OpenFile = ViewBool(ws, ExportOpenFileKey);
    // An unreadable value leaves the folder empty, which the check below replaces.
    try {
        p.Folder = ws.View().ReadString(MainWindowSection, ExportFolderKey, "");
    } catch (const Error&) {
        p.Folder.clear();
    }
    // A folder that has been removed falls back to the workspace's data folder.
    if (!IsFolder(p.Folder)) p.Folder = ws.DataDir();
    return p;
}

void SaveExportParams(const Workspace& ws, const TExportParams& params) {
    // Errors of the view-state file are not caught here; they reach the caller.
    ws.View().WriteString(MainWindowSection, ExportFolderKey, params.Folder);
    ws.View().WriteBool(MainWindowSection, ExportOpenFileKey, params.OpenFile);
}

TSheet WorkspaceDrawsSheet(const Workspace& ws) {
    TDrawsSheetOptions o;
    o.Sorted = ws.SortedDraws();
    o.ColorDraws = ws.ColorDraws();
    o.ChannelSize = ws.ChannelSize();
    o.Offset = ws.DrawsOffset();
    return DrawsSheet(ws.Archive(), o);
}

TSheet WorkspaceCombsSheet(const Workspace& ws) {
    return CombsSheet(ws.Combs(), ViewBool(ws, "ColorCombs"), ws.ChannelSize());
}

TSheet WorkspaceStakesSheet(const Workspace& ws) { return StakesSheet(ws.Stakes().File()); }

TSheet WorkspaceRatingsSheet(const Workspace& ws) {
    return RatingsSheet(ws.Ratings().List(), ws.Ratings().EffMode());
}

TSheet WorkspaceCardSheet(const Workspace& ws) {
    TCardOptions o;
    o.ColorCard = ViewBool(ws, "ColorCard");
    o.ColorCardSequences = ViewBool(ws, "ColorCardSequences");
    o.ChannelSize = ws.ChannelSize();
    return CardSheet(ws.Archive().Draws(), o);
}

TSheet WorkspaceLayoutSheet(const Workspace& ws, int length, bool gradient) {
    return LayoutSheet(BuildLayoutScheme(ws.Archive().Draws(), ws.DrawsOffset(), length,
                                         ws.Archive().NextDrawResultSet(ws.DrawsOffset())),
                       gradient);
}

TSheet WorkspaceStatsSheet(const Workspace& ws, int method, const TValueTable& table, bool norms) {
    std::string title = "Статистика";
    // A method index outside the statistic list leaves the title bare.
    if (method >= 0 && method < ws.Stats().Count()) {
        const TStatMethod& m = ws.Stats().Items(method);
        title += fmt::format(": {} ({})", m.DisplayName(), m.Code());
    }
    const TDrawsArray& draws = ws.Archive().Draws();
    // The title names draw numbers, not indices: First 0 and Last 9 give the DrawNo of the first
    // and tenth draws. A range outside the draws is left out.
    if (table.First >= 0 && table.First <= table.Last &&
        table.Last < static_cast<int>(draws.size()))
        title += fmt::format(", тиражи {}–{}", draws[static_cast<size_t>(table.First)].DrawNo,
                             draws[static_cast<size_t>(table.Last)].DrawNo);
    return ValueTableSheet(table, title, norms);
}

int ExportSheets(Host& host, const std::string& path, const std::vector<TSheet>& sheets,
                 TXlsxOptions options) {
    BusyGuard busy(host, "Экспорт в Microsoft Excel...");
    int shownPercent = -1;
    auto progress = std::move(options.Progress);
    // Holds host and shownPercent by reference, which stays valid because WriteXlsx returns before
    // this function does.
    options.Progress = [&](int64_t written, int64_t total) {
        // Example: 1024 of 4096 rows gives 25, and no total counts as 100. The status is redrawn
        // only when the whole percent changes.
        const int percent = total > 0 ? static_cast<int>(written * 100 / total) : 100;
        if (percent != shownPercent) {
            shownPercent = percent;
            host.ShowStatus(
                fmt::format("Экспорт в Microsoft Excel ( завершено {} % )...", percent));
        }
        if (progress) progress(written, total);
    };
    try {
        return WriteXlsx(path, sheets, options) ? 1 : 0;
    } catch (const Error& e) {
        host.ShowError(e.what());
        return -1;
    }
}

}  // namespace tessara
