#include "export/workspace_export.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cmath>

#include "base/ini_file.h"
#include "base/settings.h"
#include "base/view_keys.h"
#include "combs/working_list.h"
#include "export/grid_sheets.h"
#include "model/draws_book.h"
#include "model/error.h"
#include "stakes/ratings.h"
#include "stakes/stakes_file.h"
#include "stats/stat_list.h"
#include "stats/stat_source.h"
#include "views/layout_scheme.h"

namespace tessara {

namespace {

bool IsFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A view option; an unreadable file was reported at start-up, so its
// default stays silently.
bool ViewBool(const ViewState& view, const char* key) {
    try {
        return view.ReadBool(MainWindowSection, key, MainViewDefault(key) != 0);
    } catch (const Error&) {
        return MainViewDefault(key) != 0;
    }
}

}  // namespace

TExportParams LoadExportParams(const ViewState& view, const std::string& dataDir) {
    TExportParams p;
    p.OpenFile = ViewBool(view, ExportOpenFileKey);
    try {
        p.Folder = view.ReadString(MainWindowSection, ExportFolderKey, "");
    } catch (const Error&) {
        p.Folder.clear();
    }
    if (!IsFolder(p.Folder)) p.Folder = dataDir;
    return p;
}

void SaveExportParams(const ViewState& view, const TExportParams& params) {
    view.WriteString(MainWindowSection, ExportFolderKey, params.Folder);
    view.WriteBool(MainWindowSection, ExportOpenFileKey, params.OpenFile);
}

TSheet WorkspaceDrawsSheet(const TDrawsBook& draws, const TSettings& settings) {
    TDrawsSheetOptions o;
    o.Sorted = draws.Sorted();
    o.ColorDraws = draws.Colored();
    o.ChannelSize = settings.ChannelSize();
    o.Offset = draws.Offset();
    return DrawsSheet(draws.Archive(), o);
}

TSheet WorkspaceCombsSheet(const TWorkingList& list, const ViewState& view,
                           const TSettings& settings) {
    return CombsSheet(list.Combs(), ViewBool(view, "ColorCombs"), settings.ChannelSize());
}

TSheet WorkspaceStakesSheet(const TStakesFile& stakes) { return StakesSheet(stakes); }

TSheet WorkspaceRatingsSheet(const TRatings& ratings, int effMode) {
    return RatingsSheet(ratings, effMode);
}

TSheet WorkspaceCardSheet(const TDrawsBook& draws, const ViewState& view,
                          const TSettings& settings) {
    TCardOptions o;
    o.ColorCard = ViewBool(view, "ColorCard");
    o.ColorCardSequences = ViewBool(view, "ColorCardSequences");
    o.ChannelSize = settings.ChannelSize();
    return CardSheet(draws.Archive().Draws(), o);
}

TSheet WorkspaceLayoutSheet(const TDrawsBook& draws, int length, bool gradient) {
    return LayoutSheet(BuildLayoutScheme(draws.Archive().Draws(), draws.Offset(), length,
                                         draws.Archive().NextDrawResultSet(draws.Offset())),
                       gradient);
}

TSheet WorkspaceStatsSheet(const TStatSource& source, int method, const TValueTable& table,
                           bool norms) {
    std::string title = "Статистика";
    if (method >= 0 && method < source.Stats().Count()) {
        const TStatMethod& m = source.Stats().Items(method);
        title += fmt::format(": {} ({})", m.DisplayName(), m.Code());
    }
    const TDrawsArray& draws = source.Archive().Draws();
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
    options.Progress = [&](int64_t written, int64_t total) {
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
