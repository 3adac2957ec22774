// tessara-cli export ...: the window's grids written as spreadsheet files.
#include <algorithm>
#include <ostream>

#include "base/ini_file.h"
#include "base/messages.h"
#include "base/view_keys.h"
#include "cli.h"
#include "export/grid_sheets.h"
#include "export/workspace_export.h"
#include "model/error.h"
#include "model/files.h"
#include "stakes/ratings.h"
#include "stats/stat_list.h"
#include "stats/value_table.h"

namespace tessara::cli {

namespace {

// Grid selects which grid ExportGrid builds a sheet from.
enum class Grid { Draws, Combs, Stakes, Ratings, Card, Layout };

// The window's stored length is used, and both an unreadable setting and a value below 1 fall back
// safely. For example, a stored 0 becomes 1.
int ViewLength(const Workspace& ws, const char* key) {
    try {
        return std::max(ws.View().ReadInteger(MainWindowSection, key, MainViewDefault(key)), 1);
    } catch (const Error&) {
        return std::max(MainViewDefault(key), 1);
    }
}

// An unreadable setting falls back to the window's default, and that default is treated as true
// when non-zero.
bool ViewFlag(const Workspace& ws, const char* key) {
    try {
        return ws.View().ReadBool(MainWindowSection, key, MainViewDefault(key) != 0);
    } catch (const Error&) {
        return MainViewDefault(key) != 0;
    }
}

// An ExportSheets outcome of 0 or below counts as failure. On success, the number of sheets is the
// number of parts SheetPartNames splits the rows into.
int Write(CommandContext& c, ConsoleHost& host, const std::string& path, const TSheet& sheet) {
    const int outcome = ExportSheets(host, path, {sheet});
    if (outcome <= 0) return 1;
    c.Out << "Экспортировано строк: " << sheet.RowCount
          << ", листов: " << SheetPartNames(sheet.Name, sheet.RowCount).size() << "\n";
    return 0;
}

// Reports an empty grid as an error with exit code 1.
int Empty(CommandContext& c, const char* what) {
    c.Err << "Ошибка: " << what << "\n";
    return 1;
}

int ExportGrid(CommandContext& c, Grid grid) {
    if (!c.ExpectArgs(1, 1, {"ФАЙЛ.xlsx"})) return 2;
    const std::string path = c.Args[0];
    ConsoleHost host(c.Err, c.Yes);
    // Only the combinations grid needs the list, so only it opens the workspace with the list and
    // the other grids open read-only.
    auto ws = grid == Grid::Combs ? c.OpenWithList(host) : c.OpenReadOnly(host);
    if (!ws) return 1;
    switch (grid) {
        case Grid::Draws:
            if (ws->DrawsBook().Archive().Empty()) return Empty(c, "архив тиражей пуст");
            return Write(c, host, path, WorkspaceDrawsSheet(ws->DrawsBook(), ws->Settings()));
        case Grid::Combs:
            if (ws->List().Count() == 0) return Empty(c, "список комбинаций пуст");
            return Write(c, host, path,
                         WorkspaceCombsSheet(ws->List(), ws->View(), ws->Settings()));
        case Grid::Stakes:
            if (!ws->Stakes().File().HasStakes()) return Empty(c, "ставок нет");
            return Write(c, host, path, WorkspaceStakesSheet(ws->Stakes().File()));
        case Grid::Ratings: {
            // Read without the load's sort-and-save: the rows in the order
            // the window shows them, the file untouched.
            TRatings ratings;
            const std::string file = ws->PathOf(RatingsFileName);
            // A missing ratings file leaves ratings empty, which is then reported as an empty
            // rating rather than a read error.
            if (FileExists(file)) {
                try {
                    TRatingsArray rows = ParseRatingsFile(ReadFileBytes(file));
                    // The rows are sorted by the column and direction the ratings view is set to.
                    SortRatingRows(rows, ws->Ratings().SortColumn(),
                                   ws->Ratings().SortDescending());
                    ratings.Assign(std::move(rows));
                } catch (const Error& e) {
                    host.ShowError(MsgRatingsReadFailed + std::string(e.what()));
                    return 1;
                }
            }
            // Checked after the read, so both a missing file and a file without rows end here.
            if (ratings.Empty()) return Empty(c, "рейтинг пуст");
            return Write(c, host, path, RatingsSheet(ratings, ws->Ratings().EffMode()));
        }
        case Grid::Card:
            if (ws->DrawsBook().Archive().Empty()) return Empty(c, "архив тиражей пуст");
            return Write(c, host, path,
                         WorkspaceCardSheet(ws->DrawsBook(), ws->View(), ws->Settings()));
        case Grid::Layout:
            if (ws->DrawsBook().Archive().Empty()) return Empty(c, "архив тиражей пуст");
            return Write(c, host, path,
                         WorkspaceLayoutSheet(ws->DrawsBook(), ViewLength(*ws, "LayoutLen"),
                                              ViewFlag(*ws, "LayoutGradient")));
    }
    // The switch returns for each Grid value, so this is reached only by a value outside the enum.
    return 2;
}

int Draws(CommandContext& c) { return ExportGrid(c, Grid::Draws); }
int Combs(CommandContext& c) { return ExportGrid(c, Grid::Combs); }
int Stakes(CommandContext& c) { return ExportGrid(c, Grid::Stakes); }
int Ratings(CommandContext& c) { return ExportGrid(c, Grid::Ratings); }
int Card(CommandContext& c) { return ExportGrid(c, Grid::Card); }
int Layout(CommandContext& c) { return ExportGrid(c, Grid::Layout); }

// The table the statistics tab shows: its sample length (or --len), the
// offset, the draws order and the full-set comparison of the window, rows
// by count upwards.
int Stats(CommandContext& c) {
    const std::string lenText = c.TakeOption("--len", "");
    const std::string offsetText = c.TakeOption("--offset", "");
    if (!c.ExpectArgs(2, 2, {"КОД", "ФАЙЛ.xlsx"})) return 2;
    int len = 0, offset = 0;
    if ((!lenText.empty() && !c.ReadInt("--len", lenText, 1, INT32_MAX, len)) ||
        (!offsetText.empty() && !c.ReadInt("--offset", offsetText, 0, INT32_MAX, offset)))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    // The method code is checked before the archive, so an unknown code is refused with exit code
    // 2 even on an empty archive.
    const int method = ws->Stats().FindMethod(c.Args[0]);
    if (method < 0) return c.Refuse("нет метода расчета статистики с кодом " + c.Args[0]);
    if (ws->DrawsBook().Archive().Empty()) return Empty(c, "архив тиражей пуст");
    // The archive is known to be non-empty here, so the bound is at least 0. For example, with 50
    // draws the offset may be 0..49.
    if (offset > ws->DrawsBook().Archive().Count() - 1)
        return c.Refuse("--offset: " + std::to_string(offset) + " вне диапазона 0.." +
                        std::to_string(ws->DrawsBook().Archive().Count() - 1));
    TValueTableOptions o;
    // A len of 0 means --len was absent, so the window's DrawsStatLen is used instead.
    o.SampleLength = len > 0 ? len : ViewLength(*ws, "DrawsStatLen");
    o.Offset = offset;
    o.Sorted = ws->DrawsBook().Sorted();
    // Prefetch follows the window's PrefetchsEnabled setting and is also passed to the sheet
    // builder, so the table and the sheet agree.
    o.Prefetch = ViewFlag(*ws, "PrefetchsEnabled");
    o.Coefs = ws->Settings().Config().Coefs;
    TValueTable table = ComputeValueTable(ws->StatSource(), method, o);
    // Errors raised while computing are shown through the host. They stop the export before any
    // file is written.
    if (host.ErrorShown()) return 1;
    SortValueTable(table, vcCount, false);
    // Checked after sorting; an empty table is refused instead of writing a sheet without rows.
    if (table.Rows.empty()) return Empty(c, "таблица статистики пуста");
    return Write(c, host, c.Args[1],
                 WorkspaceStatsSheet(ws->StatSource(), method, table, o.Prefetch));
}

}  // namespace

// The export command table is built once, on first call, and returned by reference.
const std::vector<Command>& ExportCommands() {
    static const std::vector<Command> commands = {
        {"export", "draws", "ФАЙЛ.xlsx", Draws},
        {"export", "combs", "ФАЙЛ.xlsx", Combs},
        {"export", "stakes", "ФАЙЛ.xlsx", Stakes},
        {"export", "ratings", "ФАЙЛ.xlsx", Ratings},
        {"export", "stats", "КОД ФАЙЛ.xlsx [--len L] [--offset O]", Stats},
        {"export", "card", "ФАЙЛ.xlsx", Card},
        {"export", "layout", "ФАЙЛ.xlsx", Layout},
    };
    return commands;
}

}  // namespace tessara::cli
